#include "platform/sdl/SdlInput.h"

#include <SDL.h>

#include <algorithm>

namespace engine {

SdlInput::SdlInput(unsigned windowId, int width, int height) : _windowId(windowId), _width(width), _height(height) {}

void SdlInput::SetWindowSize(int width, int height) {
    _width = width;
    _height = height;
}

Vector2 SdlInput::_fromWindow(float x, float y) const {
    // The centre of the point under the pointer, counted from the bottom row.
    return {x + 0.5f, static_cast<float>(_height) - (y + 0.5f)};
}

Vector2 SdlInput::_fromTouch(float x, float y) const {
    // Touch positions are fractions of the window, 0 at the top.
    return {x * static_cast<float>(_width), (1.0f - y) * static_cast<float>(_height)};
}

int SdlInput::_fingerId(int64_t touch, int64_t finger) {
    auto [entry, added] = _fingers.try_emplace({touch, finger}, _nextFinger);
    if (added) {
        ++_nextFinger;
    }
    return entry->second;
}

void SdlInput::_move(int finger, const Vector2& position) {
    auto same = std::find_if(_moves.begin(), _moves.end(), [finger](const TouchPoint& move) { return move.finger == finger; });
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
    moves.swap(_moves);
    Gestures::TouchMoves(moves);
}

void SdlInput::Handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const SDL_MouseButtonEvent& button = event.button;
        if (button.windowID != _windowId || button.which == SDL_TOUCH_MOUSEID || button.button != SDL_BUTTON_LEFT) {
            return;
        }
        Flush();  // moves before a press or release reach the recogniser first
        const Vector2 position = _fromWindow(static_cast<float>(button.x), static_cast<float>(button.y));
        if (event.type == SDL_MOUSEBUTTONDOWN && !_mouseDown) {
            _mouseDown = true;
            Gestures::TouchDown(kMouseFinger, position);
        } else if (event.type == SDL_MOUSEBUTTONUP && _mouseDown) {
            _mouseDown = false;
            Gestures::TouchUp(kMouseFinger, position);
        }
        return;
    }
    case SDL_MOUSEMOTION:
        if (event.motion.windowID == _windowId && event.motion.which != SDL_TOUCH_MOUSEID && _mouseDown) {
            _move(kMouseFinger, _fromWindow(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
        }
        return;
    case SDL_MOUSEWHEEL: {
        const SDL_MouseWheelEvent& wheel = event.wheel;
        if (wheel.windowID != _windowId || wheel.which == SDL_TOUCH_MOUSEID || wheel.preciseY == 0) {
            return;
        }
        Flush();
        const float notches = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -wheel.preciseY : wheel.preciseY;
        Gestures::Wheel(_fromWindow(static_cast<float>(wheel.mouseX), static_cast<float>(wheel.mouseY)),
                        notches * kWheelPinchPixels);
        return;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP: {
        const SDL_TouchFingerEvent& touch = event.tfinger;
        if (touch.windowID != 0 && touch.windowID != _windowId) {
            return;
        }
        Flush();
        const int finger = _fingerId(touch.touchId, touch.fingerId);
        if (event.type == SDL_FINGERDOWN) {
            Gestures::TouchDown(finger, _fromTouch(touch.x, touch.y));
        } else {
            Gestures::TouchUp(finger, _fromTouch(touch.x, touch.y));
            _fingers.erase({touch.touchId, touch.fingerId});
        }
        return;
    }
    case SDL_FINGERMOTION: {
        const SDL_TouchFingerEvent& touch = event.tfinger;
        auto known = _fingers.find({touch.touchId, touch.fingerId});
        if ((touch.windowID == 0 || touch.windowID == _windowId) && known != _fingers.end()) {
            _move(known->second, _fromTouch(touch.x, touch.y));
        }
        return;
    }
    case SDL_WINDOWEVENT:
        if (event.window.windowID == _windowId && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            Flush();  // the moves came before the focus went
            _mouseDown = false;
            _fingers.clear();
            Gestures::CancelTouches();
        }
        return;
    default:
        return;
    }
}

}  // namespace engine
