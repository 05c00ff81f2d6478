#pragma once
// Path requests waiting for their search, served first come first served. Searches are
// sliced: each fixed step spends at most a fixed amount of work, so a burst of requests (a wave
// of units) is spread over steps instead of stalling one. Work is counted in A* iterations, not
// time, so runs stay repeatable; each path is also charged for the nearest-polygon lookups and
// the string pulling around its search.

#include "engine_interfaces/Math.h"
#include "engine_interfaces/Object.h"
#include "engine_interfaces/Path.h"
#include "platform/navigation/NavGraph.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace engine {

class PathRequester;

struct PathRequest {
    Handle<PathRequester> requester;
    uint64_t serial = 0;
    Vector3 from{0, 0, 0};
    Vector3 to{0, 0, 0};
};

class PathQueue {
public:
    /// Work per step, in A* iterations, shared by all requests. An iteration costs about
    /// 0.17 us and a path on a game map about 50 of them, plus kPathOverhead: some 35 paths, or
    /// 0.8 ms, per step at most.
    static constexpr int kWorkPerStep = 4096;
    /// What a path costs besides its A* iterations, in the same units (measured: the lookups
    /// and the string pulling take about as long as 64 iterations).
    static constexpr int kPathOverhead = 64;
    /// [world] half size of the box in which a request's start and end look for the mesh.
    static Vector3 EndpointSearchExtents() { return {16, 8, 16}; }

    /// The polygon a request's start or end `point` snaps to: the one nearest to it within
    /// EndpointSearchExtents() (NavGraph::NearestPolygon), or 0; `nearest` gets the closest
    /// point on it.
    static dtPolyRef NearestEndpoint(const NavGraph& graph, const Vector3& point, Vector3& nearest);

    /// Most nodes of one path; a longer one is cut and delivered as partial.
    static constexpr int kMaxPathNodes = 4096;

    using Live = std::function<bool(const PathRequest&)>;
    struct Completion {
        PathRequest request;
        std::shared_ptr<const Path> path;
    };

    PathQueue();
    ~PathQueue();
    PathQueue(const PathQueue&) = delete;
    PathQueue& operator=(const PathQueue&) = delete;

    void Push(PathRequest request) { _waiting.push_back(std::move(request)); }
    size_t Size() const { return _waiting.size(); }

    /// Works on the front request within `budget` (decreased by the work spent) and
    /// returns its result; none when nothing waits, the front request's serial is not below
    /// `serialLimit`, or the budget ran out first (the search goes on at the next call).
    /// Requests for which `live` is false are dropped unsearched first. `graph` null (none
    /// loaded): the request completes with an error. `generation` names the graph; a search
    /// begun on another one starts over.
    std::optional<Completion> ServeFront(const NavGraph* graph, uint32_t generation, const Live& live,
                                         uint64_t serialLimit, int& budget);
    /// Drops every request and the search in progress.
    void Clear();

private:
    enum class Progress { Done, OutOfBudget };
    Progress _search(const NavGraph& graph, const PathRequest& request, int& budget, Path& path);
    bool _begin(const NavGraph& graph, const PathRequest& request, Path& path);
    void _finish(const NavGraph& graph, Path& path);
    void _resetQuery(const NavGraph* graph, uint32_t generation);

    std::deque<PathRequest> _waiting;
    dtNavMeshQuery* _query = nullptr;  ///< sliced searches keep their state here
    uint32_t _queryGeneration = 0;
    bool _searching = false;  ///< the front request's search has begun
    Vector3 _start{0, 0, 0};  ///< of the front request, on the mesh
    Vector3 _end{0, 0, 0};
    dtPolyRef _endRef = 0;
    std::vector<dtPolyRef> _polygons;
    std::vector<float> _corners;  ///< the straight path's corners as Detour writes them (x, y, z each)
};

}  // namespace engine
