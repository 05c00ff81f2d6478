#include "platform/render/ui/QuadBatch.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

uint8_t ToByte(float channel) {
    const float clamped = std::isnan(channel) ? 0.0f : std::clamp(channel, 0.0f, 1.0f);
    return static_cast<uint8_t>(std::lround(clamped * 255.0f));
}

}  // namespace

void QuadBatch::Clear() {
    _vertices.clear();
    _indices.clear();
    _draws.clear();
    _polygons = 0;
}

bool QuadBatch::AddPolygon(uint32_t texture, UiShading shading, const Vector4& color,
                           std::span<const UiCorner> corners) {
    if (corners.size() < 3) {
        return false;
    }
    const auto first = static_cast<uint32_t>(_vertices.size());
    for (const UiCorner& corner : corners) {
        _vertices.push_back({corner.position.x, corner.position.y, corner.uv.x, corner.uv.y, ToByte(color.r),
                             ToByte(color.g), ToByte(color.b), ToByte(color.a), static_cast<uint8_t>(shading),
                             {0, 0, 0}});
    }
    if (_draws.empty() || _draws.back().texture != texture) {
        _draws.push_back({texture, static_cast<uint32_t>(_indices.size()), 0});
    }
    for (uint32_t i = 1; i + 1 < corners.size(); ++i) {
        _indices.insert(_indices.end(), {first, first + i, first + i + 1});
    }
    _draws.back().indexCount = static_cast<uint32_t>(_indices.size()) - _draws.back().firstIndex;
    ++_polygons;
    return true;
}

}  // namespace engine
