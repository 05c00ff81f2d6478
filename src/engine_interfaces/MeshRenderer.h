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
// crater without touching the others. The material is made on the first GetMaterial(); until
// then the renderer keeps the colour itself (most renderers, the parts of every unit among
// them, never need one). Explicit vertices and a texture, which few renderers have, are kept
// apart for the same reason: a unit carries a dozen renderers.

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
    const std::vector<Vector3>& Vertices() const;
    /// A count that is not a multiple of 3 is refused (logged) and the list stays as it was.
    void SetVertices(std::vector<Vector3> vertices);
    /// Equal for equal vertex lists (0 for none), so identical meshes can be drawn together.
    uint64_t VerticesDigest() const { return _extras ? _extras->verticesDigest : 0; }

    /// Sprite resource path of the texture over the mesh; "" for the colour alone.
    const std::string& Texture() const;
    void SetTexture(std::string spritePath);

    /// The renderer's own material (made now if it had none); never null.
    const std::shared_ptr<Material>& GetMaterial() const;
    /// The material's "_Color" (the renderer's colour while it has no material).
    Vector4 GetColor() const override;
    void SetColor(const Vector4& color) override;

    void Load(const nlohmann::json& properties) override;

private:
    /// What few renderers carry: a material of their own, explicit triangles, a texture.
    struct Extras {
        std::shared_ptr<Material> material;  ///< null until asked for
        std::vector<Vector3> vertices;
        uint64_t verticesDigest = 0;
        std::string texture;
    };
    Extras& _ownExtras() const;
    Material* _materialOrNull() const { return _extras ? _extras->material.get() : nullptr; }

    PrimitiveShape _shape = PrimitiveShape::Box;
    float _inner = 0.8f;
    Vector3 _size{1, 1, 1};
    Vector4 _color{1, 1, 1, 1};               ///< the colour while there is no material
    mutable std::unique_ptr<Extras> _extras;  ///< null while there is none of them
};

/// Registers "MeshRenderer" for templates.
void RegisterMeshComponents();

}  // namespace engine
