/*
 * Runs a battle from loading to clean-up and keeps the registry of its units. GameController calls
 * in through two hooks: LoadBattle starts a routine that prepares navigation, enemies, effects and
 * panels over several frames, and Heart then steps the managers. Units are built from table
 * records and cached templates, enter through AddTroops and leave through RemoveTroop, which
 * informs both sides, the counters and the observer. Victory or failure freezes the units and
 * shows the result; BattleCleanUp must follow before another battle is loaded. Story stops, pauses
 * and the chosen speed all meet in one time scale.
 */
#include "battle/BattleController.h"

#include "battle/BarracksManager.h"
#include "battle/BaseManager.h"
#include "battle/BattleObserver.h"
#include "battle/EndlessBarracksManager.h"
#include "battle/SupportController.h"
#include "battle/TimeSequenceController.h"
#include "battle_ui/BattleDrawPlane.h"
#include "battle_ui/BattleUIController.h"
#include "battle_ui/TroopItem.h"
#include "battle_ui/TroopListController.h"
#include "engine_interfaces/BehaviorTree.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Math.h"
#include "engine_interfaces/Navigation.h"
#include "engine_interfaces/Random.h"
#include "engine_interfaces/StateVisitor.h"
#include "engine_interfaces/Time.h"
#include "game_flow/AssetPaths.h"
#include "game_flow/GameController.h"
#include "game_flow/PlayerData.h"
#include "shell/AudioController.h"
#include "shell/CameraController.h"
#include "shell/UIController.h"
#include "tables/InfoManager.h"
#include "units/ArmoredEntity.h"
#include "units/BulletMove.h"
#include "units/DefenderEntity.h"
#include "units/MovableEntity.h"
#include "units/TankEntity.h"

#include <algorithm>
#include <functional>

namespace {

// [s] pause between two looks at whether the loading screen has finished.
constexpr float kLoadingPollSeconds = 0.05f;

enum class UnitClass { None, Armored, Tank, Defender };

/// Which unit class a record gets and how many visual parts, from its kind and which of its
/// three templates exist; `refusal` says why no unit can be built.
struct UnitPlan {
    // None goes together with a set `refusal`; with any other class `refusal` stays null and
    // `parts` is at least 1.
    UnitClass unitClass = UnitClass::None;
    int parts = 0;
    const char* refusal = nullptr;
};

// The three kinds that drive or walk; RemoveTroop also uses this to choose which loss counter goes
// up.
bool IsMobileKind(int bid) {
    return bid == TroopEntity::BIDSolider || bid == TroopEntity::BIDArmored || bid == TroopEntity::BIDTank;
}

// For mobile kinds the templates decide the class, not the kind itself: main alone gives Armored
// with 1 part, main and second give Tank with 2, all three give Tank with 3. So a record of kind
// BIDTank that has only a main template becomes an ArmoredEntity.
UnitPlan PlanUnit(int bid, bool main, bool second, bool third) {
    if (!IsMobileKind(bid) && bid != TroopEntity::BIDDefender) {
        return {UnitClass::None, 0, "no unit class serves its kind"};
    }
    if (!main) {
        return {UnitClass::None, 0, "its main template (Prefab) is missing"};
    }
    if (bid == TroopEntity::BIDDefender) {
        // A building gets 2 parts only with a second template and no third. In the other cases,
        // all three templates included, only the main one is used.
        return second && !third ? UnitPlan{UnitClass::Defender, 2} : UnitPlan{UnitClass::Defender, 1};
    }
    if (!second) {
        // A gap in the sequence is refused, since parts are instantiated by index from 0 up to
        // `parts` and the third would be out of reach.
        return third ? UnitPlan{UnitClass::None, 0,
                                "it names a third part (Prefab2) without a second (Prefab1)"}
                     : UnitPlan{UnitClass::Armored, 1};
    }
    return {UnitClass::Tank, third ? 3 : 2};
}

TroopEntity* AddUnitClass(engine::GameObject& wrapper, UnitClass unitClass) {
    switch (unitClass) {
        case UnitClass::Armored:
            return wrapper.AddComponent<ArmoredEntity>();
        case UnitClass::Tank:
            return wrapper.AddComponent<TankEntity>();
        case UnitClass::Defender:
            return wrapper.AddComponent<DefenderEntity>();
        case UnitClass::None:
            break;
    }
    return nullptr;
}

}  // namespace

