/*
 * Turns SDL events into touches for Gestures. Handle sorts them by type, _fromWindow and
 * _fromTouch convert their positions, and _move gathers motion until Flush hands it over in one
 * call. Presses, releases and wheel turns flush first, so the recogniser gets everything in the
 * order it happened. _mouseDown and _fingers record which touches began on the game; motion or a
 * release without such a beginning is dropped.
 */
#include "platform/sdl/SdlInput.h"

#include <SDL.h>

#include <algorithm>

namespace engine {

SdlInput::SdlInput(unsigned windowId, int width, int height)
    : _windowId(windowId), _width(width), _height(height), _area(PortraitArea::Of(width, height)) {}

void SdlInput::SetWindowSize(int width, int height) {
    _width = width;
    _height = height;
    _area = PortraitArea::Of(width, height);
}

// In an 800 x 600 window the column starts at 175, so the pointer at (175, 0) becomes (0.5,
// 599.5).
Vector2 SdlInput::_fromWindow(float x, float y) const {
    // The centre of the point under the pointer, counted from the bottom row.
    return {x - static_cast<float>(_area.left) + 0.5f, static_cast<float>(_height) - (y + 0.5f)};
}

// The fractions span the whole window, bars included, so they are scaled by _width before the
// column's left edge is taken off: (0.5, 0.25) in 800 x 600 becomes (225, 450).
Vector2 SdlInput::_fromTouch(float x, float y) const {
    // Touch positions are fractions of the window, 0 at the top.
    return {x * static_cast<float>(_width) - static_cast<float>(_area.left),
            (1.0f - y) * static_cast<float>(_height)};
}

// Only x is tested, because the column takes the window's full height.
bool SdlInput::_onGame(const Vector2& position) const {
    return position.x >= 0 && position.x <= static_cast<float>(_area.width);
}

void SdlInput::_move(int finger, const Vector2& position) {
    // A later position replaces the finger's earlier one, so several motions in one poll leave a
    // single entry.
    auto same = std::find_if(_moves.begin(), _moves.end(),
                             [finger](const TouchPoint& move) { return move.finger == finger; });
    if (same != _moves.end()) {
        same->position = position;
    } else {
        _moves.push_back({finger, position});
    }
}

void SdlInput::Flush() {
    if (_moves.empty()) {
        return;
    }
    std::vector<TouchPoint> moves;
    // Emptied before the call, so a move noted while the recogniser runs waits for the next flush
    // instead of changing the list being read.
    moves.swap(_moves);
    Gestures::TouchMoves(moves);
}

void SdlInput::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            _mouseButton(event.button);
            return;
        case SDL_MOUSEMOTION:
            // Motion without a held button is no touch. SDL_TOUCH_MOUSEID marks the mouse copy of
            // a touch, which also arrives as a finger event.
            if (event.motion.windowID == _windowId && event.motion.which != SDL_TOUCH_MOUSEID && _mouseDown) {
                _move(kMouseFinger,
                      _fromWindow(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
            }
            return;
        case SDL_MOUSEWHEEL:
            _wheel(event.wheel);
            return;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            _finger(event.tfinger);
            return;
        case SDL_WINDOWEVENT:
            if (event.window.windowID == _windowId && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                _cancel();
            }
            return;
        default:
            return;
    }
}

void SdlInput::_mouseButton(const SDL_MouseButtonEvent& button) {
    if (button.windowID != _windowId || button.which == SDL_TOUCH_MOUSEID ||
        button.button != SDL_BUTTON_LEFT) {
        return;
    }
    Flush();  // moves before a press or release reach the recogniser first
    const Vector2 position = _fromWindow(static_cast<float>(button.x), static_cast<float>(button.y));
    // Only the press must lie on the game; a drag that ends over a bar still has to lift its
    // finger.
    if (button.type == SDL_MOUSEBUTTONDOWN && !_mouseDown && _onGame(position)) {
        _mouseDown = true;
        Gestures::TouchDown(kMouseFinger, position);
    } else if (button.type == SDL_MOUSEBUTTONUP && _mouseDown) {
        _mouseDown = false;
        Gestures::TouchUp(kMouseFinger, position);
    }
}

void SdlInput::_wheel(const SDL_MouseWheelEvent& wheel) {
    if (wheel.windowID != _windowId || wheel.which == SDL_TOUCH_MOUSEID || wheel.preciseY == 0) {
        return;
    }
    const Vector2 position = _fromWindow(static_cast<float>(wheel.mouseX), static_cast<float>(wheel.mouseY));
    if (!_onGame(position)) {
        return;
    }
    Flush();
    // SDL reports a flipped wheel with the sign reversed, so it is turned back: a flipped -1
    // counts as +1 and gives a pinch of 40.
    const float notches = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -wheel.preciseY : wheel.preciseY;
    Gestures::Wheel(position, notches * kWheelPinchPixels);
}

void SdlInput::_finger(const SDL_TouchFingerEvent& touch) {
    // Some touch devices belong to no window (0); they touch the only one there is.
    if (touch.windowID != 0 && touch.windowID != _windowId) {
        return;
    }
    const Vector2 position = _fromTouch(touch.x, touch.y);
    const std::pair<int64_t, int64_t> key{touch.touchId, touch.fingerId};
    if (touch.type == SDL_FINGERMOTION) {
        // A finger that came down on a bar was never entered here, so its motion is ignored even
        // when it slides onto the game.
        auto known = _fingers.find(key);
        if (known != _fingers.end()) {
            _move(known->second, position);
        }
        return;
    }
    Flush();
    if (touch.type == SDL_FINGERDOWN) {
        if (!_onGame(position)) {
            return;
        }
        // A finger already known keeps its id, and the counter only advances for a new one.
        // Counting starts above kMouseFinger, so no touch shares the mouse's id.
        auto [entry, added] = _fingers.try_emplace(key, _nextFinger);
        _nextFinger += added ? 1 : 0;
        Gestures::TouchDown(entry->second, position);
        return;
    }
    auto lifted = _fingers.find(key);
    if (lifted != _fingers.end()) {
        Gestures::TouchUp(lifted->second, position);
        _fingers.erase(lifted);
    }
}

void SdlInput::_cancel() {
    Flush();  // the moves came before the focus went
    // Forgetting the touches makes their later motions and releases count for nothing until a new
    // press.
    _mouseDown = false;
    _fingers.clear();
    Gestures::CancelTouches();
}

}  // namespace engine
