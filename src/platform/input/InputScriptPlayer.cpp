/*
 * Plays an input script by sending touches through the same calls that real fingers use. Each
 * update begins the inputs that are due, then moves those in progress to where they belong at the
 * current real time. Positions depend on the time passed and not on the number of frames, so a
 * slow frame skips ahead and the movement still ends on its last point.
 */
#include "platform/input/InputScriptPlayer.h"

#include "engine_interfaces/Gestures.h"
#include "engine_interfaces/Time.h"

#include <algorithm>

namespace engine {
namespace {

// [pixels] how far right of the first finger the second finger of a two-finger drag is.
constexpr float kSecondFingerOffset = 100;

// The point `fraction` (0..1) of the way along a polyline, by length.
Vector2 AlongPath(const std::vector<Vector2>& points, float fraction) {
    // For (0, 0), (100, 0), (100, 300) and a fraction of 0.5, the total is 400 and 200 remain; the
    // first segment uses up 100, and 100 of the next 300 gives (100, 100). The list must not be
    // empty.
    float total = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        total += glm::length(points[i] - points[i - 1]);
    }
    float remaining = total * std::clamp(fraction, 0.0f, 1.0f);
    for (size_t i = 1; i < points.size(); ++i) {
        const float length = glm::length(points[i] - points[i - 1]);
        // The length test skips repeated points, which would otherwise divide by zero.
        if (remaining <= length && length > 0) {
            return points[i - 1] + (points[i] - points[i - 1]) * (remaining / length);
        }
        remaining -= length;
    }
    // Reached when rounding leaves a small remainder, or when all the points coincide.
    return points.back();
}

}  // namespace

void InputScriptPlayer::Play(const InputScript& script) {
    Stop();
    _inputs = script.Inputs();
    _startTime = Time::RealTime();
}

void InputScriptPlayer::Stop() {
    _inputs.clear();
    _next = 0;
    _running.clear();
}

void InputScriptPlayer::Update() {
    const double now = Time::RealTime() - _startTime;
    // Relies on the inputs being sorted by time; several may begin in one update.
    while (_next < _inputs.size() && _inputs[_next].time <= now) {
        _begin(_inputs[_next++]);
    }
    // A handler may stop the script while fingers move; work on the list as it was.
    const std::vector<Running> running = _running;
    _running.clear();
    for (const Running& input : running) {
        // Time counts from when the input was due, not from the frame that began it: due at 1.0 s
        // and lasting 0.5 s, it is already halfway at 1.25 s.
        if (!_advance(input, now - input.input.time)) {
            _running.push_back(input);
        }
    }
}

void InputScriptPlayer::_begin(const ScriptedInput& input) {
    const int finger = _nextFinger;
    // Each input reserves two ids even if it uses one, so inputs that overlap in time never share
    // a finger.
    _nextFinger += 2;
    const Vector2& first = input.points.front();
    switch (input.kind) {
        case ScriptedInput::Kind::Tap:
            Gestures::TouchDown(finger, first);
            Gestures::TouchUp(finger, first);
            return;
        case ScriptedInput::Kind::Drag:
            Gestures::TouchDown(finger, first);
            if (input.fingers == 2) {
                Gestures::TouchDown(finger + 1, first + Vector2(kSecondFingerOffset, 0));
            }
            break;
        case ScriptedInput::Kind::Pinch:
            Gestures::TouchDown(finger, first - Vector2(input.spread * 0.5f, 0));
            Gestures::TouchDown(finger + 1, first + Vector2(input.spread * 0.5f, 0));
            break;
    }
    _running.push_back({input, finger});
}

bool InputScriptPlayer::_advance(const Running& running, double elapsed) {
    const ScriptedInput& input = running.input;
    // A duration of zero counts as finished at once, which also avoids dividing by zero.
    const float fraction = input.seconds > 0 ? static_cast<float>(elapsed / input.seconds) : 1.0f;
    const bool done = fraction >= 1;
    if (input.kind == ScriptedInput::Kind::Drag) {
        const Vector2 point = AlongPath(input.points, fraction);
        const Vector2 second = point + Vector2(kSecondFingerOffset, 0);
        if (input.fingers == 2) {
            // Both fingers go in one call; moved one after the other, they would briefly change
            // their distance and report a pinch.
            Gestures::TouchMoves({{running.finger, point}, {running.finger + 1, second}});
        } else {
            Gestures::TouchMove(running.finger, point);
        }
        if (done) {
            Gestures::TouchUp(running.finger, point);
            if (input.fingers == 2) {
                Gestures::TouchUp(running.finger + 1, second);
            }
        }
        return done;
    }
    // The spread grows evenly from its first value: 200 with scale 1.5 is 250 at half time. The
    // fraction is capped so a late frame does not overshoot.
    const float spread = input.spread * (1 + (input.scale - 1) * std::min(fraction, 1.0f));
    const Vector2 left = input.points.front() - Vector2(spread * 0.5f, 0);
    const Vector2 right = input.points.front() + Vector2(spread * 0.5f, 0);
    Gestures::TouchMoves({{running.finger, left}, {running.finger + 1, right}});
    if (done) {
        Gestures::TouchUp(running.finger, left);
        Gestures::TouchUp(running.finger + 1, right);
    }
    return done;
}

}  // namespace engine
