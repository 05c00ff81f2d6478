/*
 * Sets up the player's side of a battle, keeps its funds and population figures and steps its
 * units. LoadInfo resets the figures before it builds the base and the forts, because the building
 * steps read the stored records and add to the fresh unit list. Heart then advances a clock of its
 * own, which paces the income. Units enter through _addTroop and leave through RemoveTroop, which
 * keep the list, the selection and the HUD in step. BattleCleanUp drops the unit pointers, after
 * which the base queries answer as they do without a base.
 */
#include "battle/BaseManager.h"

#include "battle/BattleController.h"
#include "battle/FortEntity.h"
#include "battle_ui/BattleUIController.h"
#include "engine_interfaces/BehaviorTree.h"
#include "engine_interfaces/Gestures.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Navigation.h"
#include "engine_interfaces/StateVisitor.h"
#include "game_flow/GameController.h"
#include "shell/CameraController.h"
#include "tables/InfoManager.h"
#include "units/BaseEntity.h"
#include "units/DefenderEntity.h"

#include <algorithm>
#include <string>

namespace {

/// [s] of driven time between two income ticks (strictly more must have passed).
constexpr float kEarningInterval = 1.0f;

}  // namespace

// Each handler captures this and is registered with this as the last argument. The pickable layers
// cover the units' selection boxes and the map bottom, so a gesture can land on either.
void BaseManager::InAwake() {
    engine::Gestures::SetPickableLayers(
        {GameController::SelectBoxLayerName, GameController::MapBottomLayerName});
    // Registered for the whole run; the handlers themselves do nothing outside a battle.
    engine::Gestures::Add(
        engine::GestureEvent::SimpleTap, [this](const engine::Gesture& gesture) { _playerTap(gesture); },
        this);
    engine::Gestures::Add(
        engine::GestureEvent::DragStart,
        [this](const engine::Gesture& gesture) { _moveDefenderPrepareStart(gesture); }, this);
    engine::Gestures::Add(
        engine::GestureEvent::Drag, [this](const engine::Gesture& gesture) { _moveDefenderPrepare(gesture); },
        this);
    engine::Gestures::Add(
        engine::GestureEvent::DragEnd,
        [this](const engine::Gesture& gesture) { _moveDefenderPrepareEnd(gesture); }, this);
}

// --- Set-up ------------------------------------------------------------------------------------

void BaseManager::LoadInfo(const StageInfo& stageInfo, const RankInfo& rankInfo) {
    // Looked up first because the base and the forts are both placed from it. On failure the
    // function returns before it touches the funds, limits or unit list.
    _attachmentInfo = InfoManager::One->AttachmentDic.Find(stageInfo.AttachmentID);
    if (_attachmentInfo == nullptr) {
        engine::Log::Error("BaseManager: stage " + std::to_string(stageInfo.ID) + " names no attachment " +
                           std::to_string(stageInfo.AttachmentID) + "; the player's side is not set up");
        return;
    }
    _stageInfo = &stageInfo;
    _rankInfo = &rankInfo;
    _producePoint = _attachmentInfo->Base.TroopPosition;
    _troops.clear();

    _passTime = 0;
    _lastEarningTime = 0;
    // Stage value plus rank bonus, as for the limit and the income below: 500 from the stage and
    // 50 from the rank give 550.
    _resource = stageInfo.Resources + rankInfo.Resources;
    _currentSpace = 0;
    _totalSpace = stageInfo.SpaceLimit + rankInfo.Space;
    _earning = stageInfo.Earnings + rankInfo.Earnings;

    _loadBase();
    _loadForts();
    // The HUD receives the stage limit and the rank bonus separately, while _totalSpace holds
    // their sum.
    BattleUIController::One->BattleStart(_resource, stageInfo.StageSpace, stageInfo.SpaceLimit,
                                         rankInfo.Space);
}

