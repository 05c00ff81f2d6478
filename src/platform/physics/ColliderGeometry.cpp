/*
 * Places a collider's shape in the world and finds where a ray first enters it. Placement folds
 * the object's scale into the sizes, so the ray tests work with a center, a rotation and plain
 * lengths. IntersectRay picks the test by shape, and each test first turns down an origin inside
 * or on the shape, then looks for the nearest entry within the ray's length. The sphere and
 * capsule tests share one sphere routine that counts on that check having been made. Distances are
 * right only for a unit ray direction.
 */
#include "platform/physics/ColliderGeometry.h"

#include "engine_interfaces/GameObject.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Zero-sized shapes would give the contact tests degenerate volumes to work on.
constexpr float kMinimumSize = 0.001f;

float Largest(const Vector3& v) {
    return std::max({v.x, v.y, v.z});
}

// For a capsule's radius, which is scaled by the axes across its segment. Starting from 0 is
// enough because the scale arrives as absolute values.
float LargestOtherThan(const Vector3& v, int axis) {
    float largest = 0;
    for (int i = 0; i < 3; ++i) {
        if (i != axis) {
            largest = std::max(largest, v[i]);
        }
    }
    return largest;
}

// Fills only the fields the shape uses; the others keep their defaults, so comparing two
// placements of one shape is not upset by leftovers. `scale` must be non-negative, or the minimum
// size would replace the real one.
void PlaceShape(const Collider& collider, const Vector3& scale, ColliderGeometry& geometry) {
    switch (collider.Shape()) {
        case ColliderShape::Box: {
            const Vector3 size = static_cast<const BoxCollider&>(collider).Size() * scale;
            // The minimum applies per axis to the full size, before halving: a size of (2, 0, 1)
            // at scale 1 gives half extents (1, 0.0005, 0.5).
            geometry.halfExtents = glm::max(size, Vector3(kMinimumSize)) * 0.5f;
            break;
        }
        case ColliderShape::Sphere:
            geometry.radius = std::max(static_cast<const SphereCollider&>(collider).Radius() * Largest(scale),
                                       kMinimumSize);
            break;
        case ColliderShape::Capsule: {
            const auto& capsule = static_cast<const CapsuleCollider&>(collider);
            geometry.axis = capsule.Direction();
            geometry.radius =
                std::max(capsule.Radius() * LargestOtherThan(scale, geometry.axis), kMinimumSize);
            const float height = capsule.Height() * scale[geometry.axis];
            // The height includes both round ends, so the radius comes off each half. Direction 1,
            // radius 0.5, height 2 and scale (2, 3, 1) give radius 1, height 6 and a half segment
            // of 3 - 1 = 2. A capsule no taller than its diameter gets 0 and acts as a sphere.
            geometry.halfSegment = std::max(0.0f, height * 0.5f - geometry.radius);
            break;
        }
    }
}

// Nearest entry of a ray into a sphere, for an origin outside it.
std::optional<RayIntersection> IntersectSphere(const Ray& ray, const Vector3& center, float radius) {
    const Vector3 offset = ray.origin - center;
    const float along = glm::dot(offset, ray.direction);
    const float outside = glm::dot(offset, offset) - radius * radius;
    // The quadratic for a unit direction, with its factors of 2 cancelled. From 5 units away,
    // straight at a sphere of radius 1: along = -5, outside = 24, discriminant = 1, so the entry
    // is at 5 - 1 = 4.
    const float discriminant = along * along - outside;
    // A positive `along` means the ray is heading away from the center, and from outside it can
    // then only have the sphere behind it. A negative discriminant means its line passes by.
    if (along > 0 || discriminant < 0) {
        return std::nullopt;
    }
    const float distance = -along - std::sqrt(discriminant);
    if (distance > ray.maxDistance) {
        return std::nullopt;
    }
    return RayIntersection{distance, glm::normalize(ray.origin + ray.direction * distance - center)};
}

bool SphereContains(const Vector3& point, const Vector3& center, float radius) {
    const Vector3 offset = point - center;
    return glm::dot(offset, offset) <= radius * radius;
}

std::optional<RayIntersection> RaySphere(const Ray& ray, const ColliderGeometry& sphere) {
    if (SphereContains(ray.origin, sphere.center, sphere.radius)) {
        return std::nullopt;
    }
    return IntersectSphere(ray, sphere.center, sphere.radius);
}

