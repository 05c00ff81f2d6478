/*
 * Turns a support call into one request to the player's base and keeps, per support ID, the
 * battle-clock time at which that support may be called again. Most types are finished within
 * CallSupport. A bombardment stays open: its button is remembered until CallAttackSupport starts
 * that button's timer or CallAttackCancel drops it. The cool-down map and the waiting button last
 * for one battle, and BattleCleanUp empties both.
 */
#include "battle/SupportController.h"

#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "battle/BattleObserver.h"
#include "battle_ui/TroopItem.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/StateVisitor.h"
#include "tables/SupportInfo.h"
#include "units/TroopEntity.h"

#include <algorithm>
#include <utility>
#include <vector>

bool SupportController::CanSupport(const SupportInfo& info) const {
    if (info.TID == STIDCallSupport && BaseManager::One->GetPrepareSupportInfo() != nullptr) {
        return false;
    }
    auto found = _endColddown.find(info.ID);
    // A support with 30 s of Traning called at 12 s ends at 42 s. At exactly 42 it is still
    // refused, because 42 < 42 is false; the next later clock value allows it.
    return found == _endColddown.end() || found->second < BattleController::One->GetBattlePass();
}

void SupportController::CallSupport(const SupportInfo& info) {
    if (!CanSupport(info)) {
        return;
    }
    // The cool-down is written before the switch, so types without an effect cool down too. It
    // also replaces the ended entry of an earlier call.
    _endColddown[info.ID] = BattleController::One->GetBattlePass() + static_cast<float>(info.Traning);
    BaseManager& base = *BaseManager::One;
    switch (info.TID) {
        case STIDSpace:
            base.AddStageSpaceLimit(info.Space);
            break;
        case STIDResource:
            base.AddResource(info.Resource);
            break;
        case STIDIgnoreBase:
            if (info.IgnoreBase == 1) {
                base.IgnoreBase(info.AttackEffectID, info.Duration);
            } else {
                engine::Log::Debug("error support info ignorebase value must equals 1");
            }
            break;
        case STIDSoldierRestore:
            base.KeepRestore(TroopEntity::BIDSolider, info.HPRate, info.Duration);
            break;
        case STIDTankRestore:
            base.KeepRestore(TroopEntity::BIDArmored, info.HPRate, info.Duration);
            base.KeepRestore(TroopEntity::BIDTank, info.HPRate, info.Duration);
            break;
        case STIDBuildingRestore:
            base.KeepRestore(TroopEntity::BIDDefender, info.HPRate, info.Duration);
            break;
        case STIDAttack:
            base.AttackAddition(info.AttackRate, info.Duration);
            break;
        case STIDCallSupport:
            base.SupportAttackPrepare(info);
            break;
        default:
            break;  // STIDRandom and unknown types only cool down
    }
    // A bombardment takes effect once its target is given (BaseManager::SupportAttack).
    BattleObserver* observer = BattleController::Observer();
    if (observer != nullptr && info.TID != STIDCallSupport) {
        observer->SupportCalled(info);
    }
}

void SupportController::CallSupport(const SupportInfo& info, TroopItem* item) {
    CallSupport(info);
    _callTroopItem = item;
}

void SupportController::CallAttackSupport() {
    // The handle gives null once the button is destroyed, and then there is no timer to start. The
    // cool-down is left alone: it has been running since the call, not since the target was given.
    if (TroopItem* item = _callTroopItem.Get()) {
        item->StartProduceTickDefault();
    }
    _callTroopItem.Reset();
}

void SupportController::CallAttackCancel(const SupportInfo& info) {
    BaseManager::One->SupportAttackCancel();
    _callTroopItem.Reset();
    // With the entry gone, CanSupport finds no cool-down for this ID, so the player does not pay
    // for a bombardment that was called off.
    _endColddown.erase(info.ID);
}

void SupportController::BattleCleanUp() {
    _endColddown.clear();
    _callTroopItem.Reset();
}

void SupportController::Walk(engine::StateVisitor& state) const {
    // By support ID: the map's own order depends on how it grew.
    std::vector<std::pair<int, float>> coolDowns(_endColddown.begin(), _endColddown.end());
    // Pairs compare by ID first, and IDs are unique as map keys, so the end times never decide the
    // order.
    std::sort(coolDowns.begin(), coolDowns.end());
    state.Field(coolDowns.size());
    for (const auto& [id, end] : coolDowns) {
        state.Field(id);
        state.Field(end);
    }
    const TroopItem* waiting = _callTroopItem.Get();
    // A null link records that no button is waiting.
    state.RecordLink(waiting != nullptr ? waiting->GetSupportInfo() : nullptr);
}
