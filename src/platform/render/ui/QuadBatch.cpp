/*
 * Gathers polygons as vertices and triangle indices, then reorders the indices so that consecutive
 * groups with one texture become one draw. AddPolygon appends to the open group, or opens one
 * after BeginGroup or a texture change; Finish rewrites the index array in the order BatchingOrder
 * returns. A frame runs Clear, then the groups with their polygons, then Finish once.
 */
#include "platform/render/ui/QuadBatch.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

uint8_t ToByte(float channel) {
    // std::clamp lets NaN through and rounding NaN gives no defined value, so it becomes 0. A
    // channel of 0.5 gives 127.5, which rounds to 128.
    const float clamped = std::isnan(channel) ? 0.0f : std::clamp(channel, 0.0f, 1.0f);
    return static_cast<uint8_t>(std::lround(clamped * 255.0f));
}

// Needs at least one corner, since it starts from the first; AddPolygon has already refused fewer
// than three.
Rect BoundsOf(std::span<const UiCorner> corners) {
    Rect bounds{corners.front().position, corners.front().position};
    for (const UiCorner& corner : corners) {
        bounds.min = glm::min(bounds.min, corner.position);
        bounds.max = glm::max(bounds.max, corner.position);
    }
    return bounds;
}

}  // namespace

void QuadBatch::Clear() {
    _vertices.clear();
    _indices.clear();
    _groups.clear();
    _groupIndices.clear();
    _draws.clear();
    _groupOpen = false;
    _polygons = 0;
}

void QuadBatch::_openGroup(uint32_t texture, const Rect& bounds) {
    _groups.push_back({texture, bounds});
    _groupIndices.push_back({static_cast<uint32_t>(_indices.size()), 0});
    _groupOpen = true;
}

bool QuadBatch::AddPolygon(uint32_t texture, UiShading shading, const Vector4& color,
                           std::span<const UiCorner> corners) {
    if (corners.size() < 3) {
        return false;
    }
    const Rect bounds = BoundsOf(corners);
    if (!_groupOpen || _groups.back().texture != texture) {
        _openGroup(texture, bounds);
    }
    PolygonGroup& group = _groups.back();
    group.bounds = {glm::min(group.bounds.min, bounds.min), glm::max(group.bounds.max, bounds.max)};

    const auto first = static_cast<uint32_t>(_vertices.size());
    for (const UiCorner& corner : corners) {
        _vertices.push_back({corner.position.x, corner.position.y, corner.uv.x, corner.uv.y, ToByte(color.r),
                             ToByte(color.g), ToByte(color.b), ToByte(color.a), static_cast<uint8_t>(shading),
                             {0, 0, 0}});
    }
    // Four corners with first = 8 give the triangles 8, 9, 10 and 8, 10, 11.
    for (uint32_t i = 1; i + 1 < corners.size(); ++i) {
        _indices.insert(_indices.end(), {first, first + i, first + i + 1});
    }
    _groupIndices.back().indexCount = static_cast<uint32_t>(_indices.size()) - _groupIndices.back().firstIndex;
    ++_polygons;
    return true;
}

// Only indices move: they are absolute positions in _vertices, so the vertices can stay put.
// _groupIndices still describes the old order afterwards, so its ranges no longer fit _indices.
void QuadBatch::Finish() {
    std::vector<uint32_t> ordered;
    ordered.reserve(_indices.size());
    _draws.clear();
    for (const size_t group : BatchingOrder(_groups)) {
        const GroupIndices& range = _groupIndices[group];
        // Groups with textures 5, 7, 5 taken in the order 0, 2, 1 give two draws instead of three.
        if (_draws.empty() || _draws.back().texture != _groups[group].texture) {
            _draws.push_back({_groups[group].texture, static_cast<uint32_t>(ordered.size()), 0});
        }
        ordered.insert(ordered.end(), _indices.begin() + range.firstIndex,
                       _indices.begin() + range.firstIndex + range.indexCount);
        _draws.back().indexCount += range.indexCount;
    }
    _indices = std::move(ordered);
    _groupOpen = false;
}

}  // namespace engine
