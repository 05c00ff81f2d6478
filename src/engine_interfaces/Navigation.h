#pragma once
// The navigation graph of the loaded map and the queries on it; with PathRequester,
// PathFollower and LocalAvoidance (included here) for units that move on it.
//
// A map's graph is baked beforehand (`armorfront bake-navmesh SCENE`) into the resource
// "Graphs/<scene>"; the game never builds a mesh. Loading takes three steps, which a loading
// routine may spread over frames:
//   1. SnapToScene(scene): the graph is tied to the map scene: the hash of the scene file
//      "Scenes/<scene>" is taken, against which the baked graph is checked.
//   2. LoadCachedData("Graphs/" + scene): the serialized graph is read.
//   3. BuildFromCachedData(): the graph is checked (format, damage, staleness) and built.
// LoadGraph(scene) runs all three and stops at the first that fails. A missing or damaged
// graph, or one baked from an earlier version of the scene file, fails with a reason and a
// message naming the scene; nothing is logged here, so that the caller logs the failure once.
// One graph is loaded at a time; loading another replaces it. Everything here runs on the main
// thread and acts on the current engine World; the graph is dropped when that World ends.
//
// Queries return "none" without a loaded graph. Units: world units.

#include "engine_interfaces/LocalAvoidance.h"
#include "engine_interfaces/Math.h"
#include "engine_interfaces/Path.h"
#include "engine_interfaces/PathFollower.h"
#include "engine_interfaces/PathRequester.h"

#include <cstdint>
#include <string>

namespace engine {

/// Why a loading step failed.
enum class NavigationFailure {
    None,
    NotASceneName,  ///< step 1: the name is not a safe relative resource name
    SceneMissing,   ///< step 1: "Scenes/<scene>" is missing
    NotSnapped,     ///< step 2 without a successful step 1
    GraphMissing,   ///< step 2: the baked graph resource is missing
    NoGraphData,    ///< step 3 without a successful step 2
    Damaged,        ///< step 3: not a graph, cut short, altered or of another format version
    Stale,          ///< step 3: baked from another version of the scene file
    CannotBeBuilt,  ///< step 3: read, but its contents do not make a graph
};

struct NavigationStatus {
    NavigationFailure failure = NavigationFailure::None;
    std::string message;  ///< what failed, naming the scene and how to mend it; empty on success
    explicit operator bool() const { return failure == NavigationFailure::None; }
};

/// A node of the graph (one polygon of the mesh). `id` 0 is none.
struct NavNode {
    uint64_t id = 0;
    Vector3 closestPoint{0, 0, 0};  ///< [world] point of the node nearest to the query point
    bool IsValid() const { return id != 0; }
};

class Navigation {
public:
    /// Order of the navigation service among the frame systems: path searches, then following
    /// and avoidance, run in its FixedUpdate.
    static constexpr int kSystemOrder = 100;
    /// [world] half size of the box the point queries search.
    static Vector3 DefaultSearchExtents() { return {2, 4, 2}; }

    /// Loading step 1 (see above).
    static NavigationStatus SnapToScene(const std::string& sceneName);
    /// Loading step 2: `graphPath` is a resource path of kind Graph ("Graphs/Stage1").
    static NavigationStatus LoadCachedData(const std::string& graphPath);
    /// Loading step 3; replaces the loaded graph on success, keeps it on failure.
    static NavigationStatus BuildFromCachedData();
    /// Steps 1 to 3 for `sceneName`, with the graph "Graphs/<sceneName>".
    static NavigationStatus LoadGraph(const std::string& sceneName);
    /// Drops the loaded graph (followers stop and drop their paths; queued path requests
    /// complete with an error).
    static void Unload();
    static bool IsLoaded();
    /// The scene of the loaded graph; empty when none.
    static std::string LoadedScene();

    /// The node nearest to `point` within the box `point` ± `searchHalfExtents`; none when no
    /// node lies in the box.
    static NavNode NearestNode(const Vector3& point, const Vector3& searchHalfExtents);
    /// True when `point` lies inside `node` seen from above, its border included.
    static bool NodeContains(const NavNode& node, const Vector3& point);
    /// The point-in-node test: the nearest node to `point` (within DefaultSearchExtents())
    /// exists and contains it.
    static bool CheckPointInNode(const Vector3& point);
    /// The ring test of a building spot: nine ground points must pass CheckPointInNode: the
    /// centre; centre ± `radius` along x and along z; and centre + (±d, 0, ±d) with
    /// d = √radius (the square root of the radius itself).
    static bool CheckCircleInNode(const Vector3& center, float radius);
};

/// Registers PathRequester, PathFollower, LocalAvoidance and the map marker NavObstacle
/// (NavObstacle.h) for templates.
void RegisterNavigationComponents();

}  // namespace engine
