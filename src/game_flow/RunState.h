#pragma once
// The run state of the whole application, held in GameController::CurrentState.

#include <cstdint>
#include <string_view>

enum class RunState : int32_t {
    Logo = 0,
    GameLoading = 1,
    Home = 2,
    BattleStage = 3,
    LoadNormalBattle = 4,
    NormalBattleStart = 5,
    NormalBattleEnd = 6,  ///< reserved; no transition enters it
    NormalBattleResult = 7,
    LoadEndlessBattle = 8,
    EndlessBattleStart = 9,
    EndlessBattleEnd = 10,  ///< reserved; no transition enters it
    EndlessBattleResult = 11,
};

/// The state's name as the state log prints it ("Logo", "GameLoading", ...).
std::string_view RunStateName(RunState state);
