#include "platform/render/MeshLibrary.h"

#include <algorithm>
#include <cmath>

namespace engine {

MeshChoice MeshLibrary::Choose(const MeshRenderer& renderer) {
    if (!renderer.Vertices().empty()) {
        auto found = _triangles.find(renderer.VerticesDigest());
        if (found == _triangles.end()) {
            found = _triangles.emplace(renderer.VerticesDigest(), _add(MeshBuilder::Triangles(renderer.Vertices()), false))
                        .first;
        }
        return {found->second, {1, 1, 1}};
    }
    const Vector3& size = renderer.Size();
    const Vector3 flatScale{size.x, 1, size.z};  // flat shapes have no thickness to scale
    using enum PrimitiveShape;
    switch (renderer.Shape()) {
    case Box: return {_cached(_box, &MeshBuilder::Box, false), size};
    case Cylinder: return {_cached(_cylinder, &MeshBuilder::Cylinder, false), size};
    case Cone: return {_cached(_cone, &MeshBuilder::Cone, false), size};
    case Sphere: return {_cached(_sphere, &MeshBuilder::Sphere, false), size};
    case Plane: return {_cached(_plane, &MeshBuilder::Plane, true), flatScale};
    case Disc: return {_cached(_disc, &MeshBuilder::Disc, true), flatScale};
    case Ring: return {_ring(renderer.Inner()), flatScale};
    case Capsule: {
        if (size.x <= 0) {
            return {};
        }
        const int steps = std::max(kCapsuleSteps, static_cast<int>(std::lround(size.y / size.x * kCapsuleSteps)));
        const float builtHeight = static_cast<float>(steps) / kCapsuleSteps;
        return {_capsule(steps), {size.x, size.y / builtHeight, size.z}};
    }
    }
    return {};
}

int MeshLibrary::_add(MeshData data, bool flat) {
    _meshes.push_back({std::move(data), flat});
    return Count() - 1;
}

int MeshLibrary::_cached(int& slot, MeshData (*build)(), bool flat) {
    if (slot < 0) {
        slot = _add(build(), flat);
    }
    return slot;
}

int MeshLibrary::_ring(float inner) {
    const int step = static_cast<int>(std::lround(std::clamp(inner, 0.0f, 1.0f) * kRingSteps));
    int& slot = _rings[step];
    if (slot < 0) {
        slot = _add(MeshBuilder::Ring(static_cast<float>(step) / kRingSteps), true);
    }
    return slot;
}

int MeshLibrary::_capsule(int steps) {
    auto found = _capsules.find(steps);
    if (found == _capsules.end()) {
        found = _capsules.emplace(steps, _add(MeshBuilder::Capsule(static_cast<float>(steps) / kCapsuleSteps), false)).first;
    }
    return found->second;
}

}  // namespace engine
