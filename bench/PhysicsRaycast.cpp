// Cost of one ray cast among 1000 and 10000 colliders: line-of-sight rays between nearby units
// (unit's team layer and walls), camera picks down onto the map (selection boxes and ground),
// and the first ray after every unit has moved, which pays for bringing the moved colliders up
// to date.

#include "PhysicsBattlefield.h"

#include "engine_interfaces/Physics.h"
#include "platform/core/World.h"

#include <benchmark/benchmark.h>

namespace {

struct RaySpec {
    engine::Vector3 origin;
    engine::Vector3 direction;
    float maxDistance;
    engine::LayerMask mask;
};

int UnitsFor(int colliders) {
    return (colliders - bench::kWalls - 1) / 2;
}

// Rays from a unit toward another one within 20 world units, twice that long, as targeting does.
std::vector<RaySpec> LineOfSightRays(bench::Battlefield& field) {
    const auto& units = field.Units();
    std::vector<RaySpec> rays;
    std::uniform_int_distribution<size_t> pick(0, units.size() - 1);
    while (rays.size() < 1024) {
        const engine::Vector3 from = units[pick(field.Random())]->GetTransform().Position();
        const engine::GameObject* target = units[pick(field.Random())];
        const engine::Vector3 to = target->GetTransform().Position();
        const float distance = glm::length(to - from);
        if (distance > 0.5f && distance < 20) {
            const int team = target->Children().front()->Layer();
            rays.push_back({from + engine::Vector3(0, 0.6f, 0), to - from, 2 * distance,
                            engine::Layers::MaskOfLayers({team, bench::kWall})});
        }
    }
    return rays;
}

// Rays from a camera 40 units up and 30 back, through random ground points, 1000 units long.
std::vector<RaySpec> CameraPickRays(bench::Battlefield& field) {
    std::vector<RaySpec> rays;
    const engine::LayerMask mask = engine::Layers::MaskOf({"SelectBox", "MapBottom"});
    while (rays.size() < 1024) {
        const engine::Vector3 ground = field.RandomGroundPoint();
        const engine::Vector3 camera = ground + engine::Vector3(0, 40, -30);
        rays.push_back({camera, ground - camera, 1000, mask});
    }
    return rays;
}

void RunRays(benchmark::State& state, const std::vector<RaySpec>& rays, bench::Battlefield* moveFirst) {
    size_t next = 0;
    int hits = 0;
    for (auto _ : state) {
        if (moveFirst) {
            moveFirst->MoveUnits();
        }
        const RaySpec& ray = rays[next++ % rays.size()];
        engine::RaycastHit hit;
        hits += engine::Physics::Raycast(ray.origin, ray.direction, ray.maxDistance, ray.mask, hit);
        benchmark::DoNotOptimize(hit);
    }
    state.counters["colliders"] = static_cast<double>(state.range(0));
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

void BM_LineOfSightRay(benchmark::State& state) {
    engine::World world;
    bench::Battlefield field(UnitsFor(static_cast<int>(state.range(0))));
    RunRays(state, LineOfSightRays(field), nullptr);
}

void BM_CameraPickRay(benchmark::State& state) {
    engine::World world;
    bench::Battlefield field(UnitsFor(static_cast<int>(state.range(0))));
    RunRays(state, CameraPickRays(field), nullptr);
}

// Includes moving every unit (the transforms' own cost) before each ray.
void BM_FirstRayAfterAllUnitsMoved(benchmark::State& state) {
    engine::World world;
    bench::Battlefield field(UnitsFor(static_cast<int>(state.range(0))));
    RunRays(state, LineOfSightRays(field), &field);
}

}  // namespace

BENCHMARK(BM_LineOfSightRay)->Arg(1000)->Arg(10000);
BENCHMARK(BM_CameraPickRay)->Arg(1000)->Arg(10000);
BENCHMARK(BM_FirstRayAfterAllUnitsMoved)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