// Builds the base from an entity wrapper plus a model part. If the record or the wrapper is
// missing, it returns with no new base entity; if only the part is missing, the base still exists
// and takes part in the battle without it.
void BaseManager::_loadBase() {
    const TroopInfo* record = InfoManager::One->AllTroopDic.Find(TroopEntity::SpecialTroop_Base);
    if (record == nullptr) {
        engine::Log::Error("BaseManager: the troop table has no headquarters record " +
                           std::to_string(TroopEntity::SpecialTroop_Base));
        return;
    }
    BattleController& battle = *BattleController::One;
    engine::GameObject* wrapper = battle.LoadEntityWraper();
    if (wrapper == nullptr) {
        return;
    }
    // The base never moves or decides. The engine cannot take a component off an object, so
    // the three are switched off, which takes them out of the navigation and tree services.
    if (auto* tree = wrapper->GetComponent<engine::BehaviorTree>()) {
        tree->DisableBehavior();
        tree->SetEnabled(false);
    }
    if (auto* follower = wrapper->GetComponent<engine::PathFollower>()) {
        follower->SetEnabled(false);
    }
    if (auto* avoidance = wrapper->GetComponent<engine::LocalAvoidance>()) {
        avoidance->SetEnabled(false);
    }
    engine::GameObject* part =
        battle.InstantiateTroopAsset(record->Prefab, BattleController::kSceneAssets, battle.TroopsParent);
    const TroopInAttachment& placement = _attachmentInfo->Base;
    wrapper->GetTransform().SetPosition(placement.TroopPosition);
    wrapper->GetTransform().SetEulerAngles(placement.TroopRotation);
    wrapper->SetName("MyBase");

    _baseEntity = wrapper->AddComponent<BaseEntity>();
    _baseEntity->SetMy();
    // The full hit points come from the map placement plus the rank bonus, for example 1000 + 200
    // = 1200.
    _baseEntity->SetStageInfo(_stageInfo, placement.TroopHP + _rankInfo->BaseHP);
    _baseEntity->Init(record);
    if (part != nullptr) {
        _baseEntity->SetGo({part});
        _baseEntity->SetGoLocalPosition(engine::Vector3(0, 0, 0));
    }
    // Registered like any other unit, so Heart steps it and the battle controller knows it;
    // _addTroop leaves it out of the HUD's population.
    _addTroop(_baseEntity);
    CameraController::One->GotoHome(_baseEntity->GetPosition());
}

void BaseManager::_loadForts() {
    _fortList.clear();
    const std::vector<FortInAttachment>& forts = _attachmentInfo->Forts;
    for (size_t i = 0; i < forts.size(); ++i) {
        if (forts[i].FortInfo == nullptr) {
            continue;  // the attachment reader has logged the bad link
        }
        // The name carries the attachment index, so a skipped entry leaves a gap: if entry 1 has
        // no record, the forts are Fort_0 and Fort_2.
        engine::GameObject* object =
            engine::GameObject::Create("Fort_" + std::to_string(i), BattleController::One->TroopsParent);
        object->GetTransform().SetPosition(forts[i].FortPosition);
        object->GetTransform().SetEulerAngles(forts[i].FortRotation);
        FortEntity* fort = object->AddComponent<FortEntity>();
        fort->Init(*forts[i].FortInfo);
        _fortList.push_back(fort);
    }
}

// --- Economy -----------------------------------------------------------------------------------

void BaseManager::AddResource(int resource) {
    _resource += resource;
    BattleUIController::One->AddResourece(resource);
}

void BaseManager::AddEarning(int add) {
    _earning += add;
}

void BaseManager::SubEarning(int sub) {
    _earning -= sub;
}

// Moves the limit only; units already in the field and the used population stay as they are, even
// if a later cut puts the limit below them.
void BaseManager::AddStageSpaceLimit(int limit) {
    _totalSpace += limit;
    BattleUIController::One->AddStageLimit(limit);
}

void BaseManager::SubStageSpaceLimit(int limit) {
    _totalSpace -= limit;
    BattleUIController::One->SubStageLimit(limit);
}

// Pays at most once per call and restarts from the current time, so the overshoot is not carried
// over. With steps of 0.3 s, income comes at 1.2 s and then at 2.4 s, not at 2.0 s.
void BaseManager::_autoAddResource() {
    if (_passTime - _lastEarningTime > kEarningInterval) {
        _lastEarningTime = _passTime;
        AddResource(_earning);
    }
}

// --- Units -------------------------------------------------------------------------------------

bool BaseManager::IsBaseDead() const {
    // The null test makes a missing base count as fallen, so callers need no separate check for a
    // battle that has not been set up.
    return _baseEntity == nullptr || _baseEntity->IsDead();
}

int BaseManager::GetCurrentHP() const {
    return _baseEntity ? _baseEntity->GetCurrentHP() : 0;
}

