#pragma once
// Groups the mesh instances of a frame into batches that one instanced draw each can show: all
// instances of one mesh with one texture and one handedness go together, however many units
// carry them. Pure CPU work; the GL side uploads Instances() once and draws each batch as a
// range of it.
//
// Opaque batches list their shadow casters first, so the shadow pass draws the first
// `shadowCount` instances of the same range. Transparent instances (alpha below 1) are sorted
// back to front inside their batch, and their batches far to near by their farthest instance:
// exact between instances of one mesh, approximate between meshes, and the number of draws
// stays the number of meshes in view.
//
// Steady state allocates nothing: buckets and arrays keep their capacity from frame to frame.

#include "engine_interfaces/Math.h"

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

/// One instance as the vertex shader reads it.
struct MeshInstance {
    glm::mat4 model{1.0f};       ///< local (unit mesh) → world
    Vector4 normalColumns[3]{};  ///< inverse transpose of model's 3 × 3 part, columns (w unused)
    Vector4 color{1, 1, 1, 1};   ///< RGBA 0..1
};

struct MeshBatch {
    int mesh = 0;
    int texture = 0;        ///< 0: no texture
    bool mirrored = false;  ///< the model matrices flip handedness: front faces wind the other way
    int first = 0;          ///< into Instances()
    int count = 0;
    int shadowCount = 0;  ///< the first `shadowCount` instances cast shadows (opaque only)
};

class MeshBatcher {
public:
    /// Forgets the last frame's instances (keeps the storage).
    void Clear();
    /// Adds one instance.
    ///  [in] mesh, texture  the mesh index and texture id (0: none) it is drawn with
    ///  [in] model          unit mesh → world
    ///  [in] color          RGBA 0..1; alpha below 1 makes it transparent
    ///  [in] castsShadow    ignored for transparent instances
    ///  [in] depth          [world units] distance in front of the camera (sorting)
    void Add(int mesh, int texture, const glm::mat4& model, const Vector4& color, bool castsShadow,
             float depth);
    /// Lays out Instances() and the batches of the instances added since Clear.
    void Finish();

    const std::vector<MeshInstance>& Instances() const { return _instances; }
    const std::vector<MeshBatch>& OpaqueBatches() const { return _opaque; }
    /// In drawing order (far to near).
    const std::vector<MeshBatch>& TransparentBatches() const { return _transparent; }
    int InstanceCount() const { return static_cast<int>(_instances.size()); }

private:
    struct Bucket {
        MeshBatch batch;
        bool transparent = false;
        std::vector<MeshInstance> casters;  ///< opaque: shadow casters; transparent: all
        std::vector<MeshInstance> others;
        std::vector<float> depths;  ///< transparent: depth of each of `casters`
        long long frame = -1;       ///< last frame it was used in
    };

    Bucket& _bucket(int mesh, int texture, bool mirrored, bool transparent);
    void _layOutOpaque(Bucket& bucket);
    void _layOutTransparent(Bucket& bucket);

    std::unordered_map<uint64_t, int> _bucketIndex;
    std::vector<Bucket> _buckets;
    std::vector<int> _used;  ///< buckets used this frame, in first-use order
    long long _frame = 0;
    std::vector<MeshInstance> _instances;
    std::vector<MeshBatch> _opaque;
    std::vector<MeshBatch> _transparent;
    std::vector<std::pair<float, MeshBatch>> _transparentByDepth;  ///< by farthest instance
    std::vector<int> _order;                                       ///< sorting scratch
};

}  // namespace engine
