/*
 * Reads box, sphere and capsule colliders from scene JSON and turns them into geometry for the
 * navigation bake. FromJson checks the values and fills a BakeCollider in local space; the world
 * matrix comes in only with the later calls. AppendSurface adds the collider's surface as
 * outward-facing triangles to shared vertex and index lists, while Outline reduces it to a
 * footprint seen from above with a bottom and a top height. Spheres and capsules share one path:
 * _round turns both into a world-space spine with a radius, a sphere being a capsule whose spine
 * has no length.
 */
#include "platform/navigation/BakeCollider.h"

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr int kRoundSegments = 16;  // around the axis
constexpr int kRoundRings = 8;      // pole to pole, an even number so there is an equator ring
constexpr float kPi = 3.14159265358979f;

bool ReadNumber(const nlohmann::json& component, const char* key, float& out, float minimum, std::string& error) {
    // A missing key is no error: `out` keeps the default the caller put there.
    if (!component.contains(key)) {
        return true;
    }
    const auto& value = component[key];
    // The type test comes first because get throws on a value that isn't a number. The finite test
    // catches numbers too large for a float, such as 1e39, which become infinite.
    if (!value.is_number() || value.get<float>() < minimum || !std::isfinite(value.get<float>())) {
        error = std::string("\"") + key + "\" must be a number of at least " + std::to_string(static_cast<int>(minimum));
        return false;
    }
    out = value.get<float>();
    return true;
}

bool ReadVector(const nlohmann::json& component, const char* key, Vector3& out, bool nonNegative, std::string& error) {
    if (!component.contains(key)) {
        return true;
    }
    const auto& value = component[key];
    bool ok = value.is_array() && value.size() == 3;
    for (size_t i = 0; ok && i < 3; ++i) {
        // `ok` ends the loop at the first bad element, and `out` is written only after all three
        // have passed, so a failure never leaves it half changed.
        ok = value[i].is_number() && std::isfinite(value[i].get<float>()) && (!nonNegative || value[i].get<float>() >= 0);
    }
    if (!ok) {
        error = std::string("\"") + key + "\" must be an array of 3 numbers" + (nonNegative ? ", none negative" : "");
        return false;
    }
    out = {value[0].get<float>(), value[1].get<float>(), value[2].get<float>()};
    return true;
}

Vector3 TransformPoint(const glm::mat4& world, const Vector3& local) { return Vector3(world * glm::vec4(local, 1.0f)); }

// Appends one triangle, turned so that it faces away from `interior` (any point inside the
// convex shape), whatever mirroring the node's scale carries. Degenerate triangles are dropped.
void AppendTriangle(std::vector<float>& vertices, std::vector<int>& triangles, const Vector3& a, const Vector3& b,
                    const Vector3& c, const Vector3& interior) {
    const Vector3 normal = glm::cross(b - a, c - a);
    // The squared length of the normal is four times the squared area, so this drops triangles of
    // less than about 5e-7 square units.
    if (glm::dot(normal, normal) < 1e-12f) {
        return;
    }
    // The normal points inward when it runs against the direction from the interior to the
    // triangle's centre; swapping b and c then reverses the winding.
    const bool inward = glm::dot(normal, (a + b + c) / 3.0f - interior) < 0;
    // The lists may already hold other colliders, so indices go on from the vertices present: 18
    // floats are 6 vertices, and this triangle becomes 6, 7, 8. Vertices aren't shared between
    // triangles.
    const int base = static_cast<int>(vertices.size() / 3);
    for (const Vector3& v : {a, inward ? c : b, inward ? b : c}) {
        vertices.insert(vertices.end(), {v.x, v.y, v.z});
    }
    triangles.insert(triangles.end(), {base, base + 1, base + 2});
}

// Convex hull of the points seen from above (x, z), Andrew's monotone chain.
std::vector<Vector3> HullFromAbove(std::vector<Vector3> points) {
    // Needs at least one point. Sorting by x, then z, lets one sweep forward build one side of the
    // hull and one sweep back the other. The corners of a unit square come out as (0, 0), (1, 0),
    // (1, 1), (0, 1).
    std::sort(points.begin(), points.end(),
              [](const Vector3& a, const Vector3& b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
    // Above zero when o, a, b turn from x towards z. The loops below drop the middle point at zero
    // too, so points on a straight edge and duplicates don't become corners: (0, 0), (1, 0), (2,
    // 0) gives 0.
    auto turn = [](const Vector3& o, const Vector3& a, const Vector3& b) {
        return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x);
    };
    std::vector<Vector3> hull(points.size() * 2);
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], points[i]) <= 0) {
            --k;
        }
        hull[k++] = points[i];
    }
    // The last sorted point already ends the first side, so the way back starts one before it.
    // `lower` keeps this sweep from removing points of the finished side.
    for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && turn(hull[k - 2], hull[k - 1], points[i]) <= 0) {
            --k;
        }
        hull[k++] = points[i];
    }
    // The way back ends on the starting point, which is already first in the list, so the repeat
    // is cut off.
    hull.resize(k > 1 ? k - 1 : k);
    return hull;
}

}  // namespace

