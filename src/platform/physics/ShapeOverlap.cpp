/*
 * Tells whether two colliders touch, with one exact or iterative test per combination of sphere,
 * capsule and box. Overlaps orders the pair by shape and picks the test. Spheres and capsules are
 * treated as a point or a core segment with a radius, so their tests compare a squared distance
 * with a squared reach; two boxes are tested by looking for a separating axis. Shapes that just
 * touch count as overlapping.
 */
#include "platform/physics/ShapeOverlap.h"

#include <glm/mat3x3.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {
namespace {

struct Segment {
    Vector3 start;
    Vector3 end;
};

// The capsule is every point within `radius` of this segment. An unrotated capsule at the origin
// with axis 1 and halfSegment 2 gives (0, -2, 0) to (0, 2, 0).
Segment CoreOf(const ColliderGeometry& capsule) {
    Vector3 axis(0, 0, 0);
    axis[capsule.axis] = capsule.halfSegment;
    axis = capsule.rotation * axis;
    return {capsule.center - axis, capsule.center + axis};
}

float DistanceSquared(const Vector3& a, const Vector3& b) {
    const Vector3 d = a - b;
    return glm::dot(d, d);
}

Vector3 ClosestOnSegment(const Segment& segment, const Vector3& point) {
    const Vector3 along = segment.end - segment.start;
    const float lengthSquared = glm::dot(along, along);
    // A capsule without a straight part has a core of one point; dividing by its length would give
    // NaN.
    if (lengthSquared == 0) {
        return segment.start;
    }
    // Projects the point on the line and clamps to the ends: from (0, 0, 0) to (4, 0, 0), the
    // point (6, 1, 0) gives 24 / 16 = 1.5, clamped to 1, the end.
    const float t = std::clamp(glm::dot(point - segment.start, along) / lengthSquared, 0.0f, 1.0f);
    return segment.start + along * t;
}

// Squared distance between two segments (closest points of both, as in Ericson's
// "Real-Time Collision Detection", 5.1.9).
float SegmentDistanceSquared(const Segment& p, const Segment& q) {
    const Vector3 d1 = p.end - p.start;
    const Vector3 d2 = q.end - q.start;
    const Vector3 r = p.start - q.start;
    const float a = glm::dot(d1, d1);
    const float e = glm::dot(d2, d2);
    const float f = glm::dot(d2, r);
    if (a == 0 && e == 0) {
        return glm::dot(r, r);
    }
    float s = 0;
    float t = 0;
    if (a == 0) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = glm::dot(d1, r);
        if (e == 0) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = glm::dot(d1, d2);
            const float denominator = a * e - b * b;
            // Parallel segments make the denominator zero; any s serves as a start then, and the
            // steps below correct it if t leaves the segment.
            s = denominator > 0 ? std::clamp((b * f - c * e) / denominator, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // Clamping t moves the closest point on q to an end, so s has to be found again for
            // that end.
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    return DistanceSquared(p.start + d1 * s, q.start + d2 * t);
}

// Squared distance from a point to a box, in the box's frame.
float BoxDistanceSquared(const ColliderGeometry& box, const Vector3& point) {
    // The conjugate of a unit quaternion is its inverse, which turns the offset into the box's
    // axes. With half extents of 1, a local point (3, 0.5, 2) lies (2, 0, 1) outside, so the
    // result is 5; a point inside gives 0.
    const Vector3 local = glm::conjugate(box.rotation) * (point - box.center);
    const Vector3 outside = glm::max(glm::abs(local) - box.halfExtents, Vector3(0));
    return glm::dot(outside, outside);
}

bool SphereSphere(const ColliderGeometry& a, const ColliderGeometry& b) {
    const float reach = a.radius + b.radius;
    return DistanceSquared(a.center, b.center) <= reach * reach;
}

bool SphereBox(const ColliderGeometry& sphere, const ColliderGeometry& box) {
    return BoxDistanceSquared(box, sphere.center) <= sphere.radius * sphere.radius;
}

bool SphereCapsule(const ColliderGeometry& sphere, const ColliderGeometry& capsule) {
    const float reach = sphere.radius + capsule.radius;
    return DistanceSquared(sphere.center, ClosestOnSegment(CoreOf(capsule), sphere.center)) <= reach * reach;
}

bool CapsuleCapsule(const ColliderGeometry& a, const ColliderGeometry& b) {
    const float reach = a.radius + b.radius;
    return SegmentDistanceSquared(CoreOf(a), CoreOf(b)) <= reach * reach;
}

// The distance from a point moving along the segment to the box is convex in the segment
// parameter, so a golden-section search finds its least value.
bool CapsuleBox(const ColliderGeometry& capsule, const ColliderGeometry& box) {
    const Segment core = CoreOf(capsule);
    const float limit = capsule.radius * capsule.radius;
    auto at = [&](float t) { return BoxDistanceSquared(box, core.start + (core.end - core.start) * t); };
    constexpr float kGolden = 0.618034f;
    float low = 0;
    float high = 1;
    float left = high - kGolden * (high - low);
    float right = low + kGolden * (high - low);
    float atLeft = at(left);
    float atRight = at(right);
    // Stops as soon as a sample is close enough, since only the yes or no matters. Otherwise 32
    // rounds shrink the interval to about 2e-7 of its length.
    for (int i = 0; i < 32 && std::min(atLeft, atRight) > limit; ++i) {
        if (atLeft < atRight) {
            // The least value lies below `right`. The old left sample becomes the new right one,
            // as 0.618 * 0.618 is about 0.382, so each round needs just one new distance.
            high = right;
            right = left;
            atRight = atLeft;
            left = high - kGolden * (high - low);
            atLeft = at(left);
        } else {
            low = left;
            left = right;
            atLeft = atRight;
            right = low + kGolden * (high - low);
            atRight = at(right);
        }
    }
    // The search samples only inside the interval and merely approaches its ends, so a least value
    // at a tip of the core is checked directly.
    return std::min({atLeft, atRight, at(0), at(1)}) <= limit;
}

// Separating-axis test of two oriented boxes (Ericson, 4.4.1): the face normals of both and the
// nine cross products of their edges.
bool BoxBox(const ColliderGeometry& a, const ColliderGeometry& b) {
    const glm::mat3 axesA = glm::mat3_cast(a.rotation);
    const glm::mat3 axesB = glm::mat3_cast(b.rotation);
    float r[3][3];
    float absR[3][3];
    // A tiny slack keeps near-parallel edges from giving a cross product of noise.
    constexpr float kSlack = 1e-6f;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Row i, column j: the component of B's axis j along A's axis i. With `t`, the offset
            // in A's frame, every projection below comes from this table.
            r[i][j] = glm::dot(axesA[i], axesB[j]);
            absR[i][j] = std::abs(r[i][j]) + kSlack;
        }
    }
    const Vector3 offset = b.center - a.center;
    const Vector3 t(glm::dot(offset, axesA[0]), glm::dot(offset, axesA[1]), glm::dot(offset, axesA[2]));
    const Vector3& ea = a.halfExtents;
    const Vector3& eb = b.halfExtents;
    for (int i = 0; i < 3; ++i) {
        const float reachB = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        // Along a face normal of A, its own reach is one half extent. Two unrotated boxes with
        // half extents of 1 and centers 2.5 apart are separate, as 2.5 > 1 + 1.
        if (std::abs(t[i]) > ea[i] + reachB) {
            return false;
        }
    }
    for (int j = 0; j < 3; ++j) {
        const float reachA = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        if (std::abs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > reachA + eb[j]) {
            return false;
        }
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            // The axis is A's edge i cross B's edge j. It is perpendicular to both edges, so their
            // extents drop out and two remain per box. It needs no normalizing, as its length
            // scales both sides of the comparison alike.
            const float reachA = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            const float reachB = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            if (std::abs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > reachA + reachB) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

bool Overlaps(const ColliderGeometry& a, const ColliderGeometry& b) {
    // Order the pair as sphere < capsule < box so each combination has one test.
    auto rank = [](ColliderShape shape) {
        return shape == ColliderShape::Sphere ? 0 : shape == ColliderShape::Capsule ? 1 : 2;
    };
    // Swapping is harmless because touching is symmetric; equal ranks keep the given order.
    const ColliderGeometry& first = rank(a.shape) <= rank(b.shape) ? a : b;
    const ColliderGeometry& second = &first == &a ? b : a;
    // The ranks form a base-3 key: capsule and box give 1 * 3 + 2 = 5, two boxes 8, the default.
    // Keys 3, 6 and 7 cannot occur, as the first rank is never the higher one.
    switch (rank(first.shape) * 3 + rank(second.shape)) {
        case 0:
            return SphereSphere(first, second);
        case 1:
            return SphereCapsule(first, second);
        case 2:
            return SphereBox(first, second);
        case 4:
            return CapsuleCapsule(first, second);
        case 5:
            return CapsuleBox(first, second);
        default:
            return BoxBox(first, second);
    }
}

}  // namespace engine
