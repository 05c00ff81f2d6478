/*
 * Switches a fort between free and held, with a delay in each direction. Hold and Lost only record
 * the intention and start a bar in the HUD; the change itself happens in the callback handed to
 * that bar. The callbacks swap the fort's look and effects, adjust the player's earnings and space
 * limit, and then tell the observer. Init must run first, because the callbacks and getters read
 * the fort's record without checking it.
 */
#include "battle/FortEntity.h"

#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "battle/BattleObserver.h"
#include "battle_ui/BattleUIController.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/StateVisitor.h"
#include "shell/AudioController.h"
#include "tables/EffectInfo.h"
#include "tables/FortInfo.h"

namespace {

// Needs static lifetime because EffectName returns a reference to it when there is no effect
// record.
const std::string kNoName;

const std::string& EffectName(const EffectInfo* effect) {
    return effect ? effect->Name : kNoName;
}

}  // namespace

void FortEntity::Init(const FortInfo& info) {
    _info = &info;
    _scopeEffect = _placeEffect(info.ScopeEffectInfo);
    BattleController& battle = *BattleController::One;
    _normalGo = battle.InstantiateTroopAsset(info.PrefabName, BattleController::kSceneAssets, &Owner());
    _holdGo = battle.InstantiateTroopAsset(info.HoldPrefabName, BattleController::kSceneAssets, &Owner());
    for (engine::GameObject* look : {_normalGo, _holdGo}) {
        if (look != nullptr) {
            look->GetTransform().SetLocalPosition(engine::Vector3(0, 0, 0));
        }
    }
    // Both looks are made up front and capture merely toggles them; a look whose template is
    // missing is null and is skipped.
    if (_holdGo != nullptr) {
        _holdGo->SetActive(false);
    }
    _hold = false;
    _prepareHold = false;
    _prepareLost = false;
}

engine::GameObject* FortEntity::_placeEffect(const EffectInfo* effect) const {
    engine::GameObject* object = BattleController::One->InstantiateTroopAsset(
        EffectName(effect), BattleController::kEffectAssets, &Owner());
    if (object != nullptr) {
        object->GetTransform().SetLocalPosition(engine::Vector3(0, 0, 0));
    }
    return object;
}

void FortEntity::Walk(engine::StateVisitor& state) const {
    state.RecordLink(_info);
    state.Field(_hold);
    state.Field(_prepareHold);
    state.Field(_prepareLost);
}

void FortEntity::Hold() {
    // Repeated calls while held or capturing start no second bar. A running loss lets the call
    // through, so the player can reclaim the fort before it is gone.
    if ((_hold || _prepareHold) && !_prepareLost) {
        return;
    }
    _prepareHold = true;
    _prepareLost = false;
    // The bar may outlive the fort (it belongs to the HUD): the callback checks the fort is there.
    engine::Handle<FortEntity> self(this);
    BattleUIController::One->HoldFortStart(this, [self] {
        if (FortEntity* fort = self.Get()) {
            fort->_holdTimeCallback();
        }
    });
}

void FortEntity::Lost() {
    // Applies to a held fort and to a capture still in progress, but not to a free fort or one
    // whose loss is already running.
    if ((!_hold && !_prepareHold) || _prepareLost) {
        return;
    }
    engine::Log::Debug("Lost...");
    _prepareHold = false;
    _prepareLost = true;
    engine::Handle<FortEntity> self(this);
    BattleUIController::One->LostFortStart(this, [self] {
        if (FortEntity* fort = self.Get()) {
            fort->_lostCallback();
        }
    });
}

void FortEntity::_holdTimeCallback() {
    // Reached with the fort still held when a loss was interrupted by Hold; returning here keeps
    // the earnings and space limit from being added twice.
    if (_hold) {
        return;
    }
    _prepareLost = false;
    _hold = true;
    _prepareHold = false;
    AudioController::One->PlaySceneSoundBySoundID(_info->SoundID);
    if (_normalGo != nullptr) {
        _normalGo->SetActive(false);
    }
    if (_holdGo != nullptr) {
        _holdGo->SetActive(true);
    }
    engine::GameObject::Destroy(_scopeEffect);
    _scopeEffect = nullptr;
    // Without an effect record no object is made, so Duration is read only when the record exists.
    if (engine::GameObject* flash = _placeEffect(_info->HoldEffectInfo)) {
        BattleController::One->DestroyObjectWait(flash, _info->HoldEffectInfo->Duration);
    }
    _keepEffect = _placeEffect(_info->KeepEffectInfo);
    BaseManager::One->AddEarning(_info->Resources);
    BaseManager::One->AddStageSpaceLimit(_info->SpaceLimit);
    if (BattleObserver* observer = BattleController::Observer()) {
        observer->FortTaken(*this);
    }
}

void FortEntity::_lostCallback() {
    if (!_hold) {
        return;  // an abandoned capture: only the bar goes
    }
    // From here on this mirrors the capture. The amounts come from the same record, so what was
    // added is taken back exactly.
    _hold = false;
    _prepareHold = false;
    _prepareLost = false;
    if (_holdGo != nullptr) {
        _holdGo->SetActive(false);
    }
    if (_normalGo != nullptr) {
        _normalGo->SetActive(true);
    }
    engine::GameObject::Destroy(_keepEffect);
    _keepEffect = nullptr;
    _scopeEffect = _placeEffect(_info->ScopeEffectInfo);
    BaseManager::One->SubEarning(_info->Resources);
    BaseManager::One->SubStageSpaceLimit(_info->SpaceLimit);
    if (BattleObserver* observer = BattleController::Observer()) {
        observer->FortLost(*this);
    }
}

int FortEntity::GetResource() const {
    return _info->Resources;
}
int FortEntity::GetSpaceLimit() const {
    return _info->SpaceLimit;
}
float FortEntity::GetScope() const {
    return _info->Scope;
}
float FortEntity::GetBarWidth() const {
    return _info->BarWidth;
}
float FortEntity::GetBarPosZ() const {
    return _info->BarPosZ;
}
float FortEntity::GetHoldDelay() const {
    return _info->WaitForHold;
}
float FortEntity::GetLostDelay() const {
    return _info->WaitForLost;
}

engine::Vector3 FortEntity::GetTipsPosition() const {
    // The offset is added in world axes, so the fort's own rotation does not turn it: a fort at
    // (10, 0, 5) with BarPosZ 3 gives (10, 0, 8).
    return Owner().GetTransform().Position() + engine::Vector3(0, 0, _info->BarPosZ);
}
