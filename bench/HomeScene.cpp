// What the base behind the home screen costs where nobody looks at it: `simulate` and the
// headless run reach the home screen before anything else, so it must stay a small part of
// that start-up.
//
//   BM_ShowHomeBase  the shipped home scene read and built beside the main scene (the panel
//                    shown), then unloaded at the next frame (the panel hidden), as the first
//                    showing of a run does it; objects = objects built
//   BM_ReachHome     a whole headless start-up, from the main scene to the home screen, with
//                    the base in it; home_base_share = the first's time over this one's

#include "app/ComponentSetup.h"
#include "app/GameApp.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Scene.h"
#include "engine_interfaces/Templates.h"
#include "game_flow/GameController.h"
#include "platform/core/World.h"
#include "shell/UIController.h"

#include <benchmark/benchmark.h>

#include <chrono>

#include "ScratchFolder.h"

namespace {

double g_showSeconds = 0;  ///< [s] one showing and hiding, from BM_ShowHomeBase

int CountObjects(const engine::GameObject& object) {
    int count = 1;
    for (const auto& child : object.Children()) {
        count += CountObjects(*child);
    }
    return count;
}

void BM_ShowHomeBase(benchmark::State& state) {
    engine::World world;
    GameController::DefineLayers();
    RegisterGameComponents();
    int objects = 0;
    double seconds = 0;
    for (auto _ : state) {
        engine::Templates::ClearCache();  // a run reads the file at its first showing
        const auto start = std::chrono::steady_clock::now();
        engine::SceneManager::LoadSceneAdditive("Home");
        objects = 0;
        for (const auto& root : engine::SceneManager::FindScene("Home")->Roots()) {
            objects += CountObjects(*root);
        }
        engine::SceneManager::UnloadSceneAsync("Home");
        world.StepFrame(1.0 / 60);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    g_showSeconds = seconds / static_cast<double>(state.iterations());
    state.counters["objects"] = objects;
}

void BM_ReachHome(benchmark::State& state) {
    GameOptions options;
    options.dataDirectory = bench::ScratchFolder("home");
    options.seed = 1;
    double seconds = 0;
    for (auto _ : state) {
        engine::Templates::ClearCache();  // as in a new process
        const auto start = std::chrono::steady_clock::now();
        GameApp game(options);
        game.BuildMainScene();
        const bool home = game.RunHeadlessUntil(
            [] { return UIController::One->LoadBattle && UIController::One->LoadBattle->ActiveSelf(); }, 60);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!home) {
            state.SkipWithError("the home screen was not reached");
            break;
        }
    }
    const double perRun = seconds / static_cast<double>(state.iterations());
    state.counters["home_base_share"] = perRun > 0 ? g_showSeconds / perRun : 0;
}

BENCHMARK(BM_ShowHomeBase)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReachHome)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
