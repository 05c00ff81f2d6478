/*
 * Turns a renderer's shape and size into the index of a shared mesh and the scale that stretches
 * it to that size. Choose looks up triangle lists by their digest and other shapes by a packed
 * key, and builds a mesh when the lookup misses. Meshes are appended and never removed, so an
 * index handed out stays valid and the count can serve as the version.
 */
#include "platform/render/MeshLibrary.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

/// Shape, detail and proportion (ring hole or capsule height, in steps) in one number.
uint64_t KeyOf(PrimitiveShape shape, MeshDetail detail, int proportion = 0) {
    // Proportion fills the low 32 bits, detail starts at bit 32 and shape at bit 40; the unsigned
    // cast keeps a negative proportion from spilling into them.
    return (static_cast<uint64_t>(shape) << 40) | (static_cast<uint64_t>(detail) << 32) |
           static_cast<uint32_t>(proportion);
}

}  // namespace

// The flags are stored when the mesh is built; a later call with the same key ignores its own.
template <class Build>
int MeshLibrary::_mesh(uint64_t key, Build&& build, bool flat, bool round) {
    auto found = _shapes.find(key);
    if (found == _shapes.end()) {
        _meshes.push_back({build(), flat, round});
        found = _shapes.emplace(key, Count() - 1).first;
    }
    return found->second;
}

MeshChoice MeshLibrary::Choose(const MeshRenderer& renderer, MeshDetail detail) {
    if (!renderer.Vertices().empty()) {
        auto found = _triangles.find(renderer.VerticesDigest());
        if (found == _triangles.end()) {
            _meshes.push_back({MeshBuilder::Triangles(renderer.Vertices()), false, false});
            found = _triangles.emplace(renderer.VerticesDigest(), Count() - 1).first;
        }
        return {found->second, {1, 1, 1}};
    }
    const PrimitiveShape shape = renderer.Shape();
    const Vector3& size = renderer.Size();
    const Vector3 flatScale{size.x, 1, size.z};  // flat shapes have no thickness to scale
    using enum PrimitiveShape;
    switch (shape) {
        case Box:
            return {_mesh(
                        KeyOf(shape, MeshDetail::Fine), [] { return MeshBuilder::Box(); }, false, false),
                    size};
        case Plane:
            return {_mesh(
                        KeyOf(shape, MeshDetail::Fine), [] { return MeshBuilder::Plane(); }, true, false),
                    flatScale};
        case Cylinder:
            return {
                _mesh(
                    KeyOf(shape, detail), [detail] { return MeshBuilder::Cylinder(detail); }, false, true),
                size};
        case Cone:
            return {_mesh(
                        KeyOf(shape, detail), [detail] { return MeshBuilder::Cone(detail); }, false, true),
                    size};
        case Sphere:
            return {_mesh(
                        KeyOf(shape, detail), [detail] { return MeshBuilder::Sphere(detail); }, false, true),
                    size};
        case Disc:
            return {_mesh(
                        KeyOf(shape, detail), [detail] { return MeshBuilder::Disc(detail); }, true, true),
                    flatScale};
        case Ring: {
            // Rounding lets nearly equal holes share a mesh: 0.5 and 0.501 both give 128 steps and
            // are built at 0.5.
            const int steps = static_cast<int>(std::lround(renderer.Inner() * kRingSteps));
            const float inner = static_cast<float>(steps) / kRingSteps;
            return {_mesh(
                        KeyOf(shape, detail, steps),
                        [inner, detail] { return MeshBuilder::Ring(inner, detail); }, true, true),
                    flatScale};
        }
        case Capsule: {
            // Guards the division below; the default choice has mesh -1.
            if (size.x <= 0) {
                return {};
            }
            // A capsule 2 wide and 5 high gives 40 steps, is built 2.5 high and scaled by 2 in y
            // as in x, so its ends stay round. Below a ratio of 1 the steps stay at 16 and the y
            // scale flattens a sphere.
            const int steps =
                std::max(kCapsuleSteps, static_cast<int>(std::lround(size.y / size.x * kCapsuleSteps)));
            const float builtHeight = static_cast<float>(steps) / kCapsuleSteps;
            return {
                _mesh(
                    KeyOf(shape, detail, steps),
                    [builtHeight, detail] { return MeshBuilder::Capsule(builtHeight, detail); }, false, true),
                {size.x, size.y / builtHeight, size.z}};
        }
    }
    return {};
}

}  // namespace engine
