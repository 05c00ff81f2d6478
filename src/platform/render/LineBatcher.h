#pragma once
// Turns the drawn lines of a frame into triangles, grouped by texture so that all lines of one
// texture are one draw. Lines are a fixed number of pixels wide whatever their distance, so the
// quads are widened on screen: each point is taken to clip space, the segment's side offset is
// worked out in pixels and added back in clip space (depth and perspective stay the point's).
// Segments crossing the near plane are cut at it; segments wholly behind it are dropped.
//
// Joins: None gives every segment its own quad (gaps or overlaps at corners); Weld meets
// neighbouring segments on their mitre (a line that ends where it starts, a circle, is welded
// there too), with mitres longer than twice the half width cut short so sharp turns do not spike.
// Texture coordinates: u runs along the line, one unit per `width × 1 / textureScale` pixels
// (square tiles at scale 1); v runs 0..1 across.
//
// Pure CPU work; steady state allocates nothing.

#include "engine_interfaces/LineRenderer.h"
#include "engine_interfaces/Math.h"

#include <glm/mat4x4.hpp>

#include <unordered_map>
#include <vector>

namespace engine {

/// One line vertex as the vertex shader reads it.
struct LineVertex {
    Vector4 clip{0, 0, 0, 1};  ///< clip-space position
    Vector2 uv{0, 0};
    Vector4 color{1, 1, 1, 1};
};

/// A range of Vertices() drawn with one texture.
struct LineRange {
    int texture = 0;
    int first = 0;
    int count = 0;
};

class LineBatcher {
public:
    /// Forgets the last frame and sets the projection of this one.
    ///  [in] viewProjection  world → clip
    ///  [in] screenPixels    [pixels (width, height)] the screen the widths are measured on
    void Begin(const glm::mat4& viewProjection, const Vector2& screenPixels);
    /// Adds a polyline.
    ///  [in] points   [world (x, y, z)] in drawing order
    ///  [in] width    [pixels] > 0
    ///  [in] color    RGBA 0..1
    ///  [in] texture  texture id, 0 for none
    void Add(const std::vector<Vector3>& points, float width, LineJoins joins, const Vector4& color,
             int texture, float textureScale);
    /// Lays out Vertices() and Ranges().
    void Finish();

    /// Triangles, three vertices each.
    const std::vector<LineVertex>& Vertices() const { return _vertices; }
    const std::vector<LineRange>& Ranges() const { return _ranges; }
    int SegmentCount() const { return _segmentCount; }

private:
    struct Segment {
        Vector4 start, end;      ///< clip space, cut at the near plane
        Vector2 startPx, endPx;  ///< on screen
        Vector2 side;            ///< unit, left of the direction on screen
        float length = 0;        ///< [pixels]
        bool cutStart = false, cutEnd = false;
        bool visible = false;
    };
    struct Group {
        int texture = 0;
        std::vector<LineVertex> vertices;
        long long frame = -1;
    };

    bool _project(const Vector3& from, const Vector3& to, Segment& segment) const;
    Vector2 _screen(const Vector4& clip) const;
    /// Offset of a segment's corner [pixels]: its side, or the mitre with a neighbour.
    static Vector2 _cornerOffset(const Segment& segment, const Segment* neighbour, float halfWidth);
    void _emitQuad(std::vector<LineVertex>& out, const Segment& segment, const Vector2& startOffset,
                   const Vector2& endOffset, float uStart, float uEnd, const Vector4& color) const;
    Group& _group(int texture);

    glm::mat4 _viewProjection{1.0f};
    Vector2 _screenPixels{1, 1};
    std::vector<Segment> _segments;
    std::unordered_map<int, int> _groupIndex;
    std::vector<Group> _groups;
    std::vector<int> _used;
    long long _frame = 0;
    std::vector<LineVertex> _vertices;
    std::vector<LineRange> _ranges;
    int _segmentCount = 0;
};

}  // namespace engine
