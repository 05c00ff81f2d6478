#pragma once
// A scroll bar, used by the game as a progress bar: its handle covers the fraction `Size` of
// the bar's track, and `Value` slides the handle along what is left (0 at the start).
//
// The handle is a child rectangle named by a path from the bar's object; the bar drives the
// handle's anchors along its axis (the handle's size delta then pads it) and spans it fully
// across. For direction left-to-right, size s and value v the handle's anchors run from
// v × (1 − s) to that plus s; the other directions mirror or turn this.
//
// Template entry: { "type": "ScrollBar", "handle": "Sliding Area/Handle",
//                   "direction": "left-to-right" | "right-to-left" | "bottom-to-top" |
//                                "top-to-bottom", "size": 1, "value": 0 }
// Defaults: handle "Handle", left-to-right, size 1, value 0. A bar whose handle path names no
// rectangle logs it once and keeps its size and value without a handle to move.

#include "engine_interfaces/Component.h"
#include "engine_interfaces/Object.h"

#include <string>

namespace engine {

class LayoutRect;

class ScrollBar final : public Component {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    /// Fraction of the track the handle covers, 0..1 (values outside are clamped, NaN is 0).
    float Size() const { return _size; }
    void SetSize(float size);
    /// Position of the handle along the rest of the track, 0..1 (clamped, NaN is 0).
    float Value() const { return _value; }
    void SetValue(float value);
    Direction GetDirection() const { return _direction; }
    void SetDirection(Direction direction);

    /// The handle's rectangle, or null when the handle path names none.
    LayoutRect* HandleRect() const;

    void Awake() override;
    void Load(const nlohmann::json& properties) override;

private:
    void _placeHandle() const;

    float _size = 1;
    float _value = 0;
    Direction _direction = Direction::LeftToRight;
    std::string _handlePath = "Handle";
    mutable Handle<LayoutRect> _handle;
    mutable bool _handleMissingLogged = false;
};

}  // namespace engine
