#pragma once
// A collider's shape placed in the world: what the ray tests here and the touch tests
// (ShapeOverlap) both work on, so a trigger and a ray always agree about where a collider is.

#include "engine_interfaces/Math.h"
#include "engine_interfaces/Physics.h"

#include <optional>

namespace engine {

struct ColliderGeometry {
    ColliderShape shape = ColliderShape::Box;
    Vector3 center{0, 0, 0};          ///< [world (x, y, z)]
    Quaternion rotation{1, 0, 0, 0};  ///< world rotation of the shape's local axes
    Vector3 halfExtents{0, 0, 0};     ///< [world units] box: half edge lengths along the local axes
    float radius = 0;                 ///< [world units] sphere and capsule
    float halfSegment = 0;            ///< [world units] capsule: half length of the core segment
    int axis = 1;                     ///< capsule: local axis of the segment, 0..2

    bool operator==(const ColliderGeometry&) const = default;

    /// The collider placed by its object's current world transform.
    static ColliderGeometry Of(const Collider& collider);
};

/// A ray in world space with a unit direction.
struct Ray {
    Vector3 origin{0, 0, 0};
    Vector3 direction{0, 0, 1};
    float maxDistance = 0;  ///< [world units]
};

struct RayIntersection {
    float distance = 0;  ///< [world units] along the ray
    Vector3 normal{0, 0, 0};
};

/// Where `ray` first enters `geometry` within its length; none when it misses, or when the
/// origin lies inside or on the shape.
std::optional<RayIntersection> IntersectRay(const Ray& ray, const ColliderGeometry& geometry);

}  // namespace engine
