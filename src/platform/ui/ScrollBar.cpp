/*
 * Shows a scroll position by moving the anchors of a handle rectangle within its parent. Size and
 * value are kept as fractions from 0 to 1, and each setter stores its field and then places the
 * handle again. Load only fills the fields; Awake does the first placing, once the handle can be
 * found.
 */
#include "engine_interfaces/ui/ScrollBar.h"

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/ui/LayoutRect.h"
#include "platform/ui/PartRect.h"
#include "platform/ui/WidgetJson.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// NaN becomes 0 here; clamp alone would pass it on to the handle's anchors.
float Fraction(float value) {
    return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

}  // namespace

void ScrollBar::SetSize(float size) {
    _size = Fraction(size);
    _placeHandle();
}

void ScrollBar::SetValue(float value) {
    _value = Fraction(value);
    _placeHandle();
}

void ScrollBar::SetDirection(Direction direction) {
    _direction = direction;
    _placeHandle();
}

LayoutRect* ScrollBar::HandleRect() const {
    return FindPartRect(*this, "ScrollBar", "handle", _handlePath, _handle, _handleMissingLogged);
}

void ScrollBar::Awake() {
    _placeHandle();
}

void ScrollBar::Load(const nlohmann::json& properties) {
    // Only fields here: the children, the handle among them, are built after this entry.
    const WidgetJson json(properties, "ScrollBar", *this);
    json.Read("handle", _handlePath);
    json.ReadName("direction",
                  {{"left-to-right", Direction::LeftToRight},
                   {"right-to-left", Direction::RightToLeft},
                   {"bottom-to-top", Direction::BottomToTop},
                   {"top-to-bottom", Direction::TopToBottom}},
                  _direction);
    if (json.Read("size", _size)) {
        // The JSON value was read straight into the field, past SetSize, so it is limited here.
        _size = Fraction(_size);
    }
    if (json.Read("value", _value)) {
        _value = Fraction(_value);
    }
}

void ScrollBar::_placeHandle() const {
    LayoutRect* handle = HandleRect();
    if (!handle) {
        return;
    }
    // The value moves the handle over the track it leaves free, so it never runs past the end:
    // size 0.2 and value 0.5 span 0.4 to 0.6, and value 1 spans 0.8 to 1.
    const float start = _value * (1 - _size);
    const float end = start + _size;
    switch (_direction) {
        case Direction::LeftToRight:
            handle->SetAnchors({start, 0}, {end, 1});
            break;
        case Direction::RightToLeft:
            // The reversed directions mirror the span and swap its ends, which keeps the minimum
            // below the maximum: 0.2 to 0.4 becomes 0.6 to 0.8.
            handle->SetAnchors({1 - end, 0}, {1 - start, 1});
            break;
        case Direction::BottomToTop:
            handle->SetAnchors({0, start}, {1, end});
            break;
        case Direction::TopToBottom:
            handle->SetAnchors({0, 1 - end}, {1, 1 - start});
            break;
    }
}

}  // namespace engine
