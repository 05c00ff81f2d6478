/*
 * Loads the navigation graph of a scene and, at each fixed step, answers path requests and moves
 * the registered followers over it. Loading takes three calls in order: SnapToScene hashes the
 * scene file, LoadCachedData fetches the graph's bytes, and BuildFromCachedData checks them
 * against that hash before swapping the graph in. A step serves the queued paths first and then
 * steers, plans and moves the followers. Both halves of the step work on the same _graph and
 * _generation.
 */
#include "platform/navigation/NavigationService.h"

#include "engine_interfaces/Log.h"
#include "engine_interfaces/Resources.h"
#include "platform/core/World.h"

#include <algorithm>

namespace engine {

NavigationService& NavigationService::Instance() {
    static NavigationService service;
    return service;
}

// Binds on demand, and costs little when the World hasn't changed. Without a World it does
// nothing, and a later call tries again.
void NavigationService::_bind() {
    World* current = World::CurrentOrNull();
    if (!current || current == _world) {
        return;
    }
    // A World bound before is still alive (its end would have released it): navigation moves
    // on to the current one.
    _unhook();
    _world = current;
    current->AddSystem(this, Navigation::kSystemOrder);
    _quitToken = current->AddListener({.quit = [this] { _release(); }});
}

void NavigationService::_unhook() {
    if (_world) {
        _world->RemoveSystem(this);
        _world->RemoveListener(_quitToken);
    }
    _world = nullptr;
}

// Unhooks first, then drops what is tied to the scene. The follower and avoidance lists stay as
// they are.
void NavigationService::_release() {
    _unhook();
    Unload();
    _paths.Clear();
    _scene.clear();
    _sceneHash.reset();
    _cachedData.reset();
}

NavigationStatus NavigationService::_fail(NavigationFailure failure, const std::string& what) const {
    return {failure, "navigation graph of scene \"" + _scene + "\": " + what};
}

NavigationStatus NavigationService::SnapToScene(const std::string& sceneName) {
    _bind();
    // Set before any check, because _fail names it in its messages. Clearing the hash and data as
    // well means a failed snap stops the next two steps, while a graph already built stays in use.
    _scene = sceneName;
    _sceneHash.reset();
    _cachedData.reset();
    if (!Resources::IsSafeRelativePath(sceneName)) {
        return _fail(NavigationFailure::NotASceneName, "not a scene name");
    }
    const std::optional<std::string> source = Resources::Shared().LoadText("Scenes/" + sceneName, ResourceKind::Scene);
    if (!source) {
        return _fail(NavigationFailure::SceneMissing,
                     "the scene file \"Scenes/" + sceneName + "\" is missing");
    }
    _sceneHash = HashSourceBytes(*source);
    return {};
}

NavigationStatus NavigationService::LoadCachedData(const std::string& graphPath) {
    _cachedData.reset();
    _graphPath = graphPath;
    // _cachedData is filled only past this test, and _sceneHash is never cleared without clearing
    // it too. BuildFromCachedData relies on this when it dereferences _sceneHash.
    if (!_sceneHash) {
        return _fail(NavigationFailure::NotSnapped,
                     "the graph data \"" + graphPath + "\" was asked for before the scene was snapped");
    }
    _cachedData = Resources::Shared().LoadText(graphPath, ResourceKind::Graph);
    if (!_cachedData) {
        return _fail(
            NavigationFailure::GraphMissing,
            "\"" + graphPath + "\" is missing; bake it with \"armorfront bake-navmesh " + _scene + "\"");
    }
    return {};
}

NavigationStatus NavigationService::BuildFromCachedData() {
    if (!_cachedData) {
        return _fail(NavigationFailure::NoGraphData, "there is no graph data to build from");
    }
    const std::string bakeHint = "; bake it again with \"armorfront bake-navmesh " + _scene + "\"";
    NavGraphData data;
    std::string error;
    const bool read = ReadNavGraph(*_cachedData, data, error);
    // The bytes serve for one attempt: whether it succeeds or not, a second build needs
    // LoadCachedData again.
    _cachedData.reset();
    if (!read) {
        return _fail(NavigationFailure::Damaged,
                     "\"" + _graphPath + "\" is damaged (" + error + ")" + bakeHint);
    }
    if (data.sourceHash != *_sceneHash) {
        return _fail(NavigationFailure::Stale,
                     "\"" + _graphPath + "\" is stale: it was baked from another version of \"Scenes/" +
                         _scene + "\"" + bakeHint);
    }
    const size_t tiles = data.tiles.size();
    std::unique_ptr<NavGraph> graph = NavGraph::Create(std::move(data), error);
    if (!graph) {
        return _fail(NavigationFailure::CannotBeBuilt,
                     "\"" + _graphPath + "\" cannot be built: " + error + bakeHint);
    }
    // The old graph goes only once the new one exists, so a failed build leaves navigation running
    // on it.
    Unload();
    _graph = std::move(graph);
    _loadedScene = _scene;
    Log::Debug("navigation graph of scene \"" + _scene + "\" loaded: " + std::to_string(tiles) + " tiles");
    return {};
}

void NavigationService::Unload() {
    // Paths and positions on the mesh mean nothing on another one.
    for (PathFollower* follower : _followers) {
        follower->_forgetGraph();
    }
    _graph.reset();
    _loadedScene.clear();
    // Rises on every unload, even with no graph loaded, so a later graph doesn't share the number
    // of an earlier one.
    ++_generation;
}

// The answer comes from a later _servePaths, matched by the returned serial. The queue holds a
// Handle, so the requester may vanish in the meantime.
uint64_t NavigationService::RequestPath(PathRequester& requester, const Vector3& from, const Vector3& to) {
    _bind();
    const uint64_t serial = _nextSerial++;
    _paths.Push({Handle<PathRequester>(&requester), serial, from, to});
    return serial;
}

void NavigationService::AddFollower(PathFollower* follower) {
    _bind();
    if (!follower->_registered) {
        follower->_registered = true;
        _followers.push_back(follower);
        // The pairing is redone once in the next _moveFollowers that has a graph, however many
        // changes come before it.
        _avoidanceDirty = true;
    }
}

void NavigationService::RemoveFollower(PathFollower* follower) {
    if (follower->_registered) {
        follower->_registered = false;
        std::erase(_followers, follower);
        _avoidanceDirty = true;
    }
}

void NavigationService::AddAvoidance(LocalAvoidance* avoidance) {
    if (!avoidance->_registered) {
        avoidance->_registered = true;
        _avoiders.push_back(avoidance);
        _avoidanceDirty = true;
    }
}

void NavigationService::RemoveAvoidance(LocalAvoidance* avoidance) {
    if (avoidance->_registered) {
        avoidance->_registered = false;
        std::erase(_avoiders, avoidance);
        _avoidanceDirty = true;
    }
}

void NavigationService::FixedUpdate(float fixedDeltaTime) {
    _servePaths();
    _moveFollowers(fixedDeltaTime);
}

void NavigationService::_servePaths() {
    // Requests made by the handlers below wait for the next step: nothing completes inside the
    // call that asked for it, not even indirectly.
    const uint64_t serialLimit = _nextSerial;
    // A request is dead once its requester is gone or waits for another serial, as after asking
    // again.
    const PathQueue::Live live = [](const PathRequest& request) {
        const PathRequester* requester = request.requester.Get();
        return requester && requester->_pendingSerial == request.serial;
    };
    int budget = PathQueue::kWorkPerStep;
    while (auto completion = _paths.ServeFront(_graph.get(), _generation, live, serialLimit, budget)) {
        // Looked up afresh for each completion, because an earlier handler may have destroyed this
        // requester.
        if (PathRequester* requester = completion->request.requester.Get()) {
            requester->_complete(completion->request.serial, completion->path);
        }
    }
}

// Rebuilds all pairs from scratch. An avoidance goes to the follower of the same owner; if an
// owner has several, the first registered keeps the place.
void NavigationService::_bindAvoidance() {
    for (PathFollower* follower : _followers) {
        follower->_avoidance = nullptr;
    }
    for (LocalAvoidance* avoidance : _avoiders) {
        PathFollower* follower = avoidance->Owner().GetComponent<PathFollower>();
        if (follower && follower->_registered && !follower->_avoidance) {
            follower->_avoidance = avoidance;
        }
    }
    _avoidanceDirty = false;
}

template <class Each>
void NavigationService::_forEachPrefetched(const std::vector<PathFollower*>& followers,
                                           PathFollower::PrefetchFor pass, Each&& each) {
    // The count is read once, so each must not remove entries from the vector being walked.
    const size_t count = followers.size();
    for (size_t i = 0; i < count; ++i) {
        PathFollower::_prefetchAhead(followers, i, pass);
        each(followers[i]);
    }
}

void NavigationService::_moveFollowers(float deltaTime) {
    if (!_graph) {
        return;
    }
    if (_avoidanceDirty) {
        _bindAvoidance();
    }
    _stepAgents.clear();
    _stepFollowers.clear();
    _forEachPrefetched(_followers, PathFollower::PrefetchFor::Steering, [&](PathFollower* follower) {
        if (follower->_steer(*_graph, _generation, deltaTime)) {
            _stepAgents.push_back(follower->_agent.get());
            _stepFollowers.push_back(follower);
        }
    });
    // Plans for all agents before any of them is moved below, so every plan starts from the
    // positions of the same moment.
    _crowd.Plan(*_graph, _stepAgents, deltaTime);
    // The index matches the agent's place in _stepAgents, since both lists were filled together:
    // if B of A, B and C doesn't steer, A is 0 and C is 1.
    size_t index = 0;
    _forEachPrefetched(_stepFollowers, PathFollower::PrefetchFor::Applying, [&](PathFollower* follower) {
        _crowd.Move(*_graph, *follower->_agent, index++);
        follower->_apply();
    });
}

}  // namespace engine
