#pragma once
// The part of an image that a fill shows, as convex polygons in the unit square of the image
// ((0, 0) its bottom-left corner, (1, 1) its top-right one). The renderer maps them onto the
// image's rectangle and sprite, so the picture is cut, never squeezed.
//
// Bars cut the square at `amount` from their origin edge. Radial fills sweep an angle of
// `amount` × 90, 180 or 360 degrees about their centre, measured in the square (so a quarter
// of a radial360 fill is one quadrant whatever the image's aspect):
//   radial90   centre at the origin corner; clockwise it starts along the corner's vertical
//              edge (bottom-left: straight up) and ends along its horizontal one.
//   radial180  centre at the origin edge's midpoint; clockwise it starts along that edge to
//              the left as seen from the centre looking inward (bottom: the left half first).
//   radial360  centre at the middle; it starts towards the origin edge (top: twelve o'clock).
// Counter-clockwise fills mirror this.

#include "engine_interfaces/Math.h"
#include "engine_interfaces/ui/Image.h"

#include <vector>

namespace engine {

using FillPolygon = std::vector<Vector2>;

/// The polygons that show `amount` (0..1, clamped) of a filled image; none for 0, the whole
/// square for 1. Each polygon has at least three corners, counter-clockwise.
std::vector<FillPolygon> FillPolygons(FillMethod method, FillOrigin origin, bool clockwise, float amount);

}  // namespace engine
