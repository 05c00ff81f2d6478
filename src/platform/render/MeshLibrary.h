#pragma once
// The meshes a scene draws, one per distinct shape: every box shares one unit box, every ring
// of one hole size one ring, every identical triangle list one mesh. Round shapes come in a
// fine and a coarse version (MeshDetail). Built on first use (MeshBuilder, no GL) and kept for
// the renderer's life; the GL side uploads them again when Version() changes.

#include "engine_interfaces/MeshRenderer.h"
#include "platform/render/MeshBuilder.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {

/// Which mesh draws a renderer, and the scale that takes that unit mesh to the renderer's size.
struct MeshChoice {
    int mesh = -1;           ///< index into MeshLibrary, -1: nothing to draw (zero size)
    Vector3 scale{1, 1, 1};  ///< local scale applied before the object's transform
};

class MeshLibrary {
public:
    /// Steps in which ring holes and capsule proportions are told apart.
    static constexpr int kRingSteps = 256;
    static constexpr int kCapsuleSteps = 16;

    /// The mesh of `renderer` at `detail` (made now if it is new) and its scale. Shapes that
    /// are not round (boxes, planes, triangle lists) have one version for both details.
    MeshChoice Choose(const MeshRenderer& renderer, MeshDetail detail = MeshDetail::Fine);

    int Count() const { return static_cast<int>(_meshes.size()); }
    const MeshData& Mesh(int index) const { return _meshes[index].data; }
    /// Flat meshes (plane, disc, ring) are seen from both sides and cast no shadow.
    bool IsFlat(int index) const { return _meshes[index].flat; }
    /// Round meshes have a coarse version worth choosing when they are seen small.
    bool IsRound(int index) const { return _meshes[index].round; }
    /// Grows each time a mesh is added.
    int Version() const { return Count(); }

private:
    struct Entry {
        MeshData data;
        bool flat = false;
        bool round = false;
    };

    /// The mesh stored under `key`, built by `build()` the first time.
    template <class Build>
    int _mesh(uint64_t key, Build&& build, bool flat, bool round);

    std::vector<Entry> _meshes;
    std::unordered_map<uint64_t, int> _shapes;     ///< shape, detail and proportion → mesh
    std::unordered_map<uint64_t, int> _triangles;  ///< vertices digest → mesh
};

}  // namespace engine
