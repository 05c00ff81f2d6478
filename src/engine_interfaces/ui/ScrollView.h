#pragma once
// A horizontal scroll view: a window onto a strip (its content) wider than itself. A finger
// that comes down inside the view's rectangle and slides moves the content's local x with it;
// the input layer routes such drags here before anything else sees them (Gestures.h), so they
// neither press the button under the finger nor reach the battlefield.
//
// The content is a child rectangle named by a path from the view's object. Its start is its
// left edge on the view's left edge; the view keeps the content between that start and the
// place where its right edge meets the view's right edge, so no gap opens at either end. A
// content no wider than the view stays at its start. The content's scale is taken as 1.
//
// Nothing is clipped when drawn; but buttons of the content that lie outside the view's
// rectangle cannot be pressed there (a touch outside the view is not the strip's).
//
// Template entry: { "type": "ScrollView", "content": "Content" }   (default "Content")
// A path that names no rectangle is logged once; the view then scrolls nothing.

#include "engine_interfaces/Component.h"
#include "engine_interfaces/Object.h"

#include <string>

namespace engine {

class LayoutRect;

class ScrollView final : public Component {
public:
    /// The content's rectangle, or null when the content path names none.
    LayoutRect* ContentRect() const;

    /// [reference units] how far the content can slide left of its start; 0 when it fits.
    float ScrollRange() const;
    /// [reference units] how far the content now lies left of its start, 0..ScrollRange()
    /// once the view has placed it (a content moved by hand may lie outside until then).
    float Offset() const;
    /// Places the content `offset` reference units left of its start, clamped to
    /// 0..ScrollRange(); NaN is 0.
    void SetOffset(float offset);
    /// A finger moved `deltaX` screen pixels (right is positive): the content follows it,
    /// within the limits.
    void ScrollBy(float deltaX);

    void Load(const nlohmann::json& properties) override;

private:
    /// [reference units] the content's local x at its start, in the view's space.
    float _startX(const LayoutRect& view, const LayoutRect& content) const;

    std::string _contentPath = "Content";
    mutable Handle<LayoutRect> _content;
    mutable bool _contentMissingLogged = false;
};

}  // namespace engine
