#pragma once
// The meshes a scene draws, one per distinct shape: every box shares one unit box, every ring
// of one hole size one ring, every identical triangle list one mesh. Built on first use
// (MeshBuilder, no GL) and kept for the renderer's life; the GL side uploads them again when
// Version() changes.

#include "engine_interfaces/MeshRenderer.h"
#include "platform/render/MeshBuilder.h"

#include <unordered_map>
#include <vector>

namespace engine {

/// Which mesh draws a renderer, and the scale that takes that unit mesh to the renderer's size.
struct MeshChoice {
    int mesh = -1;                 ///< index into MeshLibrary, -1: nothing to draw (zero size)
    Vector3 scale{1, 1, 1};        ///< local scale applied before the object's transform
};

class MeshLibrary {
public:
    /// Steps in which ring holes and capsule proportions are told apart.
    static constexpr int kRingSteps = 256;
    static constexpr int kCapsuleSteps = 16;

    /// The mesh of `renderer` (made now if it is new) and its scale.
    MeshChoice Choose(const MeshRenderer& renderer);

    int Count() const { return static_cast<int>(_meshes.size()); }
    const MeshData& Mesh(int index) const { return _meshes[index].data; }
    /// Flat meshes (plane, disc, ring) are seen from both sides and cast no shadow.
    bool IsFlat(int index) const { return _meshes[index].flat; }
    /// Grows each time a mesh is added.
    int Version() const { return Count(); }

private:
    struct Entry {
        MeshData data;
        bool flat = false;
    };

    int _add(MeshData data, bool flat);
    int _cached(int& slot, MeshData (*build)(), bool flat);
    int _ring(float inner);
    int _capsule(int steps);

    std::vector<Entry> _meshes;
    int _box = -1, _cylinder = -1, _cone = -1, _sphere = -1, _plane = -1, _disc = -1;
    std::vector<int> _rings = std::vector<int>(kRingSteps + 1, -1);
    std::unordered_map<int, int> _capsules;         ///< height steps → mesh
    std::unordered_map<uint64_t, int> _triangles;   ///< vertices digest → mesh
};

}  // namespace engine
