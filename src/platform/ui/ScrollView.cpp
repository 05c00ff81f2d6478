/*
 * Scrolls a content rectangle sideways inside the view's own rectangle. The offset is not stored:
 * Offset derives it from the content's Transform and SetOffset writes it back there, so a move
 * made elsewhere is seen too. ScrollBy turns a finger's movement in pixels into such an offset.
 * Without a view or content rectangle, reads give 0 and writes do nothing.
 */
#include "engine_interfaces/ui/ScrollView.h"

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/ui/LayoutRect.h"
#include "platform/ui/PartRect.h"
#include "platform/ui/WidgetJson.h"

#include <algorithm>
#include <cmath>

namespace engine {

LayoutRect* ScrollView::ContentRect() const {
    return FindPartRect(*this, "ScrollView", "content", _contentPath, _content, _contentMissingLogged);
}

// The content's local x at which both left edges meet, whatever the pivots: a view from -100 to
// 100 and a content from -250 to 250 around its pivot give 150.
float ScrollView::_startX(const LayoutRect& view, const LayoutRect& content) const {
    return view.LocalRect().min.x - content.LocalRect().min.x;
}

float ScrollView::ScrollRange() const {
    const LayoutRect* view = Owner().GetComponent<LayoutRect>();
    const LayoutRect* content = ContentRect();
    if (!view || !content) {
        return 0;
    }
    // Content narrower than the view gives 0, which also keeps the bounds in SetOffset in order.
    return std::max(0.0f, content->Size().x - view->Size().x);
}

float ScrollView::Offset() const {
    const LayoutRect* view = Owner().GetComponent<LayoutRect>();
    const LayoutRect* content = ContentRect();
    if (!view || !content) {
        return 0;
    }
    return _startX(*view, *content) - content->Owner().GetTransform().LocalPosition().x;
}

void ScrollView::SetOffset(float offset) {
    const LayoutRect* view = Owner().GetComponent<LayoutRect>();
    const LayoutRect* content = ContentRect();
    if (!view || !content) {
        return;
    }
    const float clamped = std::isnan(offset) ? 0.0f : std::clamp(offset, 0.0f, ScrollRange());
    Transform& transform = content->Owner().GetTransform();
    Vector3 local = transform.LocalPosition();
    // A larger offset moves the content left: from a start of 150, an offset of 50 puts it at 100.
    local.x = _startX(*view, *content) - clamped;
    // LayoutRect takes a Transform moved by hand as the new anchored position at its next sync, so
    // the scroll is not undone.
    transform.SetLocalPosition(local);
}

void ScrollView::ScrollBy(float deltaX) {
    const LayoutRect* view = Owner().GetComponent<LayoutRect>();
    if (!view || !std::isfinite(deltaX)) {
        return;
    }
    const float width = view->Size().x;
    // The ratio of layout width to screen width undoes the canvas scale: a view 200 wide shown on
    // 400 pixels turns a drag of 40 pixels into 20 units.
    const float pixels = view->ScreenRect().Size().x;
    if (width <= 0 || pixels <= 0) {
        return;  // a view of no size shows nothing to scroll
    }
    // The content follows the finger: a move to the right brings its start back into view.
    SetOffset(Offset() - deltaX * width / pixels);
}

void ScrollView::Load(const nlohmann::json& properties) {
    const WidgetJson json(properties, "ScrollView", *this);
    json.Read("content", _contentPath);
}

}  // namespace engine