// Finds or creates the parent that holds the battle's objects, then registers with GameController,
// which must have woken earlier.
void BattleController::InAwake() {
    TroopsParent = Owner().FindChild("TroopsParent");
    if (TroopsParent == nullptr) {
        TroopsParent = engine::GameObject::Create("TroopsParent", &Owner());
    }
    if (GameController::One == nullptr) {
        engine::Log::Error("BattleController: no GameController woke before it; battles cannot be driven");
        return;
    }
    // Both hooks capture `this`, so the controller has to exist for as long as GameController may
    // call them.
    GameController::One->SetBattleHooks([this](const StageInfo& stage) { LoadBattle(stage); },
                                        [this](float deltaTime) { Heart(deltaTime); });
}

// --- Loading and start -------------------------------------------------------------------------

void BattleController::LoadBattle(const StageInfo& stageInfo) {
    // Only the address of the stage record is kept; it is read throughout loading and again for
    // the result, so it must stay valid until the battle is over.
    _currentStageInfo = &stageInfo;
    _allTroops.clear();
    _remains.clear();
    _joinedUnits = 0;
    _drivenSteps = 0;
    // Drops the remembered misses along with the loaded templates, so each battle looks its assets
    // up afresh.
    _prefabAssetDic.clear();
    StartRoutine(_coLoadBattle(), "_coLoadBattle");
}

// Loads in steps, yielding frames in between. A refusal leaves through RefuseBattle and ends the
// routine, so _finishLoading and _startBattle run only when the trees and the graph are in order.
engine::Routine BattleController::_coLoadBattle() {
    if (const std::string problem = _behaviorTreeProblem(); !problem.empty()) {
        GameController::One->RefuseBattle(BattleRefusalReason::BehaviorTree, problem);
        co_return;
    }
    // Spread over frames while the loading screen shows. A battle without its graph would have
    // units that cannot move: the first step that fails gives the battle up.
    const std::string& scene = _currentStageInfo->Scene;
    // Each entry depends on the one before, so the order matters: choose the scene, load its
    // cached data, build the graph from it. The lambdas hold a reference to the scene name inside
    // the stage record.
    const std::function<engine::NavigationStatus()> graphSteps[] = {
        [&scene] { return engine::Navigation::SnapToScene(scene); },
        [&scene] { return engine::Navigation::LoadCachedData(AssetPaths::NavigationGraphs + scene); },
        [] { return engine::Navigation::BuildFromCachedData(); },
    };
    for (const auto& step : graphSteps) {
        const engine::NavigationStatus status = step();
        if (!status) {
            GameController::One->RefuseBattle(BattleRefusalReason::NavigationGraph, status.message);
            co_return;
        }
        co_await engine::NextFrame{};
    }
    CameraController::One->IntoBattle(_currentStageInfo);
    co_await engine::NextFrame{};
    if (BarracksManager* barracks = GetBarracksManager()) {
        barracks->LoadInfo(*_currentStageInfo);
    }
    co_await engine::NextFrame{};
    // Fills the template cache now, so the first explosion in battle need not wait for a load.
    for (const auto& effect : InfoManager::One->EffectDic) {
        GetTroopAsset(effect.Item.Name, kEffectAssets);
    }
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    // Waits for the loading screen, because Heart holds back all steps until the same condition is
    // true.
    while (!UIController::One->IsLoadingProcessOver(false)) {
        co_await engine::WaitSeconds{kLoadingPollSeconds};
    }
    _finishLoading();
    co_await engine::NextFrame{};
    _startBattle();
}

// Returns the first fault found as text, or an empty string if there is none. The unit trees are
// checked before any unit exists, so a bad asset refuses the battle instead of failing when a unit
// is built.
std::string BattleController::_behaviorTreeProblem() const {
    const auto* battleTree = Owner().GetComponent<engine::BehaviorTree>();
    if (battleTree == nullptr) {
        return "the battle controller has no behaviour tree";
    }
    if (!battleTree->LoadError().empty()) {
        return battleTree->LoadError();
    }
    for (const std::string* unitTree :
         {&AssetPaths::MyMovableTree, &AssetPaths::EnemyMovableTree, &AssetPaths::DefenderTree}) {
        if (std::string error = engine::BehaviorTree::CheckAsset(*unitTree); !error.empty()) {
            return error;
        }
    }
    return {};
}

