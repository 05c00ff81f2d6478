#pragma once
// Path requests waiting for their search, served first come first served. Searches are
// sliced: each fixed step spends at most a fixed number of A* iterations, so a burst of
// requests (a wave of units) is spread over steps instead of stalling one. The budget counts
// iterations, not time, so runs stay repeatable.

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
    /// A* iterations per step, shared by all requests: a long path across a large map takes a
    /// few thousand.
    static constexpr int kIterationsPerStep = 16384;
    /// [world] half size of the box in which a request's start and end look for the mesh.
    static Vector3 EndpointSearchExtents() { return {16, 8, 16}; }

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

    /// Works on the front request within `budget` A* iterations (decreased by those spent) and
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
};

}  // namespace engine
