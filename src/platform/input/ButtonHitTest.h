#pragma once
// Which shown button a screen point falls on, as the player sees the screen: canvases in
// drawing order (Canvas::Order, then the order they were found), widgets under a canvas in
// drawing order (a parent before its children, earlier siblings first); the last button drawn
// that contains the point wins.

#include "engine_interfaces/Math.h"

namespace engine {

class Button;

/// The topmost shown button (enabled, on an active object, with a LayoutRect, under a canvas)
/// whose screen rectangle contains `screen` [pixels]; null when there is none. Looks at the
/// main scene, the active scene and the objects kept across loads.
Button* FindButtonAt(const Vector2& screen);

}  // namespace engine