// Sets up the player's side once the loading screen is done; the battle clock starts here, one
// frame before _startBattle.
void BattleController::_finishLoading() {
    AudioController::One->PlayBattle(_currentStageInfo->BattleMusicClips);
    UIController::One->ShowBattlePanel();
    // Static, so that the reference passed to LoadInfo stays valid after this function returns.
    static const RankInfo kNoRank;
    const RankInfo* rank = InfoManager::One->RankDic.Find(0);
    if (rank == nullptr) {
        engine::Log::Error("BattleController: the rank table has no record 0; the base gets no rank bonus");
        rank = &kNoRank;
    }
    BaseManager::One->LoadInfo(*_currentStageInfo, *rank);
    TroopListController::One->LoadTroopItems();
    _battleStartTime = engine::Time::ScaledTime();
}

// The state change in GameController comes before _applyTimeScale, which asks IsInBattle whether
// the chosen speed applies.
void BattleController::_startBattle() {
    if (BarracksManager* barracks = GetBarracksManager()) {
        barracks->StartBattle();
    }
    GameController::One->StartBattle();
    _applyTimeScale();
    // No null check is needed: _coLoadBattle has already refused a battle whose controller lacks
    // this component.
    Owner().GetComponent<engine::BehaviorTree>()->EnableBehavior();
    _destroyTankCount = 0;
    _destroyDenfenderCount = 0;
    UIController::One->OpenStoryPanel(_currentStageInfo, 0, nullptr);
}

// Creates the enemy side on first use, normal or endless according to the run state, and keeps it
// until BattleCleanUp. A later change of state does not swap it. Outside the six battle states the
// result is null, so callers test it.
BarracksManager* BattleController::GetBarracksManager() {
    if (_barracksManager) {
        return _barracksManager.get();
    }
    switch (GameController::One->CurrentState) {
        case RunState::LoadNormalBattle:
        case RunState::NormalBattleStart:
        case RunState::NormalBattleResult:
            _barracksManager = std::make_shared<BarracksManager>();
            break;
        case RunState::LoadEndlessBattle:
        case RunState::EndlessBattleStart:
        case RunState::EndlessBattleResult:
            _barracksManager = std::make_shared<EndlessBarracksManager>();
            break;
        default:
            break;
    }
    return _barracksManager.get();
}

// --- Per-step drive and clock -------------------------------------------------------------------

void BattleController::Heart(float deltaTime) {
    // Steps that arrive while the loading screen is up are dropped and not counted in
    // _drivenSteps.
    if (!UIController::One->IsLoadingProcessOver(false)) {
        return;
    }
    ++_drivenSteps;
    // The order is part of the behaviour: the base moves first, then the enemy, and the UI shows
    // what both did in this step.
    BaseManager::One->Heart(deltaTime);
    if (BarracksManager* barracks = GetBarracksManager()) {
        barracks->Heart(deltaTime);
    }
    UIController::One->Heart(deltaTime);
    TimeSequenceController::One->Heart(deltaTime);
}

// Measured in scaled game time, so pauses and story stops add nothing, and 30 real seconds at
// double speed count as 60.
float BattleController::GetBattlePass() const {
    return static_cast<float>(engine::Time::ScaledTime() - _battleStartTime);
}

// Stops for a story panel. The flag is separate from _paused, so closing the story does not lift a
// pause the player has set.
void BattleController::BattleStop() {
    _storyStop = true;
    _applyTimeScale();
}

void BattleController::BattleMoveOn() {
    _storyStop = false;
    _applyTimeScale();
}

void BattleController::SetPaused(bool paused) {
    _paused = paused;
    _applyTimeScale();
}

void BattleController::SetBattleSpeed(float speed) {
    // Exact comparison works because just the two constants are accepted; 1.5, for instance, is
    // refused and the old speed stays.
    if (speed != kNormalSpeed && speed != kFastSpeed) {
        engine::Log::Error("BattleController: game speed " + engine::FormatFloat(speed) + " refused; 1 or 2");
        return;
    }
    _battleSpeed = speed;
    _applyTimeScale();
}

void BattleController::_applyTimeScale() const {
    // The chosen speed is the battle's; loading, the result and the shell run at normal speed.
    const bool running = GameController::One && GameController::One->IsInBattle();
    const float speed = running ? _battleSpeed : kNormalSpeed;
    // Either stop is enough for 0. With the fast speed chosen, a battle runs at 2 only when both
    // flags are clear, and falls back to 1 once IsInBattle is false.
    engine::Time::SetTimeScale(_storyStop || _paused ? 0 : speed);
}

// --- Unit registry ------------------------------------------------------------------------------

