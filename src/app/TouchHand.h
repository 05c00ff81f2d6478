#pragma once
// The autoplayer's finger: it taps buttons and points of the battlefield, drags, slides the
// camera when a point it wants to touch is off screen or under the HUD, and slides the troop
// strip when a button it wants lies outside it, all through the same
// gesture calls a touch screen makes. It only touches what a person could see: a button whose
// centre is on screen and not covered by another, a world point in the open part of the view.

#include "engine_interfaces/Math.h"

namespace engine {
class Button;
}
class TroopEntity;

class TouchHand {
public:
    /// What an attempt to touch a world point did.
    enum class Reach {
        Touched,  ///< the point was open and the gesture was made
        Slid,     ///< the point was hidden; the camera slid toward it (try again later)
        Out,      ///< the point cannot be reached (camera at its limit, or nothing there)
    };

    /// True when `button` is shown and a tap on its centre would press it.
    static bool CanTap(const engine::Button* button);
    /// Taps the centre of `button`; false (nothing done) when CanTap refuses.
    static bool TapButton(const engine::Button* button);
    /// Slides the scroll view that holds `button` (a drag along it, as a person does) so that
    /// the button comes toward the middle of what the view shows. Slid when the strip moved,
    /// Out when `button` lies in no shown view or the strip is already at its limit.
    static Reach SlideStripTo(const engine::Button* button);

    /// Taps the ground at `world` [world units].
    static Reach TapGround(const engine::Vector3& world);
    /// Taps `unit` where it stands, so that the tap picks its selection box.
    static Reach TapUnit(const TroopEntity& unit);
    /// Drags the defence building being placed from where it stands to `world`.
    static Reach DragPlacedBuilding(const engine::Vector3& from, const engine::Vector3& world);

private:
    /// [pixels] where `world` shows, when that is in the open part of the screen (inside the
    /// screen, off the HUD, on no button); false otherwise.
    static bool _openPoint(const engine::Vector3& world, engine::Vector2& screen);
    /// Slides the camera so that `world` comes toward the middle of the view; Out when the
    /// camera did not move.
    static Reach _slideToward(const engine::Vector3& world);
    /// [pixels] moves `end` back along the line from the open point `start` to the last open
    /// point before it; false when there is none.
    static bool _towardOpenEdge(const engine::Vector2& start, engine::Vector2& end);
    /// [pixels] a point of the open screen near the middle where a finger may start a slide
    /// without touching the building being placed.
    static bool _slideStart(engine::Vector2& start);
};