int BaseManager::GetBaseFullHP() const {
    return _baseEntity ? _baseEntity->GetFullHP() : 0;
}

engine::GameObject* BaseManager::GetBase() const {
    return _baseEntity ? &_baseEntity->Owner() : nullptr;
}

engine::Vector3 BaseManager::GetBasePosition() const {
    return _baseEntity ? _baseEntity->GetPosition() : engine::Vector3(0, 0, 0);
}

void BaseManager::_addTroop(TroopEntity* entity) {
    _troops.push_back(entity);
    // The base is not shown as used population. _currentSpace is not raised here for any unit,
    // since the order has already reserved it.
    if (entity->GetID() != TroopEntity::SpecialTroop_Base) {
        BattleUIController::One->AddTroopSpace(entity->GetSpace());
    }
    BattleController::One->AddTroops(entity);
}

// The unit must still be valid, as its ID and space are read here. Call it once per unit: the
// population is released whether or not the unit is found in the list.
void BaseManager::RemoveTroop(TroopEntity* troop) {
    if (troop == _selectedEntity) {
        // Cleared before SelectBase so that no pointer to the leaving unit remains. When the base
        // itself falls there is nothing to return to, and the selection stays empty.
        _selectedEntity = nullptr;
        if (troop->GetID() != TroopEntity::SpecialTroop_Base) {
            SelectBase();
        }
    }
    const int space = troop->GetSpace();
    _currentSpace -= space;
    auto found = std::find(_troops.begin(), _troops.end(), troop);
    if (found != _troops.end()) {
        _troops.erase(found);
    }
    // Used population does not go below 0: releasing 3 when 2 are in use leaves 0, not -1.
    _currentSpace = std::max(_currentSpace, 0);
    BattleUIController::One->DecTroopSpace(space);
}

// --- Per-step work -----------------------------------------------------------------------------

void BaseManager::Heart(float deltaTime) {
    // Time moves first, so the income check at the end of the step already counts this step.
    _passTime += deltaTime;
    // A unit's step may unregister it (the base falls in its own step).
    TroopEntity::HeartAll(_troops, deltaTime);
    _fortHeart();
    _autoAddResource();
}

// --- State -------------------------------------------------------------------------------------

void BaseManager::Walk(engine::StateVisitor& state) const {
    state.RecordLink(_stageInfo);
    state.RecordLink(_attachmentInfo);
    state.RecordLink(_rankInfo);
    state.Field(_producePoint);
    TroopEntity::WalkLink(state, _baseEntity);
    TroopEntity::WalkLinks(state, _troops);
    state.Field(_resource);
    state.Field(_earning);
    state.Field(_currentSpace);
    state.Field(_totalSpace);
    state.Field(_passTime);
    state.Field(_lastEarningTime);
    state.Field(_fortList.size());
    for (const FortEntity* fort : _fortList) {
        fort->Walk(state);
    }
    TroopEntity::WalkLink(state, _selectedEntity);
    // Records whether a building is being placed before its contents, so both cases stay
    // distinguishable.
    state.Field(_prepareDefender != nullptr);
    if (_prepareDefender != nullptr) {
        _prepareDefender->Walk(state);
    }
    state.Field(_deltaPosition);
    state.RecordLink(_prepareSupportInfo);
}

// --- Clean-up ----------------------------------------------------------------------------------

void BaseManager::BattleCleanUp() {
    _prepareSupportInfo = nullptr;
    if (_prepareDefender != nullptr) {
        // A building still being placed has not joined the battle, so it is destroyed here rather
        // than left to the battle's clean-up.
        engine::GameObject::Destroy(&_prepareDefender->Owner());
        _prepareDefender = nullptr;
    }
    // Infinity is also the field's initial value, so the next battle starts with no drag offset
    // left over.
    _deltaPosition = engine::InfinityVector();
    _passTime = 0;
    _lastEarningTime = 0;
    _currentSpace = 0;
    _totalSpace = 0;
    _stageInfo = nullptr;
    _troops.clear();
    _fortList.clear();
    // The objects go with the battle's clean-up; nothing may point at them afterwards.
    _baseEntity = nullptr;
    _selectedEntity = nullptr;
    // Routines of this manager end with the battle; one that went on would wake up to cleared
    // pointers.
    StopAllRoutines();
}
