/*
 * Widens polylines into screen-space quads and gathers them by texture into one vertex array. The
 * order of calls is Begin, any number of Add, then Finish, which fills the vertices and ranges.
 * Add projects all segments of a line first, because a welded corner needs the neighbour's screen
 * direction as well. Texture groups outlive the frame to keep their capacity, and a frame number
 * tells which of them are in use.
 */
#include "platform/render/LineBatcher.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

/// Points closer to the camera plane than this (clip w) are cut off: they would divide by ~0.
constexpr float kNearestW = 1e-3f;
/// Segments shorter than this on screen have no direction to widen across.
constexpr float kShortestPixels = 1e-4f;
// A multiple of the half width, reached when the line turns by 120 degrees, since 1 / cos 60° is
// 2.
constexpr float kMitreLimit = 2;

}  // namespace

void LineBatcher::Begin(const glm::mat4& viewProjection, const Vector2& screenPixels) {
    ++_frame;
    _viewProjection = viewProjection;
    // At least one pixel each way, because _emitQuad divides by this size.
    _screenPixels = glm::max(screenPixels, Vector2(1, 1));
    for (int index : _used) {
        _groups[index].vertices.clear();
    }
    _used.clear();
    _vertices.clear();
    _ranges.clear();
    _segmentCount = 0;
}

Vector2 LineBatcher::_screen(const Vector4& clip) const {
    return (Vector2(clip) / clip.w * 0.5f + 0.5f) * _screenPixels;
}

bool LineBatcher::_project(const Vector3& from, const Vector3& to, Segment& segment) const {
    Vector4 start = _viewProjection * Vector4(from, 1);
    Vector4 end = _viewProjection * Vector4(to, 1);
    segment.cutStart = start.w < kNearestW;
    segment.cutEnd = end.w < kNearestW;
    if (segment.cutStart && segment.cutEnd) {
        return false;
    }
    if (segment.cutStart) {
        // Moves the start to where w equals kNearestW: going from w -1 to 1, the fraction is 1.001
        // / 2 = 0.5005. The divisor cannot be 0, as only one end is below the limit.
        start += (end - start) * ((kNearestW - start.w) / (end.w - start.w));
    } else if (segment.cutEnd) {
        end += (start - end) * ((kNearestW - end.w) / (start.w - end.w));
    }
    segment.start = start;
    segment.end = end;
    segment.startPx = _screen(start);
    segment.endPx = _screen(end);
    const Vector2 along = segment.endPx - segment.startPx;
    segment.length = glm::length(along);
    if (!(segment.length > kShortestPixels)) {  // also drops NaN from points at infinity
        return false;
    }
    segment.side = Vector2(-along.y, along.x) / segment.length;
    return true;
}

Vector2 LineBatcher::_cornerOffset(const Segment& segment, const Segment* neighbour, float halfWidth) {
    if (!neighbour) {
        return segment.side * halfWidth;
    }
    const Vector2 sum = segment.side + neighbour->side;
    const float sumLength = glm::length(sum);
    if (sumLength < 1e-4f) {  // the line turns straight back: no mitre exists
        return segment.side * halfWidth;
    }
    // The mitre lies halfway between the two sides, so both segments arrive at the same corner.
    // Dividing by the cosine keeps the line's width: at a right-angle turn with half width 4, the
    // offset is 4 / 0.707, about 5.66 pixels.
    const Vector2 mitre = sum / sumLength;
    const float stretch = std::min(1 / std::max(glm::dot(mitre, segment.side), 1e-4f), kMitreLimit);
    return mitre * halfWidth * stretch;
}

