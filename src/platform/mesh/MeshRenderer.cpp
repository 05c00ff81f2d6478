#include "engine_interfaces/MeshRenderer.h"

#include "engine_interfaces/Log.h"
#include "engine_interfaces/Templates.h"
#include "platform/presentation/ComponentProperties.h"

#include <algorithm>
#include <bit>
#include <string>

namespace engine {
namespace {

// FNV-1a over the bytes of the coordinates: equal lists give equal digests, and a renderer can
// compare a number instead of the lists each frame.
uint64_t DigestOf(const std::vector<Vector3>& vertices) {
    if (vertices.empty()) {
        return 0;
    }
    uint64_t digest = 1469598103934665603ull;
    for (const Vector3& vertex : vertices) {
        for (float coordinate : {vertex.x, vertex.y, vertex.z}) {
            uint32_t bits = std::bit_cast<uint32_t>(coordinate == 0 ? 0.0f : coordinate);  // -0 as 0
            for (int byte = 0; byte < 4; ++byte, bits >>= 8) {
                digest = (digest ^ (bits & 0xffu)) * 1099511628211ull;
            }
        }
    }
    return digest == 0 ? 1 : digest;
}

}  // namespace

MeshRenderer::MeshRenderer() : _material(std::make_shared<Material>("MeshRenderer")) {
    _material->SetColor(Material::kColor, {1, 1, 1, 1});
}

void MeshRenderer::SetSize(const Vector3& size) {
    _size = glm::max(size, Vector3(0));
}

void MeshRenderer::SetInner(float fraction) {
    _inner = std::clamp(fraction, 0.0f, 1.0f);
}

void MeshRenderer::SetVertices(std::vector<Vector3> vertices) {
    if (vertices.size() % 3 != 0) {
        Log::Error("MeshRenderer: \"vertices\" needs three points per triangle, not " +
                   std::to_string(vertices.size()) + " points");
        return;
    }
    _verticesDigest = DigestOf(vertices);
    _vertices = std::move(vertices);
}

Vector4 MeshRenderer::GetColor() const {
    return _material->GetColor(Material::kColor);
}

void MeshRenderer::SetColor(const Vector4& color) {
    _material->SetColor(Material::kColor, color);
}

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
    std::vector<Vector3> vertices;
    if (reader.ReadPoints("vertices", vertices)) {
        SetVertices(std::move(vertices));
    }
    reader.Read("texture", _texture);
    Vector4 color = GetColor();
    if (reader.ReadColor("color", color)) {
        SetColor(color);
    }
}

void RegisterMeshComponents() {
    ComponentRegistry::Register<MeshRenderer>("MeshRenderer");
}

}  // namespace engine
