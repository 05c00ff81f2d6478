#pragma once
// The component that asks the navigation graph for paths for its object.
//
// A request never completes inside the call: the search runs on the fixed steps that follow
// (a long search may be spread over several steps). On completion, in this order: the
// PathFollower on the same object takes the path as its current path; the request's own
// handler runs; every handler added with AddPathHandler runs. Every path the requester
// completes is delivered this way, the follower's own re-planning toward its destination
// included. A newer request cancels the pending one, which then never completes; so does
// CancelCurrentPath() or the requester's destruction. Paths with `error` set are delivered too.
//
// Template entry: {"type": "PathRequester"} (no settings).

#include "engine_interfaces/Component.h"
#include "engine_interfaces/Math.h"
#include "engine_interfaces/Path.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace engine {

class NavigationService;

class PathRequester : public Component {
public:
    using PathHandler = std::function<void(const std::shared_ptr<const Path>& path)>;

    PathRequester() = default;

    /// Requests a path from `from` to `to` [world], cancelling a pending request. `onComplete`
    /// (optional) is called for this request only. Also makes the follower on this object stop
    /// reporting the end of its previous path as reached.
    void StartPath(const Vector3& from, const Vector3& to, PathHandler onComplete = {});
    /// Drops the pending request, if any; it never completes.
    void CancelCurrentPath();
    /// True when no request is pending.
    bool IsDone() const { return _pendingSerial == 0; }

    /// Adds a handler for every completed path; returns a token for RemovePathHandler. Handlers
    /// run in the order they were added.
    int AddPathHandler(PathHandler handler);
    void RemovePathHandler(int token);

private:
    friend class NavigationService;
    friend class PathFollower;

    /// The request from the follower's re-planning: like StartPath, but the follower keeps its
    /// reached flag (it is still sent to the same place).
    void _startPath(const Vector3& from, const Vector3& to, PathHandler onComplete);
    /// Called by the service with the result of request `serial`; ignored unless it is the
    /// pending one.
    void _complete(uint64_t serial, const std::shared_ptr<const Path>& path);

    uint64_t _pendingSerial = 0;  ///< 0: none pending
    PathHandler _pendingHandler;
    std::map<int, PathHandler> _handlers;
    int _nextToken = 1;
};

}  // namespace engine