// Slab test in the box's own frame.
std::optional<RayIntersection> RayBox(const Ray& ray, const ColliderGeometry& box) {
    // The conjugate of a unit quaternion is its inverse. Turning the ray keeps lengths, so
    // distances found in the box's frame hold in the world unchanged.
    const Quaternion toLocal = glm::conjugate(box.rotation);
    const Vector3 origin = toLocal * (ray.origin - box.center);
    const Vector3 direction = toLocal * ray.direction;
    const Vector3& half = box.halfExtents;
    if (std::abs(origin.x) <= half.x && std::abs(origin.y) <= half.y && std::abs(origin.z) <= half.z) {
        return std::nullopt;
    }
    // [enter, exit] is the part of the ray inside all slabs looked at so far. Starting it at 0 and
    // `maxDistance` rules out boxes behind the origin or out of reach. With half extents of 1 and
    // a ray along +x from (-3, 0, 0), the x slab narrows it to [2, 4].
    float enter = 0;
    float exit = ray.maxDistance;
    int enterAxis = -1;
    for (int axis = 0; axis < 3; ++axis) {
        // A ray parallel to this pair of faces never crosses them, so it is either between them
        // all along or misses. Dividing here could give 0/0 for an origin exactly on a face plane.
        if (direction[axis] == 0) {
            if (std::abs(origin[axis]) > half[axis]) {
                return std::nullopt;
            }
            continue;
        }
        float near = (-half[axis] - origin[axis]) / direction[axis];
        float far = (half[axis] - origin[axis]) / direction[axis];
        if (near > far) {
            std::swap(near, far);
        }
        // The last slab to be entered is where the ray meets the box, so its axis gives the
        // normal. On a tie, as at an edge, the earlier axis is kept.
        if (near > enter) {
            enter = near;
            enterAxis = axis;
        }
        exit = std::min(exit, far);
        if (enter > exit) {
            return std::nullopt;
        }
    }
    if (enterAxis < 0) {
        return std::nullopt;  // only possible for an origin inside, ruled out above
    }
    Vector3 localNormal(0, 0, 0);
    // The face that was entered looks against the ray: moving towards +x it is the -x face.
    localNormal[enterAxis] = direction[enterAxis] > 0 ? -1.0f : 1.0f;
    return RayIntersection{enter, box.rotation * localNormal};
}

// A capsule is the union of a cylinder around its segment and a sphere at each end; for an
// origin outside, the first entry into the union is the first entry into any of the three.
std::optional<RayIntersection> RayCapsule(const Ray& ray, const ColliderGeometry& capsule) {
    Vector3 axis(0, 0, 0);
    axis[capsule.axis] = 1;
    axis = capsule.rotation * axis;
    const Vector3 bottom = capsule.center - axis * capsule.halfSegment;
    const Vector3 top = capsule.center + axis * capsule.halfSegment;
    const float length = 2 * capsule.halfSegment;
    const float radius = capsule.radius;

    // Clamping gives the point of the core segment nearest the origin; the origin is in the
    // capsule exactly when it lies within `radius` of that point.
    const float originAlong = std::clamp(glm::dot(ray.origin - bottom, axis), 0.0f, length);
    if (SphereContains(ray.origin, bottom + axis * originAlong, radius)) {
        return std::nullopt;
    }
    std::optional<RayIntersection> best = IntersectSphere(ray, bottom, radius);
    if (auto atTop = IntersectSphere(ray, top, radius);
        atTop && (!best || atTop->distance < best->distance)) {
        best = atTop;
    }
    // Cylinder: solve |perpendicular part of (origin + t * direction - bottom)| = radius.
    const Vector3 offset = ray.origin - bottom;
    const Vector3 directionAcross = ray.direction - axis * glm::dot(ray.direction, axis);
    const Vector3 offsetAcross = offset - axis * glm::dot(offset, axis);
    const float a = glm::dot(directionAcross, directionAcross);
    const float b = glm::dot(directionAcross, offsetAcross);
    const float c = glm::dot(offsetAcross, offsetAcross) - radius * radius;
    const float discriminant = b * b - a * c;
    // A ray almost parallel to the axis has `a` near 0, which would spoil the division. It can
    // only come in through an end sphere, and those are already tested.
    if (a > 1e-12f && discriminant >= 0) {
        const float distance = (-b - std::sqrt(discriminant)) / a;
        const float along = glm::dot(offset + ray.direction * distance, axis);
        // The equation describes an endless cylinder, so an entry beyond either end of the segment
        // does not count; the spheres cover that part. For radius 0.5, half segment 1 and a ray
        // crossing the middle at right angles from 3 units away: a = 1, b = -3, c = 8.75, distance
        // = 2.5 and along = 1, within 0 to 2.
        if (distance >= 0 && distance <= ray.maxDistance && along >= 0 && along <= length &&
            (!best || distance < best->distance)) {
            const Vector3 point = ray.origin + ray.direction * distance;
            best = RayIntersection{distance, glm::normalize(point - (bottom + axis * along))};
        }
    }
    return best;
}

}  // namespace

ColliderGeometry ColliderGeometry::Of(const Collider& collider) {
    const Transform& transform = collider.Owner().GetTransform();
    ColliderGeometry geometry;
    geometry.shape = collider.Shape();
    geometry.center = transform.TransformPoint(collider.Center());
    geometry.rotation = transform.Rotation();
    // Mirrored objects have negative scale factors. These shapes are symmetric about their center,
    // so the absolute values give the same extents.
    PlaceShape(collider, glm::abs(transform.LossyScale()), geometry);
    return geometry;
}

std::optional<RayIntersection> IntersectRay(const Ray& ray, const ColliderGeometry& geometry) {
    switch (geometry.shape) {
        case ColliderShape::Box:
            return RayBox(ray, geometry);
        case ColliderShape::Sphere:
            return RaySphere(ray, geometry);
        case ColliderShape::Capsule:
            return RayCapsule(ray, geometry);
    }
    return std::nullopt;
}

}  // namespace engine
