// Cost of one path request through the navigation service (PathRequester: queued, searched in
// slices on the fixed step, delivered to the follower and the handlers) on a real map, against
// the same search made directly with Detour on the same mesh (nearest polygons at both ends,
// A*, string pulling). Reported per path and as the ratio service / Detour.

#include "NavigationBenchMaps.h"

#include "engine_interfaces/GameObject.h"
#include "platform/core/World.h"
#include "platform/navigation/PathQueue.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// Trips and requesters are both built to this count, so the measured loop can pair them by index.
constexpr int kBatch = 256;

struct Trip {
    engine::Vector3 from;
    engine::Vector3 to;
};

// Draws pairs of mesh points from a fixed seed and keeps those more than half of halfSide apart in
// a straight line: with halfSide 100, a trip of 40 is dropped and one of 60 kept. It loops until
// the batch is full, so the mesh must offer such pairs.
std::vector<Trip> Trips(const engine::Vector3& center, float halfSide) {
    bench::MeshPoints points(7);
    std::vector<Trip> trips;
    while (trips.size() < kBatch) {
        const Trip trip{points.Within(center, halfSide), points.Within(center, halfSide)};
        if (glm::distance(trip.from, trip.to) > halfSide * 0.5f) {
            trips.push_back(trip);
        }
    }
    return trips;
}

// The same work as the service's search, without the service.
void DirectDetourPath(const engine::NavGraph& graph, dtNavMeshQuery& query, const Trip& trip,
                      std::vector<dtPolyRef>& polygons, std::vector<float>& corners) {
    const engine::Vector3 extents = engine::PathQueue::EndpointSearchExtents();
    dtPolyRef start = 0, end = 0;
    engine::Vector3 startPoint, endPoint;
    query.findNearestPoly(&trip.from.x, &extents.x, &graph.Filter(), &start, &startPoint.x);
    query.findNearestPoly(&trip.to.x, &extents.x, &graph.Filter(), &end, &endPoint.x);
    int count = 0;
    // The buffer's size caps the path; count receives the polygons actually written, and only
    // those go on to string pulling.
    query.findPath(start, end, &startPoint.x, &endPoint.x, &graph.Filter(), polygons.data(), &count,
                   static_cast<int>(polygons.size()));
    int cornerCount = 0;
    // A corner takes three floats, so the capacity passed is a third of the buffer's length.
    query.findStraightPath(&startPoint.x, &endPoint.x, polygons.data(), count, corners.data(), nullptr, nullptr,
                           &cornerCount, static_cast<int>(corners.size() / 3));
    benchmark::DoNotOptimize(cornerCount);
}

void PathRequestAgainstDetour(benchmark::State& state) {
    // Declared before the world, so the map's folder is removed only after the world is gone.
    const std::unique_ptr<bench::BakedMap> map = bench::RealMap();
    engine::World world;
    // Loading has to come before the graph is dereferenced below; the fallback map is returned
    // even if its bake failed.
    if (!map->Baked() || !map->Load()) {
        state.SkipWithError(("no map to measure on: " + map->Report()).c_str());
        return;
    }
    state.SetLabel(map->Name());
    const engine::NavGraph& graph = *engine::NavigationService::Instance().Graph();
    engine::Vector3 center;
    float halfSide = 0;
    bench::MeshExtent(center, halfSide);
    const std::vector<Trip> trips = Trips(center, halfSide);
    std::vector<engine::PathRequester*> requesters;
    for (int i = 0; i < kBatch; ++i) {
        requesters.push_back(engine::GameObject::Create("seeker")->AddComponent<engine::PathRequester>());
    }
    dtNavMeshQuery* query = graph.NewQuery();
    // Allocated once outside the loop, so the direct side's time includes no buffer allocation.
    std::vector<dtPolyRef> polygons(engine::PathQueue::kMaxPathNodes);
    std::vector<float> corners((engine::PathQueue::kMaxPathNodes + 2) * 3);

    using Clock = std::chrono::steady_clock;
    double serviceSeconds = 0, detourSeconds = 0;
    for (auto _ : state) {
        int delivered = 0;
        const auto serviceStart = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            // The handler holds a reference to this iteration's counter, which stays valid because
            // the loop below waits for the whole batch.
            requesters[i]->StartPath(trips[i].from, trips[i].to, [&delivered](const auto&) { ++delivered; });
        }
        // Whole world frames are stepped, so their overhead counts towards the service's time.
        while (delivered < kBatch) {
            world.StepFrame(0.02);
        }
        const auto detourStart = Clock::now();
        for (const Trip& trip : trips) {
            DirectDetourPath(graph, *query, trip, polygons, corners);
        }
        const auto end = Clock::now();
        serviceSeconds += std::chrono::duration<double>(detourStart - serviceStart).count();
        detourSeconds += std::chrono::duration<double>(end - detourStart).count();
    }
    dtFreeNavMeshQuery(query);
    // For example, 10 iterations make 2560 paths; 0.0256 s spent on them reads as 10 us per path.
    const double paths = static_cast<double>(state.iterations()) * kBatch;
    state.counters["service_us_per_path"] = serviceSeconds / paths * 1e6;
    state.counters["detour_us_per_path"] = detourSeconds / paths * 1e6;
    state.counters["service_to_detour"] = serviceSeconds / detourSeconds;
}

// The benchmark's own time column covers both halves of an iteration; the counters separate them.
BENCHMARK(PathRequestAgainstDetour)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
