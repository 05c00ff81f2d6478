/*
 * Lets the battle tree question and command the battle through controllers the leaves inherit.
 * Each tick finishes at once with Success or Failure, never with a running state. Checks turn a
 * yes or no into a status through Answer, and a missing controller counts as no. The production
 * leaves fetch the barracks anew on each tick, so they keep no pointer to it between ticks.
 */
#include "units/behavior/BattleTasks.h"

#include "battle/BarracksManager.h"
#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "game_flow/GameController.h"

namespace {

engine::TaskStatus Answer(bool success) {
    return success ? engine::TaskStatus::Success : engine::TaskStatus::Failure;
}

/// The battle's enemy side (normal or endless); null outside a battle.
BarracksManager* Barracks(BattleController* battle) {
    return battle ? battle->GetBarracksManager() : nullptr;
}

/// Runs `order` on the barracks: Success, or Failure when there are none.
template <class Order>
engine::TaskStatus OrderBarracks(BattleController* battle, Order order) {
    BarracksManager* barracks = Barracks(battle);
    if (!barracks) {
        return engine::TaskStatus::Failure;
    }
    // Success means that the order was given; how many troops came of it is not looked at.
    order(*barracks);
    return engine::TaskStatus::Success;
}

}  // namespace

engine::TaskStatus InBattleCheck::Tick() {
    return Answer(_gc && _gc->IsInBattle());
}

engine::TaskStatus BattleFailureCheck::Tick() {
    return Answer(_mm && _mm->IsBaseDead());
}

engine::TaskStatus BattleFailureTask::Tick() {
    if (!_bc) {
        return engine::TaskStatus::Failure;
    }
    _bc->BattleFailure();
    return engine::TaskStatus::Success;
}

engine::TaskStatus BattleSuccessCheck::Tick() {
    // The state is tested before the barracks, so in other states an empty enemy side does not
    // count as a victory. The end state passes as well as the start state.
    if (!_gc || (_gc->CurrentState != RunState::NormalBattleStart &&
                 _gc->CurrentState != RunState::NormalBattleEnd)) {
        return engine::TaskStatus::Failure;
    }
    const BarracksManager* barracks = Barracks(_bc);
    // Both must be used up: 0 troops with 5 space left is still Failure, as is 3 troops with 0
    // space.
    return Answer(barracks && barracks->GetTroopCount() <= 0 && barracks->GetRemainSpace() <= 0);
}

engine::TaskStatus BattleSuccessTask::Tick() {
    if (!_bc) {
        return engine::TaskStatus::Failure;
    }
    _bc->BattleSuccess();
    return engine::TaskStatus::Success;
}

engine::TaskStatus CanProduceCheck::Tick() {
    // Held as const, so a check can ask the barracks but cannot order production from it.
    const BarracksManager* barracks = Barracks(_bc);
    return Answer(barracks && barracks->CanProduce());
}

engine::TaskStatus NormalProduceCheck::Tick() {
    const BarracksManager* barracks = Barracks(_bc);
    return Answer(barracks && barracks->NeedNormalProduce());
}

// The task does not ask NeedNormalProduce itself; deciding when to produce is left to the tree
// that runs it.
engine::TaskStatus NormalProduceTask::Tick() {
    return OrderBarracks(_bc, [](BarracksManager& barracks) { barracks.ProduceNormalTroops(); });
}

engine::TaskStatus RaidProduceCheck::Tick() {
    const BarracksManager* barracks = Barracks(_bc);
    return Answer(barracks && barracks->NeedRaidProduce());
}

engine::TaskStatus RaidProduceTask::Tick() {
    return OrderBarracks(_bc, [](BarracksManager& barracks) { barracks.ProduceRaidTroops(); });
}

engine::TaskStatus ShowHandProduceCheck::Tick() {
    const BarracksManager* barracks = Barracks(_bc);
    return Answer(barracks && barracks->NeedShowHand());
}

engine::TaskStatus ShowHandProduceTask::Tick() {
    return OrderBarracks(_bc, [](BarracksManager& barracks) { barracks.ProduceShowHandTroops(); });
}
