#pragma once
// Keeping a widget over a point of the 3D world (bars over units, the placement prompt).
//
// The camera that projects world points is not part of the widget layer: callers pass its
// projection as a function. It must return, for a world point, its screen position in pixels
// (x right, y up, origin at the bottom-left of the screen, as in LayoutRect.h) and in z the
// distance in front of the camera in world units (negative behind it).

#include "engine_interfaces/Math.h"

#include <functional>

namespace engine {

class LayoutRect;

/// World point → (screen x [pixels], screen y [pixels], depth [world units]).
using WorldToScreenFunction = std::function<Vector3(const Vector3& world)>;

/// Moves the pivot of `rect` to the screen projection of `world`, shifted by `screenOffset`
/// pixels (e.g. (0, 50): 50 pixels higher), with depth 0.
/// Returns false and leaves `rect` where it was when the point is behind the camera (the caller
/// may hide the widget) or when `worldToScreen` is empty.
bool PlaceAtWorldPoint(LayoutRect& rect, const Vector3& world, const WorldToScreenFunction& worldToScreen,
                       const Vector2& screenOffset = {0, 0});

}  // namespace engine
