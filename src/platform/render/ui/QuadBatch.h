#pragma once
// Collects the screen-space polygons of one frame of widgets into one vertex and index array
// and splits them into draws, one per texture run. Each widget's polygons form a group; at
// Finish the groups are put in batching order (BatchingOrder.h): groups of one texture that
// nothing of another texture lies between are drawn together, so the frame needs few draw
// calls while every overlap still shows the later widget on top.

#include "engine_interfaces/Math.h"
#include "platform/render/ui/BatchingOrder.h"

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

/// How the fragment shader reads a polygon's texture.
enum class UiShading : uint8_t {
    Color = 0,     ///< RGBA texture × vertex colour
    Coverage = 1,  ///< one-channel texture (glyph coverage) is the alpha of the vertex colour
    Grey = 2,      ///< like Color, then turned to its luminance (the grey material)
};

/// One vertex as the GPU reads it (the layout the renderer's vertex array describes).
struct UiVertex {
    float x, y;               ///< [pixels] screen position, origin bottom-left
    float u, v;               ///< texture coordinates, (0, 0) at the texture's first texel
    uint8_t r, g, b, a;       ///< tint, 0..255
    uint8_t shading, pad[3];  ///< UiShading
};

/// A corner of a polygon before it becomes a vertex.
struct UiCorner {
    Vector2 position;  ///< [pixels]
    Vector2 uv;
};

class QuadBatch {
public:
    /// A run of triangles with one texture: indices [firstIndex, firstIndex + indexCount).
    struct Draw {
        uint32_t texture = 0;  ///< GL texture name
        uint32_t firstIndex = 0;
        uint32_t indexCount = 0;
    };

    void Clear();
    /// Starts a new group: the next widget's polygons. (A texture change starts one too.)
    void BeginGroup() { _groupOpen = false; }
    /// Adds a convex polygon of 3 or more corners (in order around it), fan-triangulated;
    /// fewer corners add nothing. Returns whether it was added.
    bool AddPolygon(uint32_t texture, UiShading shading, const Vector4& color, std::span<const UiCorner> corners);
    /// Adds a quad by its four corners in order around it.
    bool AddQuad(uint32_t texture, UiShading shading, const Vector4& color, const UiCorner (&corners)[4]) {
        return AddPolygon(texture, shading, color, std::span<const UiCorner>(corners, 4));
    }
    /// Orders the groups for drawing and makes the draws; call once after the last polygon.
    void Finish();

    const std::vector<UiVertex>& Vertices() const { return _vertices; }
    /// In drawing order after Finish.
    const std::vector<uint32_t>& Indices() const { return _indices; }
    /// Empty until Finish.
    const std::vector<Draw>& Draws() const { return _draws; }
    /// Polygons added since the last Clear.
    int PolygonCount() const { return _polygons; }

private:
    struct GroupIndices {
        uint32_t firstIndex = 0;
        uint32_t indexCount = 0;
    };

    void _openGroup(uint32_t texture, const Rect& bounds);

    std::vector<UiVertex> _vertices;
    std::vector<uint32_t> _indices;
    std::vector<PolygonGroup> _groups;
    std::vector<GroupIndices> _groupIndices;
    std::vector<Draw> _draws;
    bool _groupOpen = false;
    int _polygons = 0;
};

}  // namespace engine
