/*
 * Keeps what a mesh renderer draws: a primitive shape with its size and inner fraction, a colour,
 * and optional triangles, texture and material. The optional parts live in a side block made on
 * first need, so a plain renderer does without it. The colour is kept in the renderer until a
 * material exists and in the material from then on. Load passes what it reads, apart from the
 * shape, through the setters, so their limits hold for loaded values too.
 */
#include "engine_interfaces/MeshRenderer.h"

#include "engine_interfaces/BitCast.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Templates.h"
#include "platform/presentation/ComponentProperties.h"

#include <algorithm>
#include <string>

namespace engine {
namespace {

// FNV-1a over the bytes of the coordinates: equal lists give equal digests, and a renderer can
// compare a number instead of the lists each frame.
uint64_t DigestOf(const std::vector<Vector3>& vertices) {
    // 0 stands for the empty list alone; a computed digest of 0 is turned into 1 at the end.
    if (vertices.empty()) {
        return 0;
    }
    uint64_t digest = 1469598103934665603ull;
    for (const Vector3& vertex : vertices) {
        for (float coordinate : {vertex.x, vertex.y, vertex.z}) {
            uint32_t bits = BitCast<uint32_t>(coordinate == 0 ? 0.0f : coordinate);  // -0 as 0
            // Takes the low byte first by shifting, so the digest does not depend on the machine's
            // byte order: 1.0f, 0x3f800000, feeds 00, 00, 80, 3f.
            for (int byte = 0; byte < 4; ++byte, bits >>= 8) {
                digest = (digest ^ (bits & 0xffu)) * 1099511628211ull;
            }
        }
    }
    return digest == 0 ? 1 : digest;
}

}  // namespace

MeshRenderer::MeshRenderer() = default;

MeshRenderer::Extras& MeshRenderer::_ownExtras() const {
    if (!_extras) {
        _extras = std::make_unique<Extras>();
    }
    return *_extras;
}

const std::vector<Vector3>& MeshRenderer::Vertices() const {
    // A shared empty list to refer to, so that reading does not create the extras.
    static const std::vector<Vector3> none;
    return _extras ? _extras->vertices : none;
}

const std::string& MeshRenderer::Texture() const {
    static const std::string none;
    return _extras ? _extras->texture : none;
}

void MeshRenderer::SetTexture(std::string spritePath) {
    // Clearing the texture of a renderer without extras changes nothing, so none are made for it.
    if (_extras || !spritePath.empty()) {
        _ownExtras().texture = std::move(spritePath);
    }
}

const std::shared_ptr<Material>& MeshRenderer::GetMaterial() const {
    Extras& extras = _ownExtras();
    if (!extras.material) {
        extras.material = std::make_shared<Material>("MeshRenderer");
        // The new material takes over the current colour; from here on `_color` is no longer the
        // one in use.
        extras.material->SetColor(Material::kColor, _color);
    }
    return extras.material;
}

void MeshRenderer::SetSize(const Vector3& size) {
    // Works per axis: (-1, 2, 3) becomes (0, 2, 3).
    _size = glm::max(size, Vector3(0));
}

void MeshRenderer::SetInner(float fraction) {
    _inner = std::clamp(fraction, 0.0f, 1.0f);
}

void MeshRenderer::SetVertices(std::vector<Vector3> vertices) {
    // Seven points are refused and the old triangles stay; an empty list passes and clears them.
    if (vertices.size() % 3 != 0) {
        Log::Error("MeshRenderer: \"vertices\" needs three points per triangle, not " +
                   std::to_string(vertices.size()) + " points");
        return;
    }
    if (!_extras && vertices.empty()) {
        return;
    }
    Extras& extras = _ownExtras();
    // The digest is taken before the move, which gives the list away.
    extras.verticesDigest = DigestOf(vertices);
    extras.vertices = std::move(vertices);
}

Vector4 MeshRenderer::GetColor() const {
    const Material* material = _materialOrNull();
    return material ? material->GetColor(Material::kColor) : _color;
}

void MeshRenderer::SetColor(const Vector4& color) {
    if (Material* material = _materialOrNull()) {
        material->SetColor(Material::kColor, color);
    } else {
        _color = color;
    }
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
    std::string texture;
    if (reader.Read("texture", texture)) {
        SetTexture(std::move(texture));
    }
    Vector4 color = GetColor();
    if (reader.ReadColor("color", color)) {
        SetColor(color);
    }
}

void RegisterMeshComponents() {
    ComponentRegistry::Register<MeshRenderer>("MeshRenderer");
}

}  // namespace engine