void LineBatcher::_emitQuad(std::vector<LineVertex>& out, const Segment& segment, const Vector2& startOffset,
                            const Vector2& endOffset, float uStart, float uEnd, const Vector4& color) const {
    // Clip space is 2w wide across the screen, hence the factor w below: 4 pixels on an 800 pixel
    // wide screen at w 5 give 4 * 2 / 800 * 5 = 0.05, and the perspective division brings that
    // back to 4 pixels.
    const Vector2 toClip = 2.0f / _screenPixels;
    auto corner = [&](const Vector4& clip, const Vector2& offsetPx, float u, float v) {
        Vector4 moved = clip;
        moved.x += offsetPx.x * toClip.x * clip.w;
        moved.y += offsetPx.y * toClip.y * clip.w;
        return LineVertex{moved, {u, v}, color};
    };
    const LineVertex startLeft = corner(segment.start, startOffset, uStart, 0);
    const LineVertex startRight = corner(segment.start, -startOffset, uStart, 1);
    const LineVertex endLeft = corner(segment.end, endOffset, uEnd, 0);
    const LineVertex endRight = corner(segment.end, -endOffset, uEnd, 1);
    out.insert(out.end(), {startLeft, startRight, endRight, startLeft, endRight, endLeft});
}

void LineBatcher::Add(const std::vector<Vector3>& points, float width, LineJoins joins, const Vector4& color,
                      int texture, float textureScale) {
    // Written as !(width > 0) so that NaN is refused too; the width is a divisor further down.
    if (points.size() < 2 || !(width > 0) || color.a <= 0) {
        return;
    }
    _segments.resize(points.size() - 1);
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        _segments[i].visible = _project(points[i], points[i + 1], _segments[i]);
    }
    // Three points such as A, B, A run there and back and are not a loop. The two ends must be
    // exactly equal.
    const bool closed = points.size() > 3 && points.front() == points.back();
    const size_t count = _segments.size();
    // The neighbour a corner is welded to: adjacent, visible, and not cut where they meet.
    auto before = [&](size_t i) -> const Segment* {
        if (joins != LineJoins::Weld || _segments[i].cutStart) {
            return nullptr;
        }
        // The value count stands for no neighbour: the first segment of an open line has none,
        // while that of a closed line takes the last segment.
        const size_t previous = i > 0 ? i - 1 : (closed ? count - 1 : count);
        return previous < count && _segments[previous].visible && !_segments[previous].cutEnd
                   ? &_segments[previous]
                   : nullptr;
    };
    auto after = [&](size_t i) -> const Segment* {
        if (joins != LineJoins::Weld || _segments[i].cutEnd) {
            return nullptr;
        }
        const size_t next = i + 1 < count ? i + 1 : (closed ? 0 : count);
        return next < count && _segments[next].visible && !_segments[next].cutStart ? &_segments[next]
                                                                                    : nullptr;
    };
    std::vector<LineVertex>& out = _group(texture).vertices;
    const float halfWidth = width / 2;
    // With width 10 and scale 1, a 50 pixel segment advances u by 5.
    const float uPerPixel = textureScale / width;
    float travelled = 0;
    for (size_t i = 0; i < count; ++i) {
        const Segment& segment = _segments[i];
        // Dropped segments add nothing to the travelled length, so the texture carries on from the
        // last visible one.
        if (!segment.visible) {
            continue;
        }
        const float uStart = travelled * uPerPixel;
        travelled += segment.length;
        _emitQuad(out, segment, _cornerOffset(segment, before(i), halfWidth),
                  _cornerOffset(segment, after(i), halfWidth), uStart, travelled * uPerPixel, color);
        ++_segmentCount;
    }
}

LineBatcher::Group& LineBatcher::_group(int texture) {
    auto found = _groupIndex.find(texture);
    if (found == _groupIndex.end()) {
        found = _groupIndex.emplace(texture, static_cast<int>(_groups.size())).first;
        _groups.emplace_back().texture = texture;
    }
    // Looked up by index because a new texture may move the vector; the returned reference holds
    // only until another group is added.
    Group& group = _groups[found->second];
    if (group.frame != _frame) {
        group.frame = _frame;
        _used.push_back(found->second);
    }
    return group;
}

void LineBatcher::Finish() {
    for (int index : _used) {
        const Group& group = _groups[index];
        if (group.vertices.empty()) {
            continue;
        }
        // The start is the vertex total before this group is appended: groups of 6 and 12 vertices
        // start at 0 and 6.
        _ranges.push_back(
            {group.texture, static_cast<int>(_vertices.size()), static_cast<int>(group.vertices.size())});
        _vertices.insert(_vertices.end(), group.vertices.begin(), group.vertices.end());
    }
}

}  // namespace engine
