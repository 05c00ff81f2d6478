#pragma once
// What the navigation mesh is baked from: the walkable ground and the carved volumes of a map
// scene file.
//
// Input contract (assets/Scenes/<name>.scene.json):
//   { "name": "...", "objects": [ node, ... ] }
// where a node is an object-template node (engine_interfaces/Templates.h): "name", "active",
// "layer" (number or name), "position", "rotation" (Euler degrees), "scale", "components",
// "children". World transforms of nested nodes compose as in the object tree.
//   - Ground: colliders of nodes on layer "MapBottom" (14). Their surfaces no steeper than the
//     bake's slope limit are walkable.
//   - Carved: colliders of nodes on layer "Wall" (17), and colliders of nodes that carry the
//     component {"type": "NavObstacle"} or sit below one. Everything under a carved collider's
//     outline seen from above is removed from the ground, whatever its height, down to one
//     agent height below the collider (units fit under an arch that is high enough).
//   - Colliders: {"type": "BoxCollider", "center": [x,y,z], "size": [x,y,z]},
//     {"type": "SphereCollider", "center": [..], "radius": r},
//     {"type": "CapsuleCollider", "center": [..], "radius": r, "height": h, "direction": 0|1|2}
//     (axis x, y or z), each with an optional "isTrigger"; triggers are ignored. Scale applies
//     as in physics: a box scales per axis, a sphere by the largest axis, a capsule's height by
//     its axis and its radius by the largest other axis.
//   - Inactive nodes ("active": false) and everything below them are ignored, as are colliders
//     on other layers.

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <string>
#include <vector>

namespace engine {

/// Layers the baker reads, by number; the names are accepted as well.
constexpr int kNavGroundLayer = 14;  ///< "MapBottom"
constexpr int kNavWallLayer = 17;    ///< "Wall"

/// A carved collider: its outline seen from above and its height range.
struct CarveVolume {
    std::vector<float> outline;  ///< [world] convex polygon, (x, y, z) per corner, counter-clockwise
    float bottom = 0;            ///< [world] lowest y of the collider
    float top = 0;               ///< [world] highest y of the collider
};

struct SceneGeometry {
    std::vector<float> vertices;  ///< [world] ground vertices, (x, y, z) each
    std::vector<int> triangles;   ///< three vertex indices per ground triangle, outward facing
    std::vector<CarveVolume> carves;
    int groundColliders = 0;
    int carvedColliders = 0;
};

/// Reads `scene` (the parsed scene file) into `out`. On a malformed node returns false with
/// `error` naming the node by its path of names and what is wrong with it.
bool ReadSceneGeometry(const nlohmann::json& scene, SceneGeometry& out, std::string& error);

}  // namespace engine
