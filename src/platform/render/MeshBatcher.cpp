/*
 * Collects a frame's meshes into buckets that share mesh, texture, mirroring and transparency,
 * then lays their instances out in one array with a batch for each bucket. Clear starts a frame,
 * Add fills the buckets and Finish writes the batches. Buckets outlive the frame to keep their
 * capacity, and a frame number shows which are in use. Opaque batches follow the order of first
 * use, transparent ones their depth.
 */
#include "platform/render/MeshBatcher.h"

#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace engine {
namespace {

// Normals take the inverse transpose so that they stay perpendicular to stretched surfaces: a
// scale of (2, 1, 1) multiplies their x by 0.5. The result is not unit length.
MeshInstance InstanceOf(const glm::mat4& model, const Vector4& color) {
    const glm::mat3 linear(model);
    const float determinant = glm::determinant(linear);
    // A flattened matrix has no inverse; its own columns then light it well enough.
    const glm::mat3 normals = std::abs(determinant) > 1e-12f ? glm::transpose(glm::inverse(linear)) : linear;
    MeshInstance instance;
    instance.model = model;
    for (int column = 0; column < 3; ++column) {
        instance.normalColumns[column] = Vector4(normals[column], 0);
    }
    instance.color = color;
    return instance;
}

}  // namespace

void MeshBatcher::Clear() {
    ++_frame;
    for (int index : _used) {
        Bucket& bucket = _buckets[index];
        bucket.casters.clear();
        bucket.others.clear();
        bucket.depths.clear();
    }
    _used.clear();
    _instances.clear();
    _opaque.clear();
    _transparent.clear();
}

void MeshBatcher::Add(int mesh, int texture, const glm::mat4& model, const Vector4& color, bool castsShadow,
                      float depth) {
    // A negative determinant reverses the triangles' winding, so these instances get their own
    // batch: scale (-1, 1, 1) gives -1, but (-1, -1, 1) gives 1.
    const bool mirrored = glm::determinant(glm::mat3(model)) < 0;
    const bool transparent = color.a < 1;
    Bucket& bucket = _bucket(mesh, texture, mirrored, transparent);
    if (transparent) {
        // Transparent instances ignore castsShadow and all go in this list, with depths running
        // parallel to it.
        bucket.casters.push_back(InstanceOf(model, color));
        bucket.depths.push_back(depth);
    } else {
        (castsShadow ? bucket.casters : bucket.others).push_back(InstanceOf(model, color));
    }
}

MeshBatcher::Bucket& MeshBatcher::_bucket(int mesh, int texture, bool mirrored, bool transparent) {
    // Mesh 1 with texture 3, mirrored and opaque, gives (1 << 32) | 12 | 2. Texture ids must stay
    // below 2^30 to keep out of the mesh bits.
    const uint64_t key = (static_cast<uint64_t>(mesh) << 32) | (static_cast<uint64_t>(texture) << 2) |
                         (mirrored ? 2u : 0u) | (transparent ? 1u : 0u);
    auto found = _bucketIndex.find(key);
    if (found == _bucketIndex.end()) {
        found = _bucketIndex.emplace(key, static_cast<int>(_buckets.size())).first;
        Bucket& added = _buckets.emplace_back();
        added.batch.mesh = mesh;
        added.batch.texture = texture;
        added.batch.mirrored = mirrored;
        added.transparent = transparent;
    }
    Bucket& bucket = _buckets[found->second];
    if (bucket.frame != _frame) {
        bucket.frame = _frame;
        _used.push_back(found->second);
    }
    return bucket;
}

void MeshBatcher::Finish() {
    _transparentByDepth.clear();
    for (int index : _used) {
        Bucket& bucket = _buckets[index];
        if (bucket.transparent) {
            _layOutTransparent(bucket);
        } else {
            _layOutOpaque(bucket);
        }
    }
    // Far batches first.
    std::sort(_transparentByDepth.begin(), _transparentByDepth.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [depth, batch] : _transparentByDepth) {
        _transparent.push_back(batch);
    }
}

void MeshBatcher::_layOutOpaque(Bucket& bucket) {
    MeshBatch batch = bucket.batch;
    batch.first = InstanceCount();
    // Casters are laid out first, so they are the first shadowCount instances of the batch: 3
    // casters and 2 others give a count of 5 and a shadowCount of 3.
    batch.shadowCount = static_cast<int>(bucket.casters.size());
    batch.count = batch.shadowCount + static_cast<int>(bucket.others.size());
    _instances.insert(_instances.end(), bucket.casters.begin(), bucket.casters.end());
    _instances.insert(_instances.end(), bucket.others.begin(), bucket.others.end());
    _opaque.push_back(batch);
}

void MeshBatcher::_layOutTransparent(Bucket& bucket) {
    MeshBatch batch = bucket.batch;
    batch.first = InstanceCount();
    batch.count = static_cast<int>(bucket.casters.size());
    batch.shadowCount = 0;
    _order.resize(bucket.casters.size());
    std::iota(_order.begin(), _order.end(), 0);
    // Sorting indices keeps each depth tied to its instance: depths 2, 9, 5 give the order 1, 2,
    // 0.
    std::sort(_order.begin(), _order.end(),
              [&bucket](int a, int b) { return bucket.depths[a] > bucket.depths[b]; });
    for (int index : _order) {
        _instances.push_back(bucket.casters[index]);
    }
    // The batch is placed by its farthest instance. One exists, because a bucket enters _used only
    // when Add is about to fill it.
    _transparentByDepth.emplace_back(bucket.depths[_order.front()], batch);
}

}  // namespace engine
