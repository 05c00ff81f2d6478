// Cost of the fixed step's trigger check with every unit moving: each unit carries a trigger hit
// volume and a selection box, with walls and the ground around. The goal for a battle is 1000
// units in at most 2 ms per fixed step on one core; "per_moving_trigger" is the step's cost
// divided by the units.

#include "PhysicsBattlefield.h"

#include "engine_interfaces/Time.h"
#include "platform/core/World.h"

#include <benchmark/benchmark.h>

namespace {

void BM_FixedStepWithMovingTriggers(benchmark::State& state) {
    engine::World world;
    const int units = static_cast<int>(state.range(0));
    bench::Battlefield field(units);
    const double step = engine::Time::FixedDeltaTime();
    for (auto _ : state) {
        field.MoveUnits();
        world.StepFrame(step);
    }
    state.counters["per_moving_trigger"] = benchmark::Counter(
        units, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The same steps with the units moving but no colliders: what the physics adds is the difference.
void BM_FixedStepWithoutColliders(benchmark::State& state) {
    engine::World world;
    const int units = static_cast<int>(state.range(0));
    std::vector<engine::GameObject*> objects;
    for (int i = 0; i < units; ++i) {
        objects.push_back(engine::GameObject::Create("unit"));
    }
    const double step = engine::Time::FixedDeltaTime();
    for (auto _ : state) {
        for (engine::GameObject* object : objects) {
            engine::Transform& transform = object->GetTransform();
            transform.SetLocalPosition(transform.LocalPosition() + engine::Vector3(0.06f, 0, 0));
        }
        world.StepFrame(step);
    }
}

}  // namespace

BENCHMARK(BM_FixedStepWithMovingTriggers)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FixedStepWithoutColliders)->Arg(1000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
