// Cost of the interface work a headless battle does every frame, beside a battlefield of 100,
// 1000 and 5000 units (roots of 20 objects each, as a unit's parts):
//   BM_TouchTarget  finding what a touch falls on (the built-in player touches several times a
//                   frame), reported per touch: it should not grow with the units.
//   BM_LayoutPass   the canvas's per-frame layout pass over one head bar per unit (a bar with
//                   its handle, three stars and three hidden icons), reported per bar.
//   BM_PlaceAndLayoutBars
//                   a frame of a moving battle: every bar put at a new screen point (as the HUD
//                   does every step for its unit), then the pass; reported per bar.

#include "engine_interfaces/Application.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/UI.h"
#include "platform/core/World.h"
#include "platform/input/ButtonHitTest.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kPartsPerUnit = 20;
const engine::Vector2 kButtonCentre{540, 160};

engine::LayoutRect* AddWidget(engine::GameObject* parent, const std::string& name,
                              const engine::Vector2& size, bool shown = true) {
    engine::GameObject* object = engine::GameObject::Create(name, parent);
    object->SetActive(shown);
    auto* rect = object->AddComponent<engine::LayoutRect>();
    rect->SetSizeDelta(size);
    return rect;
}

// A screen of 1080 × 1920 with an unscaled canvas holding one button at the bottom and `bars`
// head bars, made before the battlefield's units.
struct Battle {
    engine::World world;
    engine::Canvas* canvas = nullptr;
    std::vector<engine::LayoutRect*> bars;

    Battle(int units, int bars) {
        engine::Application::SetScreenSize(1080, 1920);
        engine::GameObject* root = engine::GameObject::Create("Canvas");
        canvas = root->AddComponent<engine::Canvas>();
        engine::LayoutRect* button = AddWidget(root, "Button", {200, 100});
        button->SetAnchoredPosition(kButtonCentre - engine::Vector2(540, 960));
        button->Owner().AddComponent<engine::Button>();
        for (int i = 0; i < bars; ++i) {
            this->bars.push_back(AddBar(root));
        }
        for (int i = 0; i < units; ++i) {
            AddUnit();
        }
        world.StepFrame(1.0 / 60);
    }

    static engine::LayoutRect* AddBar(engine::GameObject* canvasObject) {
        engine::LayoutRect* rect = AddWidget(canvasObject, "Bar", {80, 34});
        engine::GameObject* bar = &rect->Owner();
        AddWidget(&AddWidget(bar, "Hp", {80, 10})->Owner(), "Handle", {80, 10});
        engine::GameObject* stars = &AddWidget(bar, "Stars", {60, 18})->Owner();
        for (int star = 0; star < 3; ++star) {
            AddWidget(stars, "Star", {18, 18});
        }
        for (const char* icon : {"Flag", "Update", "Shield"}) {
            AddWidget(bar, icon, {30, 30}, false);
        }
        return rect;
    }

    static void AddUnit() {
        engine::GameObject* unit = engine::GameObject::Create("Unit");
        engine::GameObject* body = engine::GameObject::Create("Body", unit);
        for (int part = 2; part < kPartsPerUnit; ++part) {
            engine::GameObject::Create("Part", part % 2 == 0 ? unit : body);
        }
    }
};

void BM_TouchTarget(benchmark::State& state) {
    Battle battle(static_cast<int>(state.range(0)), 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::FindTouchTargetAt(kButtonCentre).button);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TouchTarget)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_LayoutPass(benchmark::State& state) {
    const auto units = static_cast<int>(state.range(0));
    Battle battle(units, units);
    for (auto _ : state) {
        battle.canvas->Layout();
    }
    state.counters["per_bar"] = benchmark::Counter(static_cast<double>(state.iterations()) * units,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LayoutPass)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_PlaceAndLayoutBars(benchmark::State& state) {
    const auto units = static_cast<int>(state.range(0));
    Battle battle(units, units);
    float drift = 0;
    for (auto _ : state) {
        drift = drift < 100 ? drift + 0.5f : 0;
        for (size_t i = 0; i < battle.bars.size(); ++i) {
            battle.bars[i]->SetScreenPosition({static_cast<float>(i % 1000) + drift, 960});
        }
        battle.canvas->Layout();
    }
    state.counters["per_bar"] = benchmark::Counter(static_cast<double>(state.iterations()) * units,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlaceAndLayoutBars)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
