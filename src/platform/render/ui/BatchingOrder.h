#pragma once
// The order to draw the widgets' polygon groups in so that groups of one texture come
// together (one draw call) without changing what the screen shows: a group still lands over
// every earlier group it overlaps and under every later one. Groups that do not overlap may
// swap, which is what lets a texture's groups from all over the screen join.
//
// Each group gets a depth: the deepest overlapped earlier group's depth, plus one when that
// group's texture differs. Drawing by depth, then texture, then the original order keeps every
// overlapping pair in order. Overlaps are tested on bounding boxes (touching edges do not
// count), found through a grid of screen cells, so the cost grows with overlaps, not with the
// square of the group count.

#include "engine_interfaces/ui/LayoutRect.h"

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

/// A run of polygons of one widget with one texture.
struct PolygonGroup {
    uint32_t texture = 0;
    Rect bounds;  ///< [pixels] bounding box of its polygons
};

/// Indices into `groups` in the order to draw them.
std::vector<size_t> BatchingOrder(std::span<const PolygonGroup> groups);

}  // namespace engine
