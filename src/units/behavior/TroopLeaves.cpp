/*
 * Binds battle leaves to the current controllers before their own InOnAwake() hook runs.
 */
#include "units/behavior/TroopLeaves.h"

#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "game_flow/GameController.h"

template <class RuntimeBase>
void BattleLeaf<RuntimeBase>::OnAwake() {
    _gc = GameController::One;
    _bc = BattleController::One;
    _mm = BaseManager::One;
    InOnAwake();
}

// The template's body is visible only here, so each base in use needs its instantiation to link.
template class BattleLeaf<engine::BehaviorCondition>;
template class BattleLeaf<engine::BehaviorAction>;