void BattleController::AddTroops(TroopEntity* entity) {
    _allTroops.push_back(entity);
    // Numbers start at 1 and follow the order of joining. Losses do not lower the count, so a
    // number is not given twice within a battle.
    entity->SetBattleNumber(++_joinedUnits);
    if (_observer != nullptr) {
        _observer->UnitJoined(*entity);
    }
}

// Takes a destroyed unit out of play. It leaves the registry first, then its own side's manager,
// and only then are the units aiming at it told. The object itself must survive all of this, so it
// is handed to _keepRemains last.
void BattleController::RemoveTroop(TroopEntity* troop) {
    auto found = std::find(_allTroops.begin(), _allTroops.end(), troop);
    const bool registered = found != _allTroops.end();
    if (registered) {
        _allTroops.erase(found);
    }
    if (troop->IsMy()) {
        BaseManager::One->RemoveTroop(troop);
    } else {
        if (BarracksManager* barracks = GetBarracksManager()) {
            barracks->RemoveTroop(troop);
        }
        // Own losses are not counted. Any enemy that is not of a mobile kind goes to the second
        // counter.
        if (IsMobileKind(troop->GetBID())) {
            ++_destroyTankCount;
        } else {
            ++_destroyDenfenderCount;
        }
    }
    BattleUIController::One->RemoveEntityTips();
    // Units of both sides are checked, so that whoever was firing at the lost one can let go of it
    // while it still exists.
    for (size_t i = 0; i < _allTroops.size(); ++i) {
        if (_allTroops[i]->GetFireTarget() == troop) {
            _allTroops[i]->FireTargetDead();
        }
    }
    // Only a unit that was in the registry is reported, so the observer hears of no destruction
    // without an earlier join.
    if (registered && _observer != nullptr) {
        _observer->UnitDestroyed(*troop, troop->GetLastAttacker());
    }
    _keepRemains(troop);
}

// Keeps wrecks in order of destruction and removes the oldest beyond kMostRemains. If the limit
// were 3, a fourth wreck would push out the first. Handles are used because a wreck may already
// have been destroyed elsewhere; its entry is then just dropped.
void BattleController::_keepRemains(TroopEntity* troop) {
    _remains.emplace_back(troop);
    while (_remains.size() > kMostRemains) {
        if (TroopEntity* oldest = _remains.front().Get()) {
            engine::GameObject::Destroy(&oldest->Owner());
        }
        _remains.pop_front();
    }
}

// Returns the first living unit, in list order, that is too close to the point, or null if the
// place is free. The clearance comes from that unit: a radius of 1.5 blocks everything nearer than
// 3.
TroopEntity* BattleController::CheckVacancy(const engine::Vector3& point) const {
    for (TroopEntity* unit : _allTroops) {
        if (!unit->IsDead() && glm::distance(unit->GetPosition(), point) < 2 * unit->GetRadius()) {
            return unit;
        }
    }
    return nullptr;
}

// --- State ---------------------------------------------------------------------------------------

void BattleController::Walk(engine::StateVisitor& state) const {
    // Passes the battle's state to the visitor without field names, so the order of these calls is
    // what gives each value its place; moving or inserting one changes the sequence for whoever
    // reads it.
    state.RecordLink(_currentStageInfo);
    state.Field(_battleStartTime);
    state.Field(GetBattlePass());
    state.Field(_destroyTankCount);
    state.Field(_destroyDenfenderCount);
    state.Field(_joinedUnits);
    state.Field(_drivenSteps);
    state.Field(_allTroops.size());
    for (const TroopEntity* unit : _allTroops) {
        unit->Walk(state);
    }
    BaseManager::One->Walk(state);
    // Whether a barracks manager exists is recorded ahead of its contents, so the presence or
    // absence of the following fields is itself part of the state.
    state.Field(_barracksManager != nullptr);
    if (_barracksManager) {
        _barracksManager->Walk(state);
    }
    SupportController::One->Walk(state);
    TimeSequenceController::One->Walk(state);
    for (const TroopItem* item : TroopListController::One->AllItems()) {
        item->Walk(state);
    }
    BattleUIController::One->Walk(state);
    // Of the many things under TroopsParent, only projectiles are visited here; units were covered
    // above through the registry.
    for (const auto& child : TroopsParent->Children()) {
        if (const auto* projectile = child->GetComponent<BulletMove>()) {
            projectile->Walk(state);
        }
    }
    WalkRoutines(state);
    BaseManager::One->WalkRoutines(state);
    engine::Random::Shared().Walk(state);
}

