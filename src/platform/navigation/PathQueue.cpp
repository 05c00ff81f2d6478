#include "platform/navigation/PathQueue.h"

#include <DetourCommon.h>

#include <cmath>

namespace engine {
namespace {

constexpr float kMovedEndTolerance = 1e-3f;  // [world] an end moved farther was off the mesh
// [world units] half width (seen from above) of the box an end is looked for in first: the
// full box holds dozens of polygons, each measured against the point.
constexpr float kNearBoxHalfWidth = 1;

bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void Fail(Path& path, std::string why) {
    path.error = true;
    path.errorText = std::move(why);
}

}  // namespace

dtPolyRef PathQueue::NearestEndpoint(const NavGraph& graph, const Vector3& point, Vector3& nearest) {
    // A polygon outside the small box (its height range is the full box's) lies at least its
    // half width w from the point, seen from above. The lookup's distance to the polygon it
    // finds (straight, or the height beyond a climb over it) is at most that to the point found;
    // one within w / 2 is so nearer than every polygon outside. The lookup keeps the first of
    // equally near ones and meets the small box's polygons in the same order as the full box's,
    // so the full box would give the same polygon and point.
    const Vector3 full = EndpointSearchExtents();
    const dtPolyRef near =
        graph.NearestPolygon(point, {kNearBoxHalfWidth, full.y, kNearBoxHalfWidth}, nearest);
    const Vector3 offset = nearest - point;
    const float withinSquared = 0.25f * kNearBoxHalfWidth * kNearBoxHalfWidth;
    if (near && offset.x * offset.x + offset.y * offset.y + offset.z * offset.z < withinSquared) {
        return near;
    }
    return graph.NearestPolygon(point, full, nearest);
}

PathQueue::PathQueue() : _polygons(kMaxPathNodes), _corners((kMaxPathNodes + 2) * 3) {}

PathQueue::~PathQueue() { dtFreeNavMeshQuery(_query); }

void PathQueue::_resetQuery(const NavGraph* graph, uint32_t generation) {
    if (generation == _queryGeneration && (_query || !graph)) {
        return;
    }
    dtFreeNavMeshQuery(_query);
    _query = graph ? graph->NewQuery() : nullptr;
    _queryGeneration = generation;
    _searching = false;
}

void PathQueue::Clear() {
    _waiting.clear();
    _searching = false;
}

std::optional<PathQueue::Completion> PathQueue::ServeFront(const NavGraph* graph, uint32_t generation,
                                                          const Live& live, uint64_t serialLimit, int& budget) {
    _resetQuery(graph, generation);
    while (!_waiting.empty() && !live(_waiting.front())) {
        _waiting.pop_front();
        _searching = false;
    }
    if (_waiting.empty() || _waiting.front().serial >= serialLimit || budget <= 0) {
        return std::nullopt;
    }
    auto path = std::make_shared<Path>();
    if (!graph || !_query) {
        Fail(*path, "no navigation graph is loaded");
    } else if (_search(*graph, _waiting.front(), budget, *path) == Progress::OutOfBudget) {
        return std::nullopt;
    }
    Completion completion{std::move(_waiting.front()), std::move(path)};
    _waiting.pop_front();
    _searching = false;
    return completion;
}

PathQueue::Progress PathQueue::_search(const NavGraph& graph, const PathRequest& request, int& budget, Path& path) {
    if (!_searching) {
        budget -= kPathOverhead;
        if (!_begin(graph, request, path)) {
            return Progress::Done;
        }
        _searching = true;
    }
    int spent = 0;
    const dtStatus status = _query->updateSlicedFindPath(budget, &spent);
    budget -= spent;
    if (dtStatusInProgress(status)) {
        return Progress::OutOfBudget;
    }
    _finish(graph, path);
    return Progress::Done;
}

bool PathQueue::_begin(const NavGraph& graph, const PathRequest& request, Path& path) {
    if (!IsFinite(request.from) || !IsFinite(request.to)) {
        Fail(path, "the start or the end is not a finite point");
        return false;
    }
    const dtPolyRef startRef = NearestEndpoint(graph, request.from, _start);
    if (!startRef) {
        Fail(path, "the start " + DescribePoint(request.from) + " is not near the navigation mesh");
        return false;
    }
    _endRef = NearestEndpoint(graph, request.to, _end);
    if (!_endRef) {
        Fail(path, "the end " + DescribePoint(request.to) + " is not near the navigation mesh");
        return false;
    }
    // A requested end off the mesh counts as unreachable: the path ends nearest to it.
    const float dx = _end.x - request.to.x;
    const float dz = _end.z - request.to.z;
    path.partial = dx * dx + dz * dz > kMovedEndTolerance * kMovedEndTolerance;
    if (dtStatusFailed(_query->initSlicedFindPath(startRef, _endRef, &_start.x, &_end.x, &graph.Filter()))) {
        Fail(path, "the search could not start");
        return false;
    }
    return true;
}

void PathQueue::_finish(const NavGraph& graph, Path& path) {
    int count = 0;
    const dtStatus status = _query->finalizeSlicedFindPath(_polygons.data(), &count, kMaxPathNodes);
    if (dtStatusFailed(status) || count == 0) {
        Fail(path, "no path found");
        return;
    }
    Vector3 end = _end;
    if (_polygons[count - 1] != _endRef) {
        // Walled off: the search stopped at the polygon nearest to the end.
        graph.Query().closestPointOnPoly(_polygons[count - 1], &_end.x, &end.x, nullptr);
        path.partial = true;
    }
    path.partial = path.partial || dtStatusDetail(status, DT_PARTIAL_RESULT) || dtStatusDetail(status, DT_BUFFER_TOO_SMALL);
    int cornerCount = 0;
    if (dtStatusFailed(graph.Query().findStraightPath(&_start.x, &end.x, _polygons.data(), count, _corners.data(),
                                                      nullptr, nullptr, &cornerCount, count + 2))) {
        Fail(path, "no path found");
        return;
    }
    path.nodes.assign(_polygons.begin(), _polygons.begin() + count);
    path.corners.reserve(static_cast<size_t>(cornerCount));
    for (int i = 0; i < cornerCount; ++i) {
        path.corners.emplace_back(_corners[i * 3], _corners[i * 3 + 1], _corners[i * 3 + 2]);
    }
}

}  // namespace engine
