#pragma once
// Which shown button a screen point falls on, as the player sees the screen: canvases in
// drawing order (Canvas::Order, then the order they were found), widgets under a canvas in
// drawing order (a parent before its children, earlier siblings first); the last button drawn
// that contains the point wins. A scroll view (ScrollView.h) is a widget of its own: drawn over
// what came before it, it takes touches inside its rectangle, and the buttons of its content
// can be hit only inside that rectangle. A touch blocker (TouchBlocker.h) likewise takes the
// touches inside its rectangle from everything drawn before it, for nobody.

#include "engine_interfaces/Math.h"

namespace engine {

class Button;
class ScrollView;

/// What a touch at a screen point belongs to.
struct TouchTarget {
    Button* button = nullptr;    ///< the topmost shown button there, or null
    ScrollView* view = nullptr;  ///< the scroll view the touch falls in (the button's, if any), or null
    bool blocked = false;        ///< a touch blocker swallows it (button and view are null then)

    /// True when the touch belongs to the widgets and not to the gestures.
    bool Taken() const { return button || view || blocked; }
};

/// The button and the scroll view under `screen` [pixels], as below.
TouchTarget FindTouchTargetAt(const Vector2& screen);

/// The topmost shown button (enabled, on an active object, with a LayoutRect, under a canvas)
/// whose screen rectangle contains `screen` [pixels]; null when there is none. Looks at the
/// main scene, the active scene and the objects kept across loads.
Button* FindButtonAt(const Vector2& screen);

}  // namespace engine
