#pragma once
// Feeds the gesture recogniser (engine_interfaces/Gestures.h) from SDL's input events.
//
// The left mouse button is one finger; the wheel is a pinch at the pointer (a notch up spreads,
// kWheelPinchPixels per notch); finger events of a touch screen are fingers of their own. Event
// positions, top-left origin in screen points, become screen pixels with the origin at the
// bottom-left (y flipped), the space the recogniser and the widgets use; in a window wider
// than the game (PortraitArea.h) they are counted from the game's column, and a finger that
// comes down on a bar beside it touches nothing. Finger moves that
// arrive in one poll reach the recogniser together (Gestures::TouchMoves), so two fingers
// spreading evenly stay a pinch. Losing the focus lifts every finger without a tap.

#include "engine_interfaces/Gestures.h"
#include "platform/sdl/PortraitArea.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

union SDL_Event;
struct SDL_MouseButtonEvent;
struct SDL_MouseWheelEvent;
struct SDL_TouchFingerEvent;

namespace engine {

class SdlInput {
public:
    /// [pixels] pinch of one wheel notch.
    static constexpr float kWheelPinchPixels = 40;
    /// The finger id of the left mouse button.
    static constexpr int kMouseFinger = 0;

    /// The window whose events count, and its size in screen points (kept up to date with
    /// SetWindowSize).
    SdlInput(unsigned windowId, int width, int height);
    void SetWindowSize(int width, int height);

    /// Handles one event; events of other windows and ones that are not input are ignored.
    void Handle(const SDL_Event& event);
    /// Passes on the finger moves gathered since the last flush; call it after each poll.
    void Flush();

private:
    Vector2 _fromWindow(float x, float y) const;
    Vector2 _fromTouch(float x, float y) const;
    /// Whether a screen point lies in the game's column (not on a bar beside it).
    bool _onGame(const Vector2& position) const;
    void _mouseButton(const SDL_MouseButtonEvent& button);
    void _wheel(const SDL_MouseWheelEvent& wheel);
    void _finger(const SDL_TouchFingerEvent& touch);
    /// Lifts every finger without a tap (the focus went elsewhere).
    void _cancel();
    /// Notes a finger's new place; it reaches the recogniser at the next Flush.
    void _move(int finger, const Vector2& position);

    unsigned _windowId;
    int _width;
    int _height;
    PortraitArea _area;  ///< the game's column of the window
    bool _mouseDown = false;
    std::map<std::pair<int64_t, int64_t>, int> _fingers;  ///< (touch device, finger) -> id
    int _nextFinger = kMouseFinger + 1;
    std::vector<TouchPoint> _moves;  ///< gathered since the last flush, one per finger
};

}  // namespace engine
