#pragma once
// A primitive mesh drawn at its object: the placeholder look of units, wrecks, forts and
// effects. Data only here; the window backend draws it.
//
// Template properties:
//   "primitive"  "box" | "cylinder" | "cone" | "sphere" | "capsule" | "plane" | "disc" | "ring"
//   "size"       [x, y, z] full extents in local units, centred on the object (default 1, 1, 1):
//                cylinder, cone and capsule stand along y with x and z as their diameters;
//                plane, disc and ring lie flat in x-z (y unused); a cone's tip is at +y
//   "inner"      ring only: inner diameter as a fraction of the outer, 0..1 (default 0.8)
//   "color"      "#RRGGBB" or "#RRGGBBAA" (default white)
//   "texture"    sprite resource path of an image laid over the mesh, tinted by the colour
//   "vertices"   [[x, y, z], ...] explicit triangles in local units, every three points one
//                triangle, counter-clockwise on screen when its front is seen; drawn instead of
//                the primitive (and "size" is then unused)
//
// Each renderer has its own material whose "_Color" is the colour, so a tween can fade one
// crater without touching the others.

#include "engine_interfaces/ColorTarget.h"
#include "engine_interfaces/Component.h"
#include "engine_interfaces/Material.h"
#include "engine_interfaces/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class PrimitiveShape { Box, Cylinder, Cone, Sphere, Capsule, Plane, Disc, Ring };

class MeshRenderer : public Component, public ColorTarget {
public:
    MeshRenderer();

    PrimitiveShape Shape() const { return _shape; }
    void SetShape(PrimitiveShape shape) { _shape = shape; }
    /// Full extents in local units (each >= 0).
    const Vector3& Size() const { return _size; }
    void SetSize(const Vector3& size);
    /// Ring: inner diameter over outer diameter, 0..1.
    float Inner() const { return _inner; }
    void SetInner(float fraction);

    /// Explicit triangles (see "vertices"); empty for the primitive shape.
    const std::vector<Vector3>& Vertices() const { return _vertices; }
    /// A count that is not a multiple of 3 is refused (logged) and the list stays as it was.
    void SetVertices(std::vector<Vector3> vertices);
    /// Equal for equal vertex lists (0 for none), so identical meshes can be drawn together.
    uint64_t VerticesDigest() const { return _verticesDigest; }

    /// Sprite resource path of the texture over the mesh; "" for the colour alone.
    const std::string& Texture() const { return _texture; }
    void SetTexture(std::string spritePath) { _texture = std::move(spritePath); }

    /// The renderer's own material; never null.
    const std::shared_ptr<Material>& GetMaterial() const { return _material; }
    /// The material's "_Color".
    Vector4 GetColor() const override;
    void SetColor(const Vector4& color) override;

    void Load(const nlohmann::json& properties) override;

private:
    PrimitiveShape _shape = PrimitiveShape::Box;
    Vector3 _size{1, 1, 1};
    float _inner = 0.8f;
    std::vector<Vector3> _vertices;
    uint64_t _verticesDigest = 0;
    std::string _texture;
    std::shared_ptr<Material> _material;
};

/// Registers "MeshRenderer" for templates.
void RegisterMeshComponents();

}  // namespace engine
