// The battle step in the browser build against the desktop's: the same `simulate` command
// (stage 6, seed 1, the built-in player) played by the desktop binary and by the web build
// under Node (build-web/armorfront-node.js, the same wasm the page runs, on V8 as in Chromium).
//
// Each program plays the battle to 60 and to 240 s of battle clock; the difference of the two
// wall times is the cost of 180 s of battle, without start-up (wasm compilation, table
// loading). Each run is timed kRuns times and the fastest counts: on a shared machine the
// slower ones measure the neighbours. The goal is a ratio of 1.5 or less.
//
// Counters:
//   native_ms_per_battle_s   desktop wall milliseconds per second of battle
//   web_ms_per_battle_s      the web build's
//   web_to_native            their ratio
// Skipped when there is no web build (scripts/build-web) or no node.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ScratchFolder.h"

namespace {

const std::filesystem::path kSourceRoot = ARMORFRONT_SOURCE_ROOT;
constexpr double kShortBattle = 60;
constexpr double kLongBattle = 240;
constexpr int kRuns = 3;

// The fewest wall seconds `command` took in kRuns runs; negative when a run failed.
double TimeCommand(const std::string& command) {
    double fastest = 0;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const int status = std::system((command + " >/dev/null").c_str());
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (status != 0) {
            return -1;
        }
        fastest = run == 0 ? seconds : std::min(fastest, seconds);
    }
    return fastest;
}

// Milliseconds of wall time per second of battle for `program` (a command line up to its
// arguments), or negative when it failed.
double CostPerBattleSecond(const std::string& program) {
    const std::filesystem::path data = bench::ScratchFolder("web-battle-step");
    const std::string simulate = program + " --data-dir " + data.string() +
                                 " simulate --stage 5 --seed 1 --player auto --max-seconds ";
    const double shortRun = TimeCommand(simulate + std::to_string(kShortBattle));
    std::filesystem::remove_all(data);
    const double longRun = TimeCommand(simulate + std::to_string(kLongBattle));
    std::filesystem::remove_all(data);
    if (shortRun < 0 || longRun < 0) {
        return -1;
    }
    return 1000.0 * (longRun - shortRun) / (kLongBattle - kShortBattle);
}

void BM_WebBattleStep(benchmark::State& state) {
    const std::filesystem::path web = kSourceRoot / "build-web" / "armorfront-node.js";
    if (!std::filesystem::exists(web) || std::system("command -v node >/dev/null") != 0) {
        state.SkipWithError("no web build in build-web/ (scripts/build-web makes it) or no node");
        return;
    }
    const std::string webProgram =
        "node --no-experimental-fetch " + web.string() + " --assets " + (kSourceRoot / "assets").string();
    double native = 0;
    double browser = 0;
    for (auto _ : state) {
        native = CostPerBattleSecond(ARMORFRONT_BINARY);
        browser = CostPerBattleSecond(webProgram);
    }
    if (native <= 0 || browser <= 0) {
        state.SkipWithError("a simulate run failed");
        return;
    }
    state.counters["native_ms_per_battle_s"] = native;
    state.counters["web_ms_per_battle_s"] = browser;
    state.counters["web_to_native"] = browser / native;
}

BENCHMARK(BM_WebBattleStep)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