bool BakeCollider::IsColliderType(const std::string& typeName) {
    return typeName == "BoxCollider" || typeName == "SphereCollider" || typeName == "CapsuleCollider";
}

std::optional<BakeCollider> BakeCollider::FromJson(const nlohmann::json& component, std::string& error) {
    BakeCollider shape;
    const std::string type = component.value("type", std::string());
    // Any type other than the first two is taken as a capsule, so callers should ask
    // IsColliderType first.
    shape.kind = type == "BoxCollider" ? Kind::Box : type == "SphereCollider" ? Kind::Sphere : Kind::Capsule;
    if (component.contains("isTrigger")) {
        if (!component["isTrigger"].is_boolean()) {
            error = "\"isTrigger\" must be true or false";
            return std::nullopt;
        }
        shape.isTrigger = component["isTrigger"].get<bool>();
    }
    if (!ReadVector(component, "center", shape.center, false, error)) {
        return std::nullopt;
    }
    // Just the keys of the shape at hand are read; a "radius" on a box is ignored.
    switch (shape.kind) {
        case Kind::Box:
            if (!ReadVector(component, "size", shape.size, true, error)) {
                return std::nullopt;
            }
            break;
        case Kind::Sphere:
            if (!ReadNumber(component, "radius", shape.radius, 0, error)) {
                return std::nullopt;
            }
            break;
        case Kind::Capsule: {
            float direction = 1;
            if (!ReadNumber(component, "radius", shape.radius, 0, error) ||
                !ReadNumber(component, "height", shape.height, 0, error) ||
                !ReadNumber(component, "direction", direction, 0, error)) {
                return std::nullopt;
            }
            // Compared while still a float, so 1.5 is refused instead of being cut to 1 by the
            // cast below.
            if (direction != 0 && direction != 1 && direction != 2) {
                error = "\"direction\" must be 0 (x), 1 (y) or 2 (z)";
                return std::nullopt;
            }
            shape.direction = static_cast<int>(direction);
            break;
        }
    }
    return shape;
}

BakeCollider::Round BakeCollider::_round(const glm::mat4& world) const {
    // The lengths of the matrix columns are the scales along the local axes; being lengths, they
    // lose the sign of a mirroring.
    const Vector3 scale(glm::length(Vector3(world[0])), glm::length(Vector3(world[1])), glm::length(Vector3(world[2])));
    Round round;
    round.center = TransformPoint(world, center);
    if (kind == Kind::Sphere) {
        round.axis = {0, 1, 0};
        // A round shape stays round under uneven scale by taking the largest: radius 0.5 with
        // scale (1, 2, 3) gives 1.5.
        round.radius = radius * std::max({scale.x, scale.y, scale.z});
        round.halfSpine = 0;
        return round;
    }
    Vector3 localAxis(0, 0, 0);
    localAxis[direction] = 1;
    const Vector3 worldAxis = Vector3(world * glm::vec4(localAxis, 0.0f));
    // A scale of zero along the axis leaves no direction to normalise, so up stands in for it.
    round.axis = glm::length(worldAxis) > 1e-9f ? glm::normalize(worldAxis) : Vector3(0, 1, 0);
    float other = 0;
    for (int i = 0; i < 3; ++i) {
        if (i != direction) {
            other = std::max(other, scale[i]);
        }
    }
    round.radius = radius * other;
    // The height includes both round ends, so the spine is what remains between their centres.
    // Unscaled, height 2 and radius 0.5 give a half spine of 0.5; a height below twice the radius
    // gives 0, a sphere.
    round.halfSpine = std::max(0.0f, height * scale[direction] * 0.5f - round.radius);
    return round;
}

