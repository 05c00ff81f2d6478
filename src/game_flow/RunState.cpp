/*
 * Maps a state's number to its name by position, so the table must keep the enum's order: 7 gives
 * "NormalBattleResult".
 */
#include "game_flow/RunState.h"

#include <array>

std::string_view RunStateName(RunState state) {
    static constexpr std::array<std::string_view, 12> kNames = {
        "Logo",          "GameLoading",       "Home",           "BattleStage",
        "LoadNormalBattle", "NormalBattleStart", "NormalBattleEnd", "NormalBattleResult",
        "LoadEndlessBattle", "EndlessBattleStart", "EndlessBattleEnd", "EndlessBattleResult",
    };
    // A negative value becomes a huge size_t, so one comparison covers both ends.
    const auto index = static_cast<size_t>(state);
    return index < kNames.size() ? kNames[index] : std::string_view("Unknown");
}