// --- Unit factory and templates -----------------------------------------------------------------

engine::GameObject* BattleController::LoadEntityWraper() {
    // The wrapper template has its own member and is not dropped with the template cache, so it is
    // loaded once and reused in later battles.
    if (!_entityWraper) {
        _entityWraper = engine::Templates::Load(_assetFolder(kTroopAssets) + AssetPaths::EntityWraper);
        if (!_entityWraper) {
            engine::Log::Error("BattleController: the unit wrapper template " + AssetPaths::EntityWraper +
                               " is missing");
            return nullptr;
        }
    }
    engine::GameObject* wrapper = engine::Templates::Instantiate(_entityWraper, TroopsParent);
    if (wrapper == nullptr) {
        return nullptr;
    }
    // The name uses the current list size, which shrinks with losses, so it can repeat; the battle
    // number is the one to tell units apart by.
    wrapper->SetName("entity_" + std::to_string(_allTroops.size()));
    wrapper->SetActive(true);
    return wrapper;
}

// Builds a unit in two layers: an empty wrapper that carries the unit class, and visual parts from
// up to three templates. Null means the record was refused or the wrapper could not be made, and
// callers must handle it.
TroopEntity* BattleController::LoadTroopEntity(const TroopInfo& info, bool my) {
    const std::shared_ptr<const engine::Template> templates[] = {
        GetTroopAsset(info.Prefab, kTroopAssets),
        GetTroopAsset(info.Prefab1, kTroopAssets),
        GetTroopAsset(info.Prefab2, kTroopAssets),
    };
    // An empty name and a template that failed to load both arrive as null, so the plan treats
    // them alike. It is settled before anything is instantiated, so a refusal leaves no stray
    // objects.
    const UnitPlan plan =
        PlanUnit(info.BID, templates[0] != nullptr, templates[1] != nullptr, templates[2] != nullptr);
    if (plan.unitClass == UnitClass::None) {
        engine::Log::Error("LoadTroopEntity: troop " + std::to_string(info.ID) +
                           " cannot be built: " + plan.refusal);
        return nullptr;
    }
    engine::GameObject* wrapper = LoadEntityWraper();
    if (wrapper == nullptr) {
        return nullptr;
    }
    std::vector<engine::GameObject*> parts;
    parts.push_back(engine::Templates::Instantiate(templates[0], TroopsParent));
    TroopEntity* unit = AddUnitClass(*wrapper, plan.unitClass);
    // The order of `parts` follows the templates, main first, and SetGo receives them in that
    // order.
    for (int part = 1; part < plan.parts; ++part) {
        parts.push_back(engine::Templates::Instantiate(templates[part], TroopsParent));
    }
    // The side is set before Init and SetGo, so both already see whose unit it is.
    if (my) {
        unit->SetMy();
    }
    unit->Init(&info);
    unit->SetGo(parts);
    _loadLeftovers(info);
    return unit;
}

// Loads the wreck, smash and crater templates with the unit and ignores the results; what counts
// is that they are in the cache when the unit dies.
void BattleController::_loadLeftovers(const TroopInfo& info) {
    for (const std::string* name :
         {&info.BrokenPrefab, &info.BrokenPrefab1, &info.BrokenPrefab2, &info.Smash}) {
        GetTroopAsset(*name, kTroopAssets);
    }
    GetTroopAsset(info.Crater, kSceneAssets);
}

const std::string& BattleController::_assetFolder(int type) {
    // The function returns a reference, so the fallback for an unknown type has to outlive the
    // call.
    static const std::string none;
    switch (type) {
        case kTroopAssets:
            return AssetPaths::TroopTemplates;
        case kEffectAssets:
            return AssetPaths::EffectTemplates;
        case kSceneAssets:
            return AssetPaths::SceneTemplates;
        default:
            return none;
    }
}

// Looks a template up by name, loading it on the first request. The cache key is the name without
// the type, so a name must not stand for different assets in two folders: the first one loaded
// would answer for both.
std::shared_ptr<const engine::Template> BattleController::GetTroopAsset(const std::string& name, int type) {
    if (name.empty()) {
        return nullptr;
    }
    auto cached = _prefabAssetDic.find(name);
    if (cached != _prefabAssetDic.end()) {
        return cached->second;
    }
    std::shared_ptr<const engine::Template> found = engine::Templates::Load(_assetFolder(type) + name);
    if (!found) {
        engine::Log::Debug("Asset Not Found . GetTroopAsset Name = " + name);
    }
    // A failed load is stored as null too, so a missing asset is searched for and logged once per
    // battle, not at each use.
    _prefabAssetDic.emplace(name, found);
    return found;
}

