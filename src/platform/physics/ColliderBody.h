#pragma once
// The physics record of one enabled collider: its placed shape, the box around it, and where
// the broadphase filed it.

#include "platform/physics/ColliderGeometry.h"

#include <cstdint>

namespace engine {

class PhysicsScene;

/// [world (x, y, z)] axis-aligned box.
struct Bounds {
    Vector3 min{0, 0, 0};
    Vector3 max{0, 0, 0};
    bool Overlaps(const Bounds& other) const {
        return min.x <= other.max.x && other.min.x <= max.x && min.y <= other.max.y && other.min.y <= max.y &&
               min.z <= other.max.z && other.min.z <= max.z;
    }
    bool Contains(const Bounds& other) const {
        return min.x <= other.min.x && min.y <= other.min.y && min.z <= other.min.z && other.max.x <= max.x &&
               other.max.y <= max.y && other.max.z <= max.z;
    }
};

/// Where a body is filed; kept by the body, used only by the Broadphase.
struct BroadphaseEntry {
    Bounds loose;  ///< the body's bounds when filed, with some room: filed again once it leaves them
    int cellMinX = 0, cellMinZ = 0, cellMaxX = -1, cellMaxZ = -1;  ///< of `loose`; empty range: on the large list
    uint32_t stamp = 0;                                            ///< last ray walk that visited it
};

struct ColliderBody {
    Collider* collider = nullptr;   ///< the component; valid while the body exists
    PhysicsScene* scene = nullptr;  ///< the scene that holds it
    uint32_t serial = 0;            ///< registration number; a re-enabled collider gets a new one
    size_t index = 0;               ///< position in the world's lists
    ColliderGeometry geometry;      ///< as last placed
    Bounds bounds;                  ///< of `geometry`
    BroadphaseEntry broadphase;
};

}  // namespace engine
