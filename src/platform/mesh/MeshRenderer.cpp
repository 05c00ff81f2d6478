#include "engine_interfaces/MeshRenderer.h"

#include "engine_interfaces/Templates.h"
#include "platform/presentation/ComponentProperties.h"

#include <algorithm>

namespace engine {

MeshRenderer::MeshRenderer() : _material(std::make_shared<Material>("MeshRenderer")) {
    _material->SetColor(Material::kColor, {1, 1, 1, 1});
}

void MeshRenderer::SetSize(const Vector3& size) { _size = glm::max(size, Vector3(0)); }

void MeshRenderer::SetInner(float fraction) { _inner = std::clamp(fraction, 0.0f, 1.0f); }

Vector4 MeshRenderer::GetColor() const { return _material->GetColor(Material::kColor); }

void MeshRenderer::SetColor(const Vector4& color) { _material->SetColor(Material::kColor, color); }

void MeshRenderer::Load(const nlohmann::json& properties) {
    const ComponentProperties reader(properties, "MeshRenderer", *this);
    using enum PrimitiveShape;
    reader.ReadName("primitive",
                    {{"box", Box},
                     {"cylinder", Cylinder},
                     {"cone", Cone},
                     {"sphere", Sphere},
                     {"capsule", Capsule},
                     {"plane", Plane},
                     {"disc", Disc},
                     {"ring", Ring}},
                    _shape);
    Vector3 size = _size;
    if (reader.Read("size", size)) {
        SetSize(size);
    }
    float inner = _inner;
    if (reader.Read("inner", inner)) {
        SetInner(inner);
    }
    Vector4 color = GetColor();
    if (reader.ReadColor("color", color)) {
        SetColor(color);
    }
}

void RegisterMeshComponents() { ComponentRegistry::Register<MeshRenderer>("MeshRenderer"); }

}  // namespace engine
