// Cost per agent of one fixed step of the navigation service (steering, avoidance, wall push,
// moving along the mesh, writing transforms) with 100, 1000 and 5000 units on an open field
// with walls, at the density of a crowded battle (one unit per 25 square world units): all of
// them driving, and a battle-like mix in which one in five drives and the others stand. For
// comparison, dtCrowd::update on the same mesh with as many agents and like settings.
//
// The battle's budget is 2 ms per fixed step for 1000 units, everything included; the
// navigation share is the "us_per_step" of the 1000-unit rows.

#include "NavigationBenchMaps.h"

#include "engine_interfaces/GameObject.h"
#include "platform/core/World.h"

#include <DetourCrowd.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace {

constexpr float kAreaPerUnit = 25;  // [square world units]
constexpr float kFieldSide = 400;
constexpr float kLegLength = 60;  // keeps the drivers driving through the measured steps

const bench::BakedMap& Field() {
    static const bench::BakedMap field("Field", bench::OpenFieldScene(kFieldSide, 300, 11));
    return field;
}

struct Crowd {
    std::vector<engine::Vector3> starts;
    std::vector<engine::Vector3> ends;  ///< InfinityVector() for units that stand
};

Crowd Placement(int units, int drivingPercent) {
    bench::MeshPoints points(3);
    const float halfSide = std::sqrt(units * kAreaPerUnit) * 0.5f;
    Crowd crowd;
    for (int i = 0; i < units; ++i) {
        const engine::Vector3 start = points.Within({0, 0, 0}, halfSide);
        crowd.starts.push_back(start);
        const bool drives = i % 100 < drivingPercent;
        engine::Vector3 end = engine::InfinityVector();
        while (drives && engine::IsInfinity(end)) {
            const engine::Vector3 candidate = points.Within(start, kLegLength);
            if (glm::distance(candidate, start) > kLegLength * 0.7f) {
                end = candidate;
            }
        }
        crowd.ends.push_back(end);
    }
    return crowd;
}

void SetPerAgentCounters(benchmark::State& state, double seconds, int units) {
    const double steps = static_cast<double>(state.iterations());
    state.counters["us_per_step"] = seconds / steps * 1e6;
    state.counters["ns_per_agent"] = seconds / steps / units * 1e9;
}

void NavigationServiceStep(benchmark::State& state) {
    const int units = static_cast<int>(state.range(0));
    const int drivingPercent = static_cast<int>(state.range(1));
    engine::World world;
    if (!Field().Baked() || !Field().Load()) {
        state.SkipWithError(("the field did not bake: " + Field().Report()).c_str());
        return;
    }
    const Crowd crowd = Placement(units, drivingPercent);
    std::vector<engine::PathRequester*> requesters;
    for (int i = 0; i < units; ++i) {
        engine::GameObject* unit = engine::GameObject::Create("unit");
        unit->GetTransform().SetPosition(crowd.starts[i]);
        requesters.push_back(unit->AddComponent<engine::PathRequester>());
        unit->AddComponent<engine::PathFollower>();
        unit->AddComponent<engine::LocalAvoidance>();
        if (!engine::IsInfinity(crowd.ends[i])) {
            requesters.back()->StartPath(crowd.starts[i], crowd.ends[i]);
        }
    }
    // Every path delivered and the crowd under way before measuring.
    world.RunUntil(
        [&] { return std::all_of(requesters.begin(), requesters.end(), [](auto* r) { return r->IsDone(); }); },
        10000);
    for (int i = 0; i < 25; ++i) {
        world.StepFrame(0.02);
    }
    using Clock = std::chrono::steady_clock;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        world.StepFrame(0.02);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    SetPerAgentCounters(state, seconds, units);
}

void DetourCrowdUpdate(benchmark::State& state) {
    const int units = static_cast<int>(state.range(0));
    const int drivingPercent = static_cast<int>(state.range(1));
    engine::World world;
    if (!Field().Baked() || !Field().Load()) {
        state.SkipWithError(("the field did not bake: " + Field().Report()).c_str());
        return;
    }
    const Crowd crowd = Placement(units, drivingPercent);
    const engine::NavGraph& graph = *engine::NavigationService::Instance().Graph();
    dtCrowd* detour = dtAllocCrowd();
    detour->init(units, 0.5f, const_cast<dtNavMesh*>(&graph.Mesh()));
    dtObstacleAvoidanceParams low = *detour->getObstacleAvoidanceParams(0);
    low.adaptiveDivs = 5;
    low.adaptiveRings = 2;
    low.adaptiveDepth = 1;
    detour->setObstacleAvoidanceParams(0, &low);
    dtCrowdAgentParams params{};
    params.radius = 0.5f;
    params.height = 2;
    params.maxAcceleration = 90;
    params.maxSpeed = 5;
    params.collisionQueryRange = 4;
    params.pathOptimizationRange = 15;
    params.separationWeight = 1;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                         DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    const float extents[3] = {2, 4, 2};
    for (int i = 0; i < units; ++i) {
        const int agent = detour->addAgent(&crowd.starts[i].x, &params);
        if (agent >= 0 && !engine::IsInfinity(crowd.ends[i])) {
            dtPolyRef ref = 0;
            float nearest[3];
            graph.Query().findNearestPoly(&crowd.ends[i].x, extents, &graph.Filter(), &ref, nearest);
            detour->requestMoveTarget(agent, ref, nearest);
        }
    }
    for (int i = 0; i < 50; ++i) {
        detour->update(0.02f, nullptr);
    }
    using Clock = std::chrono::steady_clock;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        detour->update(0.02f, nullptr);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    dtFreeCrowd(detour);
    SetPerAgentCounters(state, seconds, units);
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgNames({"units", "driving%"});
    for (int units : {100, 1000, 5000}) {
        for (int driving : {100, 20}) {
            benchmark->Args({units, driving});
        }
    }
    benchmark->Iterations(200)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(NavigationServiceStep)->Apply(Sizes);
BENCHMARK(DetourCrowdUpdate)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