// Returns null when the template is missing, so callers have to test the object before placing it.
engine::GameObject* BattleController::InstantiateTroopAsset(const std::string& name, int type,
                                                            engine::GameObject* parent) {
    std::shared_ptr<const engine::Template> found = GetTroopAsset(name, type);
    return found ? engine::Templates::Instantiate(found, parent) : nullptr;
}

void BattleController::DestroyObjectWait(engine::GameObject* obj, float wait) {
    // The engine's delayed destruction waits on scaled game time and skips an object that is
    // gone by then, which is exactly the routine this would otherwise be.
    engine::GameObject::Destroy(obj, wait);
}

// --- Ending, result and clean-up ----------------------------------------------------------------

void BattleController::BattleSuccess() {
    if (!GameController::One->IsInBattle()) {
        return;  // the battle has already ended: the stage index must advance once
    }
    engine::Log::Debug("BattleSuccess.....");
    const int stageCount = static_cast<int>(InfoManager::One->NormalStageList.size());
    // The victory is recorded before the result panel opens. With no stage record the bonus is 0.
    PlayerData::One->RecordVictory(PlayerData::One->GetPlayStageIndex(), stageCount,
                                   _currentStageInfo ? _currentStageInfo->Bonus : 0);
    UIController::One->ShowGameResult(true, _currentStageInfo, GetBattlePass(), _destroyTankCount,
                                      _destroyDenfenderCount);
    _battleOver();
}

// Shares the guard of BattleSuccess: whichever ending comes first counts, and a second one in the
// same battle is ignored.
void BattleController::BattleFailure() {
    if (!GameController::One->IsInBattle()) {
        return;
    }
    engine::Log::Debug("BattleFailure.....");
    UIController::One->ShowGameResult(false, _currentStageInfo, GetBattlePass(), _destroyTankCount,
                                      _destroyDenfenderCount);
    _battleOver();
}

// Freezes the field but leaves it standing behind the result panel; the objects are removed later
// by BattleCleanUp. Stopping the base's routines also ends a bombardment still in progress.
void BattleController::_battleOver() {
    for (TroopEntity* unit : _allTroops) {
        unit->StopAll();
    }
    BaseManager::One->StopAllRoutines();
    GameController::One->BattleResult();
    // Must come after BattleResult: only when the state has left the battle does the scale return
    // to normal speed.
    _applyTimeScale();
}

// Leaves for the stage selection. The battle is cleaned up first, while the scene it ran in is
// still loaded.
void BattleController::BattleOver() {
    BattleCleanUp();
    GameController::One->UnLoadRunScene();
    GameController::One->BattleStageSelect();
}

// Plays again without the UnLoadRunScene call that BattleOver makes.
void BattleController::BattleRestart() {
    engine::Log::Debug("BattleRestart.....");
    BattleCleanUp();
    GameController::One->RestartBattle();
}

// Removes everything the battle created and resets its clock flags. It can also be reached in
// mid-battle through a restart, so it does not rely on an ending having run.
void BattleController::BattleCleanUp() {
    CameraController::One->LeftBattle();
    // Enemy deliveries run here; stopped first so none spawns into, or reads, a cleaned battle.
    StopAllRoutines();
    if (_barracksManager) {
        _barracksManager->BattleCleanUp();
        // Dropping the manager lets GetBarracksManager choose anew between normal and endless for
        // the next battle.
        _barracksManager.reset();
    }
    BaseManager::One->BattleCleanUp();
    UIController::One->BattleCleanUp();
    BattleDrawPlane::One->DestroyDraw();
    // Units, wrecks, shells, effects and craters all hang under TroopsParent, so this one loop
    // covers them. The registry holds plain pointers to those units and is emptied right after.
    for (const auto& child : TroopsParent->Children()) {
        engine::GameObject::Destroy(child.get());
    }
    _allTroops.clear();
    _drivenSteps = 0;
    TimeSequenceController::One->ClearUp();
    _storyStop = false;
    _paused = false;
    // Set directly and not through _applyTimeScale, which would apply the fast speed again if the
    // game state still says a battle is running. The chosen speed itself is kept for the next
    // battle.
    engine::Time::SetTimeScale(kNormalSpeed);
}
