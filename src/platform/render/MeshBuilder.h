#pragma once
// Triangle meshes of the primitive shapes, built on the CPU (no GL), at unit extents so one
// mesh serves every renderer of that shape: the instance matrix scales it to the renderer's
// size. Shapes whose proportions cannot be scaled into (a capsule's round ends, a ring's hole)
// take that proportion as a parameter.
//
// Unit shapes: centred on the origin with full extents 1 along x, y and z (flat shapes lie in
// the x-z plane at y = 0 facing +y). Triangles wind counter-clockwise seen from outside.
// Texture coordinates run 0..1 over each box face, around and along round sides, and over the
// x-z extent of flat shapes and explicit triangles.

#include "engine_interfaces/Math.h"

#include <cstdint>
#include <vector>

namespace engine {

struct MeshVertex {
    Vector3 position{0, 0, 0};
    Vector3 normal{0, 1, 0};  ///< unit length
    Vector2 uv{0, 0};
};

/// How finely round shapes are divided: Fine for what is seen large, Coarse for what covers
/// only a few pixels (where 32 sides would be wasted on vertices nobody can tell apart).
enum class MeshDetail { Fine, Coarse };

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;  ///< three per triangle
    /// [local units] the box round every vertex: its centre and half its extents.
    Vector3 boundsCentre{0, 0, 0};
    Vector3 boundsHalfExtents{0, 0, 0};
};

class MeshBuilder {
public:
    /// The divisions of round shapes at one detail.
    struct Divisions {
        int roundSegments;  ///< points round the circle of solids
        int flatSegments;   ///< points round flat circles (discs, rings: drawn large as range circles)
        int latitudeBands;  ///< bands of each half of a sphere or round capsule end
    };
    static constexpr Divisions DivisionsOf(MeshDetail detail) {
        // Multiples of 4, so the outline reaches the full extent along x and z.
        return detail == MeshDetail::Fine ? Divisions{32, 64, 6} : Divisions{12, 16, 3};
    }

    static MeshData Box();
    /// Standing along y, diameter 1 in x and z.
    static MeshData Cylinder(MeshDetail detail = MeshDetail::Fine);
    /// Base at y = -0.5, tip at +0.5.
    static MeshData Cone(MeshDetail detail = MeshDetail::Fine);
    static MeshData Sphere(MeshDetail detail = MeshDetail::Fine);
    /// Standing along y, diameter 1, total height `heightOverDiameter` (values below 1 are 1:
    /// a sphere); built at that height so that the y scale left for the instance is the
    /// renderer's height over its diameter.
    static MeshData Capsule(float heightOverDiameter, MeshDetail detail = MeshDetail::Fine);
    static MeshData Plane();
    static MeshData Disc(MeshDetail detail = MeshDetail::Fine);
    /// Outer diameter 1, inner diameter `inner` (clamped to 0..0.999).
    static MeshData Ring(float inner, MeshDetail detail = MeshDetail::Fine);
    /// Explicit triangles (every three points one triangle, counter-clockwise seen from the
    /// front), flat shaded. A trailing point or two that make no triangle are dropped.
    static MeshData Triangles(const std::vector<Vector3>& points);
};

}  // namespace engine