void BakeCollider::AppendSurface(const glm::mat4& world, std::vector<float>& vertices,
                                  std::vector<int>& triangles) const {
    if (kind != Kind::Box) {
        _appendRoundSurface(world, vertices, triangles);
        return;
    }
    Vector3 corners[8];
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of the corner number choose the side in x, y and z, so corner 5 is +x,
        // -y, +z. The face table below relies on this numbering.
        const Vector3 sign((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
        corners[i] = TransformPoint(world, center + sign * size);
    }
    const Vector3 interior = TransformPoint(world, center);
    // Each face as four corner indices around it.
    static constexpr int kFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                         {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    // The corners of a face need only go round its edge, in either direction, since AppendTriangle
    // settles the winding.
    for (const auto& face : kFaces) {
        AppendTriangle(vertices, triangles, corners[face[0]], corners[face[1]], corners[face[2]], interior);
        AppendTriangle(vertices, triangles, corners[face[0]], corners[face[2]], corners[face[3]], interior);
    }
}

void BakeCollider::_appendRoundSurface(const glm::mat4& world, std::vector<float>& vertices,
                                        std::vector<int>& triangles) const {
    const Round round = _round(world);
    // The helper vector must be well away from the axis, or the cross product for `u` would
    // vanish; an upright capsule uses x.
    const Vector3 side = std::abs(round.axis.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
    const Vector3 u = glm::normalize(glm::cross(round.axis, side));
    const Vector3 v = glm::cross(round.axis, u);
    // Rings from the top pole to the bottom one; the equator twice, once per end sphere, so a
    // capsule gets its straight middle.
    std::vector<std::vector<Vector3>> rings;
    // With 8 steps and the equator doubled this makes 10 rings. The order from pole to pole
    // matters, as neighbouring rings are joined below.
    for (int i = 0; i <= kRoundRings; ++i) {
        const float theta = kPi * static_cast<float>(i) / kRoundRings;
        const int copies = i * 2 == kRoundRings ? 2 : 1;
        for (int copy = 0; copy < copies; ++copy) {
            const bool upper = i * 2 < kRoundRings || (i * 2 == kRoundRings && copy == 0);
            const Vector3 end = round.center + round.axis * (upper ? round.halfSpine : -round.halfSpine);
            std::vector<Vector3> ring;
            for (int j = 0; j < kRoundSegments; ++j) {
                const float phi = 2 * kPi * static_cast<float>(j) / kRoundSegments;
                const Vector3 direction =
                    round.axis * std::cos(theta) + (u * std::cos(phi) + v * std::sin(phi)) * std::sin(theta);
                ring.push_back(end + direction * round.radius);
            }
            rings.push_back(std::move(ring));
        }
    }
    // Each pair of neighbouring rings is joined by quads of two triangles. At the poles a ring
    // shrinks to a point, and on a sphere the two equators coincide; the triangles without area
    // that result are dropped by AppendTriangle.
    for (size_t r = 0; r + 1 < rings.size(); ++r) {
        for (int j = 0; j < kRoundSegments; ++j) {
            // The last segment joins back to the first, 15 to 0, which closes the ring.
            const int next = (j + 1) % kRoundSegments;
            AppendTriangle(vertices, triangles, rings[r][j], rings[r + 1][j], rings[r + 1][next], round.center);
            AppendTriangle(vertices, triangles, rings[r][j], rings[r + 1][next], rings[r][next], round.center);
        }
    }
}

std::vector<Vector3> BakeCollider::_outlinePoints(const glm::mat4& world) const {
    std::vector<Vector3> points;
    if (kind == Kind::Box) {
        // All eight corners go in, since under rotation any of them may lie on the outline; the
        // hull drops those that don't.
        for (int i = 0; i < 8; ++i) {
            const Vector3 sign((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
            points.push_back(TransformPoint(world, center + sign * size));
        }
        return points;
    }
    const Round round = _round(world);
    // The outline of a round shape is the hull of the circles around its end spheres; the
    // polygon is drawn around each circle, not inside it, so nothing of the collider is missed.
    const float outer = round.radius / std::cos(kPi / kRoundSegments);
    // Seen from above a sphere is a circle however the capsule is tilted, so the circles lie flat
    // in x and z. With 16 sides the polygon's corners stand about 2% outside the radius.
    for (float end : {round.halfSpine, -round.halfSpine}) {
        const Vector3 endCenter = round.center + round.axis * end;
        for (int j = 0; j < kRoundSegments; ++j) {
            const float phi = 2 * kPi * static_cast<float>(j) / kRoundSegments;
            // The ring is placed at the bottom of the end sphere and the next point at its top, so
            // that the height range Outline takes from these points covers the whole sphere.
            points.push_back(endCenter + Vector3(std::cos(phi) * outer, -round.radius, std::sin(phi) * outer));
            points.push_back(endCenter + Vector3(0, round.radius, 0));
        }
    }
    return points;
}

// The result is an upright prism, so a tilted collider takes up more than its own volume: it
// reaches from the lowest to the highest point over the entire footprint.
CarveVolume BakeCollider::Outline(const glm::mat4& world) const {
    const std::vector<Vector3> points = _outlinePoints(world);
    CarveVolume volume;
    // _outlinePoints gives at least the eight corners of a box, so there is a first point to start
    // the range from.
    volume.bottom = points.front().y;
    volume.top = points.front().y;
    for (const Vector3& p : points) {
        volume.bottom = std::min(volume.bottom, p.y);
        volume.top = std::max(volume.top, p.y);
    }
    for (const Vector3& corner : HullFromAbove(points)) {
        // Heights are kept in bottom and top alone, so y is written as 0. A unit cube at the
        // origin gives four corners, 12 floats, between -0.5 and 0.5.
        volume.outline.insert(volume.outline.end(), {corner.x, 0.0f, corner.z});
    }
    return volume;
}

}  // namespace engine
