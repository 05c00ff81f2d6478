// How much faster than real time `armorfront simulate` plays a battle: the built-in player on
// the first, a middle and the last normal stage (seed 1, the shipped tables), each battle
// played from the home screen to its result, as the command does. The goal is 300 times real
// time or more. Each battle is played twice: as `simulate` plays it, and recorded as a replay
// (`--record`: every input kept and the whole battle state hashed once a second), which must
// cost no more than a few per cent.
//
// Counters of each battle:
//   times_real_time   battle seconds played per second of wall time
//   battle_s          battle seconds the battle lasted (the same on every run: it is
//                     deterministic)

#include "app/BattleSimulation.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "ScratchFolder.h"

namespace {

void BM_Simulate(benchmark::State& state) {
    const std::filesystem::path data = bench::ScratchFolder("simulate");
    SimulationOptions options;
    options.game.dataDirectory = data;
    options.game.seed = 1;
    options.stageIndex = static_cast<int>(state.range(1));
    options.player = "auto";
    if (state.range(0) != 0) {
        options.record = data.string() + ".replay";
    }
    double battleSeconds = 0;
    double wallSeconds = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(data);
        SimulationReport report;
        const auto start = std::chrono::steady_clock::now();
        if (!BattleSimulation(options).Run(report)) {
            state.SkipWithError("the simulation did not start");
            break;
        }
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        battleSeconds += report.battleTime;
    }
    std::filesystem::remove_all(data);
    std::error_code ignored;
    std::filesystem::remove(options.record, ignored);
    state.counters["battle_s"] = battleSeconds / static_cast<double>(state.iterations());
    state.counters["times_real_time"] = wallSeconds > 0 ? battleSeconds / wallSeconds : 0;
}

// Stage positions 0, 5 and 11: the first, sixth and twelfth normal stages, each not recorded (0)
// and then recorded (1). The two of a stage run side by side: each battle played in one process
// leaves it a little slower for the next, which would tell against whichever came last.
BENCHMARK(BM_Simulate)
    ->ArgsProduct({{0, 1}, {0, 5, 11}})
    ->ArgNames({"recorded", "stage"})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
