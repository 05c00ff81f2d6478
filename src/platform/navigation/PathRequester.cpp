/*
 * Ties a path request to the handlers waiting for it by a serial number. StartPath informs a
 * PathFollower on the owner, then asks the NavigationService and keeps the returned serial with
 * the one-off handler; _complete delivers a result only if its serial is still that one. A new
 * request or a cancel therefore makes an older result go unheard, while handlers added by token
 * stay registered across requests.
 */
#include "engine_interfaces/PathRequester.h"

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/PathFollower.h"
#include "platform/navigation/NavigationService.h"

namespace engine {

void PathRequester::StartPath(const Vector3& from, const Vector3& to, PathHandler onComplete) {
    if (PathFollower* follower = Owner().GetComponent<PathFollower>()) {
        follower->_onPathRequested();
    }
    _startPath(from, to, std::move(onComplete));
}

void PathRequester::_startPath(const Vector3& from, const Vector3& to, PathHandler onComplete) {
    _pendingSerial = NavigationService::Instance().RequestPath(*this, from, to);
    _pendingHandler = std::move(onComplete);
}

void PathRequester::CancelCurrentPath() {
    _pendingSerial = 0;
    _pendingHandler = {};
    if (PathFollower* follower = Owner().GetComponent<PathFollower>()) {
        follower->_onRequestCancelled();
    }
}

int PathRequester::AddPathHandler(PathHandler handler) {
    const int token = _nextToken++;
    _handlers.emplace(token, std::move(handler));
    return token;
}

void PathRequester::RemovePathHandler(int token) { _handlers.erase(token); }

void PathRequester::_complete(uint64_t serial, const std::shared_ptr<const Path>& path) {
    if (serial == 0 || serial != _pendingSerial) {
        return;
    }
    // Cleared before anything is called, so a handler that starts a new path sets a fresh serial
    // and handler that nothing here overwrites.
    _pendingSerial = 0;
    PathHandler handler = std::move(_pendingHandler);
    _pendingHandler = {};
    if (PathFollower* follower = Owner().GetComponent<PathFollower>()) {
        follower->SetPath(path);
    }
    // A handler may add or remove handlers, or destroy this object.
    const Handle<PathRequester> self(this);
    const auto handlers = _handlers;
    if (handler) {
        handler(path);
    }
    for (const auto& [token, each] : handlers) {
        if (!self) {
            return;
        }
        each(path);
    }
}

}  // namespace engine
