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
//
// Each renderer has its own material whose "_Color" is the colour, so a tween can fade one
// crater without touching the others.

#include "engine_interfaces/ColorTarget.h"
#include "engine_interfaces/Component.h"
#include "engine_interfaces/Material.h"
#include "engine_interfaces/Math.h"

#include <memory>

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
    std::shared_ptr<Material> _material;
};

/// Registers "MeshRenderer" for templates.
void RegisterMeshComponents();

}  // namespace engine
