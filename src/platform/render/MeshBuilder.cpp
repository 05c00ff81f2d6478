#include "platform/render/MeshBuilder.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Appends vertices and triangles, turning each triangle so that it winds counter-clockwise on
// screen when its front is seen. Axes are x right, y up, z forward (away from a viewer), so the
// cross product of a front-facing triangle's edges points away from the viewer, against its
// normal.
class MeshWriter {
public:
    uint32_t Vertex(const Vector3& position, const Vector3& normal, const Vector2& uv) {
        _mesh.vertices.push_back({position, glm::normalize(normal), uv});
        return static_cast<uint32_t>(_mesh.vertices.size() - 1);
    }

    /// A triangle whose front faces along `facing`; degenerate ones are skipped.
    void Triangle(uint32_t a, uint32_t b, uint32_t c, const Vector3& facing) {
        const Vector3& pa = _mesh.vertices[a].position;
        const Vector3 winding = glm::cross(_mesh.vertices[b].position - pa, _mesh.vertices[c].position - pa);
        if (glm::dot(winding, winding) == 0) {
            return;
        }
        if (glm::dot(winding, facing) > 0) {
            std::swap(b, c);
        }
        _mesh.indices.insert(_mesh.indices.end(), {a, b, c});
    }

    /// Two triangles over the corners a, b, c, d in order round the quad.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d, const Vector3& facing) {
        Triangle(a, b, c, facing);
        Triangle(a, c, d, facing);
    }

    const MeshVertex& At(uint32_t index) const { return _mesh.vertices[index]; }

    MeshData Finish() {
        if (!_mesh.vertices.empty()) {
            Vector3 low = _mesh.vertices.front().position, high = low;
            for (const MeshVertex& vertex : _mesh.vertices) {
                low = glm::min(low, vertex.position);
                high = glm::max(high, vertex.position);
            }
            _mesh.boundsCentre = (low + high) * 0.5f;
            _mesh.boundsHalfExtents = (high - low) * 0.5f;
        }
        return std::move(_mesh);
    }

private:
    MeshData _mesh;
};

Vector3 Around(float angle, float radius, float y) {
    return {std::cos(angle) * radius, y, std::sin(angle) * radius};
}

float AngleOf(int step, int steps) {
    return glm::two_pi<float>() * static_cast<float>(step) / static_cast<float>(steps);
}

float Fraction(int step, int steps) {
    return static_cast<float>(step) / static_cast<float>(steps);
}

/// A flat circle of radius 0.5 at height y facing `facing` (up or down), as a fan.
void CircleCap(MeshWriter& writer, float y, const Vector3& facing, int segments) {
    const uint32_t centre = writer.Vertex({0, y, 0}, facing, {0.5f, 0.5f});
    const uint32_t first = centre + 1;
    for (int i = 0; i < segments; ++i) {
        const Vector3 point = Around(AngleOf(i, segments), 0.5f, y);
        writer.Vertex(point, facing, {point.x + 0.5f, point.z + 0.5f});
    }
    for (int i = 0; i < segments; ++i) {
        writer.Triangle(centre, first + i, first + (i + 1) % segments, facing);
    }
}

/// One circle of a solid of revolution: its radius and height, the normal of its vertices as
/// an outward and an upward part, and its texture row.
struct RevolvedRow {
    float radius;
    float y;
    float normalOut;
    float normalUp;
    float v;
};

/// The side of a solid of revolution through `rows` from bottom to top, each row with a seam
/// column for the texture wrap. Rows of radius 0 (poles, tips) give one point per column; the
/// triangles that collapse there are skipped.
void Revolve(MeshWriter& writer, const std::vector<RevolvedRow>& rows, int segments) {
    const int columns = segments + 1;
    uint32_t previous = 0;
    for (size_t row = 0; row < rows.size(); ++row) {
        const RevolvedRow& ring = rows[row];
        uint32_t first = 0;
        for (int i = 0; i < columns; ++i) {
            const float angle = AngleOf(i, segments);
            const Vector3 normal = Around(angle, ring.normalOut, ring.normalUp);
            const uint32_t index =
                writer.Vertex(Around(angle, ring.radius, ring.y), normal, {Fraction(i, segments), ring.v});
            first = i == 0 ? index : first;
        }
        if (row > 0) {
            for (int i = 0; i + 1 < columns; ++i) {
                const Vector3 facing = writer.At(previous + i).normal + writer.At(first + i + 1).normal;
                writer.Quad(previous + i, previous + i + 1, first + i + 1, first + i, facing);
            }
        }
        previous = first;
    }
}

/// The rows of a hemisphere of radius 0.5 round the centre height `centreY`, from its equator
/// to its pole (`up`) or from its pole to its equator; `vEquator` and `vPole` are its texture rows.
void AddHemisphereRows(std::vector<RevolvedRow>& rows, float centreY, bool up, float vEquator, float vPole,
                       int bands) {
    for (int band = 0; band <= bands; ++band) {
        const int step = up ? band : bands - band;  // 0 at the equator
        const float latitude = glm::half_pi<float>() * Fraction(step, bands);
        const float out = std::cos(latitude);
        const float rise = (up ? 1.0f : -1.0f) * std::sin(latitude);
        rows.push_back({0.5f * out, centreY + 0.5f * rise, out, rise,
                        vEquator + (vPole - vEquator) * Fraction(step, bands)});
    }
}

}  // namespace

