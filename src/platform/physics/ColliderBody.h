#pragma once
// The physics record of one enabled collider: its placed shape, the box around it, and its
// entry in the broadphase.

#include "platform/physics/ColliderGeometry.h"

#include <cstdint>

namespace engine {

class GameObject;
class PhysicsScene;

/// [world (x, y, z)] axis-aligned box.
struct Bounds {
    Vector3 min{0, 0, 0};
    Vector3 max{0, 0, 0};
    bool Overlaps(const Bounds& other) const {
        return min.x <= other.max.x && other.min.x <= max.x && min.y <= other.max.y && other.min.y <= max.y &&
               min.z <= other.max.z && other.min.z <= max.z;
    }
    /// True when `other` lies inside, borders included.
    bool Contains(const Bounds& other) const {
        return min.x <= other.min.x && min.y <= other.min.y && min.z <= other.min.z && other.max.x <= max.x &&
               other.max.y <= max.y && other.max.z <= max.z;
    }
};

/// What the searches sort bodies by before they look at one: its object's layer and whether it
/// is a trigger, as of its last placement.
struct BodyTags {
    int8_t layer = 0;  ///< GameObject::Layer() (which keeps it in 8 bits)
    bool isTrigger = false;
    bool operator==(const BodyTags&) const = default;
};

struct ColliderBody {
    Collider* collider = nullptr;   ///< the component; valid while the body exists
    GameObject* owner = nullptr;    ///< the collider's object, read by every search
    PhysicsScene* scene = nullptr;  ///< the scene that holds it
    uint32_t serial = 0;            ///< registration number; a re-enabled collider gets a new one
    size_t index = 0;               ///< position in the world's lists
    ColliderGeometry geometry;      ///< as last placed
    Bounds bounds;                  ///< of `geometry`
    uint32_t broadphaseEntry = 0;   ///< kept by the Broadphase
};

}  // namespace engine
