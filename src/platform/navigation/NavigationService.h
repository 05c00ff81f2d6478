#pragma once
// The navigation service behind engine_interfaces/Navigation.h: the loaded graph, the path
// queue, the registered followers and avoidance components, and the fixed-step work that
// serves paths and moves the followers.
//
// It hooks itself into the current World's frame loop when first needed (as a FrameSystem of
// order Navigation::kSystemOrder) and lets go of everything when that World ends. Components
// register while enabled and unregister before they go, so the raw pointers in the registries
// are always live.

#include "engine_interfaces/Application.h"
#include "engine_interfaces/Navigation.h"
#include "platform/navigation/CrowdSimulation.h"
#include "platform/navigation/NavGraph.h"
#include "platform/navigation/PathQueue.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class World;

class NavigationService : public FrameSystem {
public:
    static NavigationService& Instance();

    // --- graph ---
    NavigationStatus SnapToScene(const std::string& sceneName);
    NavigationStatus LoadCachedData(const std::string& graphPath);
    NavigationStatus BuildFromCachedData();
    void Unload();
    /// The loaded graph, or null.
    const NavGraph* Graph() const { return _graph.get(); }
    /// Changes with every graph built or dropped; never 0 while a graph is loaded.
    uint32_t Generation() const { return _generation; }
    const std::string& LoadedScene() const { return _loadedScene; }

    // --- paths ---
    /// Queues a search for `requester`; returns the request's serial.
    uint64_t RequestPath(PathRequester& requester, const Vector3& from, const Vector3& to);

    // --- registries ---
    void AddFollower(PathFollower* follower);
    void RemoveFollower(PathFollower* follower);
    void AddAvoidance(LocalAvoidance* avoidance);
    void RemoveAvoidance(LocalAvoidance* avoidance);

    void FixedUpdate(float fixedDeltaTime) override;

private:
    NavigationService() = default;
    /// Registers with the current World when not registered with it yet.
    void _bind();
    /// Leaves the World it is hooked into, if any.
    void _unhook();
    /// That World ends: everything goes.
    void _release();
    void _servePaths();
    void _bindAvoidance();
    void _moveFollowers(float deltaTime);
    /// Calls `each` for every follower in order. The followers and what a step reads of them
    /// lie all over memory: the next ones are asked for early, one link of their pointer
    /// chains per follower handled, so that each is in the cache by the time it is needed.
    template <class Each>
    static void _forEachPrefetched(const std::vector<PathFollower*>& followers,
                                   PathFollower::PrefetchFor pass, Each&& each);
    NavigationStatus _fail(NavigationFailure failure, const std::string& what) const;

    World* _world = nullptr;
    int _quitToken = 0;

    std::string _scene;  ///< of step 1
    std::optional<uint64_t> _sceneHash;
    std::string _graphPath;  ///< of step 2
    std::optional<std::string> _cachedData;
    std::unique_ptr<NavGraph> _graph;
    std::string _loadedScene;
    uint32_t _generation = 0;

    PathQueue _paths;
    uint64_t _nextSerial = 1;

    std::vector<PathFollower*> _followers;
    std::vector<LocalAvoidance*> _avoiders;
    bool _avoidanceDirty = false;
    CrowdSimulation _crowd;
    std::vector<FollowerAgent*> _stepAgents;
    std::vector<PathFollower*> _stepFollowers;
};

}  // namespace engine