MeshData MeshBuilder::Box() {
    MeshWriter writer;
    const Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis) {
        const Vector3 u = axes[(axis + 1) % 3];
        const Vector3 v = axes[(axis + 2) % 3];
        for (float side : {-1.0f, 1.0f}) {
            const Vector3 normal = axes[axis] * side;
            const Vector3 centre = normal * 0.5f;
            const uint32_t a = writer.Vertex(centre - u * 0.5f - v * 0.5f, normal, {0, 0});
            const uint32_t b = writer.Vertex(centre + u * 0.5f - v * 0.5f, normal, {1, 0});
            const uint32_t c = writer.Vertex(centre + u * 0.5f + v * 0.5f, normal, {1, 1});
            const uint32_t d = writer.Vertex(centre - u * 0.5f + v * 0.5f, normal, {0, 1});
            writer.Quad(a, b, c, d, normal);
        }
    }
    return writer.Finish();
}

MeshData MeshBuilder::Cylinder(MeshDetail detail) {
    const int segments = DivisionsOf(detail).roundSegments;
    MeshWriter writer;
    Revolve(writer, {{0.5f, -0.5f, 1, 0, 0}, {0.5f, 0.5f, 1, 0, 1}}, segments);
    CircleCap(writer, 0.5f, {0, 1, 0}, segments);
    CircleCap(writer, -0.5f, {0, -1, 0}, segments);
    return writer.Finish();
}

MeshData MeshBuilder::Cone(MeshDetail detail) {
    const int segments = DivisionsOf(detail).roundSegments;
    MeshWriter writer;
    // The side rises 1 over a radius of 0.5: its normal leans up by 0.5 per unit outward.
    Revolve(writer, {{0.5f, -0.5f, 1, 0.5f, 0}, {0, 0.5f, 1, 0.5f, 1}}, segments);
    CircleCap(writer, -0.5f, {0, -1, 0}, segments);
    return writer.Finish();
}

MeshData MeshBuilder::Sphere(MeshDetail detail) {
    return Capsule(1, detail);
}

MeshData MeshBuilder::Capsule(float heightOverDiameter, MeshDetail detail) {
    const Divisions divisions = DivisionsOf(detail);
    const float height = std::max(1.0f, heightOverDiameter);
    const float centre = (height - 1) / 2;  // of each round end
    const float vStraight = 0.5f / height;  // texture rows split by length along the axis
    std::vector<RevolvedRow> rows;
    AddHemisphereRows(rows, -centre, false, vStraight, 0, divisions.latitudeBands);
    if (centre == 0) {
        rows.pop_back();  // a sphere: the two equators are one row
    }
    AddHemisphereRows(rows, centre, true, 1 - vStraight, 1, divisions.latitudeBands);
    MeshWriter writer;
    Revolve(writer, rows, divisions.roundSegments);
    return writer.Finish();
}

MeshData MeshBuilder::Plane() {
    MeshWriter writer;
    const Vector3 up{0, 1, 0};
    const uint32_t a = writer.Vertex({-0.5f, 0, -0.5f}, up, {0, 0});
    const uint32_t b = writer.Vertex({0.5f, 0, -0.5f}, up, {1, 0});
    const uint32_t c = writer.Vertex({0.5f, 0, 0.5f}, up, {1, 1});
    const uint32_t d = writer.Vertex({-0.5f, 0, 0.5f}, up, {0, 1});
    writer.Quad(a, b, c, d, up);
    return writer.Finish();
}

MeshData MeshBuilder::Disc(MeshDetail detail) {
    MeshWriter writer;
    CircleCap(writer, 0, {0, 1, 0}, DivisionsOf(detail).flatSegments);
    return writer.Finish();
}

MeshData MeshBuilder::Ring(float inner, MeshDetail detail) {
    const int segments = DivisionsOf(detail).flatSegments;
    const float innerRadius = 0.5f * std::clamp(inner, 0.0f, 0.999f);
    const Vector3 up{0, 1, 0};
    MeshWriter writer;
    for (int i = 0; i < segments; ++i) {
        const float angle = AngleOf(i, segments);
        const Vector3 outer = Around(angle, 0.5f, 0);
        const Vector3 hole = Around(angle, innerRadius, 0);
        writer.Vertex(outer, up, {outer.x + 0.5f, outer.z + 0.5f});
        writer.Vertex(hole, up, {hole.x + 0.5f, hole.z + 0.5f});
    }
    for (int i = 0; i < segments; ++i) {
        const uint32_t outer = 2 * i, hole = 2 * i + 1;
        const uint32_t nextOuter = 2 * ((i + 1) % segments), nextHole = nextOuter + 1;
        writer.Quad(outer, nextOuter, nextHole, hole, up);
    }
    return writer.Finish();
}

MeshData MeshBuilder::Triangles(const std::vector<Vector3>& points) {
    Vector3 low(0), high(0);
    if (!points.empty()) {
        low = high = points.front();
        for (const Vector3& point : points) {
            low = glm::min(low, point);
            high = glm::max(high, point);
        }
    }
    const Vector3 span = glm::max(high - low, Vector3(1e-6f));
    MeshWriter writer;
    for (size_t i = 0; i + 2 < points.size(); i += 3) {
        const Vector3& a = points[i];
        const Vector3& b = points[i + 1];
        const Vector3& c = points[i + 2];
        const Vector3 winding = glm::cross(b - a, c - a);
        if (glm::dot(winding, winding) == 0) {
            continue;
        }
        const Vector3 front = -glm::normalize(winding);  // counter-clockwise on screen
        uint32_t corners[3];
        for (int k = 0; k < 3; ++k) {
            const Vector3& p = points[i + k];
            corners[k] = writer.Vertex(p, front, {(p.x - low.x) / span.x, (p.z - low.z) / span.z});
        }
        writer.Triangle(corners[0], corners[1], corners[2], front);
    }
    return writer.Finish();
}

}  // namespace engine
