/*
 * Turns raw touches and wheel input into gestures and passes them to registered handlers, while
 * fingers that land on widgets go to buttons and scroll views instead. Take() is the entry for
 * input, and gestures leave through _dispatch(). A finger joins either _widgetFingers or _fingers
 * when it goes down and stays there until it lifts or is cancelled. _phase follows the second
 * list: one finger drags, swipes or taps, two pinch and move by their centre, and other
 * combinations are blocked until those fingers are gone. Handlers may call back in, so state is
 * mostly settled before a dispatch and checked again after it.
 */
#include "platform/input/GestureRecognizer.h"

#include "engine_interfaces/Camera.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Physics.h"
#include "engine_interfaces/Time.h"
#include "engine_interfaces/ui/Button.h"
#include "engine_interfaces/ui/ScrollView.h"
#include "platform/input/ButtonHitTest.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>

namespace engine {
namespace {

// Measures the straight distance between the two points, not the path travelled; a distance
// exactly equal to the threshold has not strayed yet.
bool Strayed(const Vector2& from, const Vector2& to) {
    return glm::length(to - from) > Gestures::MoveThreshold();
}

}  // namespace

// --- handlers -------------------------------------------------------------------------------

int GestureRecognizer::Add(GestureEvent event, Gestures::Handler handler, const Object* owner) {
    auto entry = std::make_shared<Entry>();
    entry->token = _nextToken++;
    entry->event = event;
    entry->handler = std::move(handler);
    entry->owner = Handle<Object>(owner);
    // Kept apart from the handle so that an entry that never had an owner can be told from one
    // whose owner is gone: the first keeps firing, the second is dropped.
    entry->hasOwner = owner != nullptr;
    _entries.push_back(entry);
    return entry->token;
}

void GestureRecognizer::Remove(int token) {
    // The mark reaches entries that a running _dispatch() still holds in its snapshot; erasing
    // from the list alone would not stop them from being called.
    for (auto& entry : _entries) {
        if (entry->token == token) {
            entry->removed = true;
        }
    }
    std::erase_if(_entries, [token](const auto& entry) { return entry->token == token; });
}

int GestureRecognizer::HandlerCount(GestureEvent event) const {
    return static_cast<int>(std::count_if(_entries.begin(), _entries.end(), [event](const auto& entry) {
        // Entries of dead owners stay in the list until the next dispatch, so they are left out of
        // the count here.
        return entry->event == event && (!entry->hasOwner || entry->owner.Get());
    }));
}

void GestureRecognizer::_dispatch(const Gesture& gesture) {
    std::erase_if(_entries, [](const auto& entry) { return entry->hasOwner && !entry->owner.Get(); });
    // A snapshot: handlers added now wait for the next event; the entries keep the handlers
    // alive while they run, even if one removes itself.
    std::vector<std::shared_ptr<Entry>> snapshot;
    for (const auto& entry : _entries) {
        if (entry->event == gesture.event) {
            snapshot.push_back(entry);
        }
    }
    for (const auto& entry : snapshot) {
        // Checked again for each entry, because a handler called earlier in this loop may have
        // removed this one or destroyed its owner.
        if (!entry->removed && (!entry->hasOwner || entry->owner.Get())) {
            entry->handler(gesture);
        }
    }
}

// --- picking --------------------------------------------------------------------------------

GameObject* GestureRecognizer::Pick(const Vector2& screen, Vector3* point) const {
    // A miss, a missing camera or a non-finite position leaves the point at infinity, so it never
    // holds a stale value.
    if (point) {
        *point = InfinityVector();
    }
    const Camera* camera = Camera::Main();
    if (!camera || !std::isfinite(screen.x) || !std::isfinite(screen.y)) {
        return nullptr;
    }
    const Ray ray = camera->ScreenPointToRay(screen);
    const float reach = camera->FarClipPlane() - camera->NearClipPlane();
    std::vector<LayerMask> masks;
    // One ray per layer, in the order of the list: the first layer with a hit wins, even when an
    // object of a later layer is nearer. Without a list, a single ray tests the default layers
    // together.
    if (_pickableLayers) {
        for (int layer : *_pickableLayers) {
            masks.push_back(Layers::MaskOfLayers({layer}));
        }
    } else {
        masks.push_back(Physics::kDefaultRaycastLayers);
    }
    for (LayerMask mask : masks) {
        RaycastHit hit;
        if (Physics::Raycast(ray.origin, ray.direction, reach, mask, hit)) {
            if (point) {
                *point = hit.point;
            }
            return hit.Object();
        }
    }
    return nullptr;
}

// --- touches --------------------------------------------------------------------------------

void GestureRecognizer::Take(const RawInput& input) {
    const std::vector<TouchPoint>& touches = input.touches;
    // These kinds read touches.front() below, so a list that is empty or has several entries must
    // be turned away first. The watcher does not see a refused input.
    const bool oneFinger = input.kind == RawInput::Kind::TouchDown || input.kind == RawInput::Kind::TouchUp ||
                           input.kind == RawInput::Kind::Wheel;
    if (oneFinger && touches.size() != 1) {
        Log::Error("Gestures: an input of one finger came with " + std::to_string(touches.size()) +
                   "; it is refused");
        return;
    }
    if (_watcher) {
        _watcher(input, _inFrame);
    }
    switch (input.kind) {
        case RawInput::Kind::TouchDown:
            _touchDown(touches.front().finger, touches.front().position);
            break;
        case RawInput::Kind::TouchMoves:
            _touchMoves(touches);
            break;
        case RawInput::Kind::TouchUp:
            _touchUp(touches.front().finger, touches.front().position);
            break;
        case RawInput::Kind::CancelTouches:
            _cancelTouches();
            break;
        case RawInput::Kind::Wheel:
            _wheel(touches.front().position, input.deltaPinch);
            break;
    }
}

void GestureRecognizer::FeedInNextFrame(std::vector<RawInput> inputs) {
    _nextFrameInputs.insert(_nextFrameInputs.end(), std::make_move_iterator(inputs.begin()),
                            std::make_move_iterator(inputs.end()));
}

GestureRecognizer::Finger* GestureRecognizer::_find(std::vector<Finger>& fingers, int id) {
    auto found =
        std::find_if(fingers.begin(), fingers.end(), [id](const Finger& finger) { return finger.id == id; });
    return found == fingers.end() ? nullptr : &*found;
}

void GestureRecognizer::_touchDown(int finger, const Vector2& screen) {
    // A second down for a finger already held is ignored, so an id is never in the lists twice.
    if (_find(_fingers, finger) || _find(_widgetFingers, finger)) {
        return;
    }
    Finger touch{finger, screen, screen, Time::RealTime(), {}, {}, false};
    const TouchTarget target = FindTouchTargetAt(screen);
    if (target.Taken()) {
        touch.button = target.button;
        touch.view = target.view;
        // A finger over a touch blocker is stored too, with no button and no view, so that its
        // later moves and lift are swallowed and do not reach the gestures.
        _widgetFingers.push_back(touch);
        return;
    }
    _fingers.push_back(touch);
    if (_fingers.size() == 1 && _phase == Phase::Idle) {
        _startOneFinger(touch);
    } else if (_fingers.size() == 2 && _phase == Phase::OneFinger) {
        // A drag or swipe under way gets its end event before the two-finger gesture starts with a
        // fresh start point and pick. A first finger that had not strayed ends silently, without a
        // tap.
        _endMotion();
        if (_fingers.size() == 2) {  // unless a handler of the end lifted them
            _startTwoFingers();
        }
    } else if (_phase == Phase::TwoFingers) {
        // A third finger ends the two-finger gesture. The phase changes before the end events go
        // out, so a handler that cancels the touches does not make them go out twice.
        _phase = Phase::Blocked;
        _leaveTwoFingers();
    } else {
        _phase = Phase::Blocked;
    }
}

void GestureRecognizer::_touchMoves(const std::vector<TouchPoint>& moves) {
    bool moved = false;
    for (const TouchPoint& move : moves) {
        if (Finger* touch = _find(_widgetFingers, move.finger)) {
            _moveWidgetFinger(*touch, move.position);
        } else if (Finger* touch = _find(_fingers, move.finger); touch && touch->position != move.position) {
            // All positions are stored before any gesture is worked out, so two fingers moved in
            // one input give one step from their final places. Blocked fingers are tracked as well
            // but send nothing.
            touch->position = move.position;
            moved = true;
        }
    }
    if (!moved) {
        return;
    }
    if (_phase == Phase::OneFinger) {
        _follow(_fingers.front().position);
    } else if (_phase == Phase::TwoFingers) {
        _moveTwoFingers();
    }
}

void GestureRecognizer::_touchUp(int finger, const Vector2& screen) {
    for (size_t i = 0; i < _widgetFingers.size(); ++i) {
        if (_widgetFingers[i].id == finger) {
            _liftWidgetFinger(i, screen);
            return;
        }
    }
    for (size_t i = 0; i < _fingers.size(); ++i) {
        if (_fingers[i].id == finger) {
            _liftGestureFinger(i, screen);
            return;
        }
    }
}

void GestureRecognizer::_cancelTouches() {
    // The lists and the phase are cleared before the end events, so their handlers already find
    // the recognizer idle. The events can still be built, since they use _last, _start and _picked
    // and not the fingers.
    const Phase phase = _phase;
    _fingers.clear();
    _widgetFingers.clear();
    _phase = Phase::Idle;
    if (phase == Phase::OneFinger) {
        _endMotion();
    } else if (phase == Phase::TwoFingers) {
        _leaveTwoFingers();
    }
}

void GestureRecognizer::_wheel(const Vector2& screen, float deltaPinch) {
    if (FindTouchTargetAt(screen).Taken()) {
        return;
    }
    Gesture gesture;
    gesture.event = GestureEvent::Pinch;
    gesture.position = screen;
    gesture.startPosition = screen;
    gesture.deltaPinch = deltaPinch;
    // A wheel step poses as a complete two-finger pinch, closed at once by TwoFingerTouchUp, so
    // handlers need no separate wheel case. It leaves _phase and the stored start and pick of a
    // touch gesture alone.
    gesture.touchCount = 2;
    gesture.pickedObject = Pick(screen, &gesture.pickedPoint);
    _dispatch(gesture);
    gesture.event = GestureEvent::TwoFingerTouchUp;
    gesture.deltaPinch = 0;
    _dispatch(gesture);
}

void GestureRecognizer::_moveWidgetFinger(Finger& touch, const Vector2& screen) {
    const Vector2 previous = touch.position;
    touch.position = screen;
    ScrollView* view = touch.view.Get();
    if (!view) {
        return;
    }
    if (!touch.scrolling) {
        if (!Strayed(touch.down, screen)) {
            return;
        }
        // The first step carries the whole way from the down position, as a drag does.
        touch.scrolling = true;
        // With a down at x = 100 and a first move past the threshold to 130, the view scrolls by
        // 30; a next move to 135 scrolls it by 5.
        view->ScrollBy(screen.x - touch.down.x);
        return;
    }
    view->ScrollBy(screen.x - previous.x);
}

void GestureRecognizer::_liftWidgetFinger(size_t index, const Vector2& screen) {
    _moveWidgetFinger(_widgetFingers[index], screen);
    // Copied and erased before the click, so that a click handler finds this finger already gone.
    const Finger touch = _widgetFingers[index];
    _widgetFingers.erase(_widgetFingers.begin() + static_cast<std::ptrdiff_t>(index));
    Button* button = touch.button.Get();
    const bool tap = !touch.scrolling && Time::RealTime() - touch.downTime <= Gestures::kMaxTapSeconds &&
                     !Strayed(touch.down, screen);
    // The lift must be on the button pressed, still topmost there. Once the view has scrolled,
    // coming back to the down point is no tap; without a view only the lift position counts.
    if (button && tap && FindButtonAt(screen) == button) {
        button->Click();
    }
}

void GestureRecognizer::_liftGestureFinger(size_t index, const Vector2& screen) {
    const int id = _fingers[index].id;
    // The lift position is played as a last move first, so the final stretch is reported before
    // the end event, and a lift far from the start becomes a drag or swipe instead of a tap.
    _touchMoves({{id, screen}});
    // A handler of that last move may have lifted every finger (CancelTouches).
    auto found = std::find_if(_fingers.begin(), _fingers.end(),
                              [id](const Finger& finger) { return finger.id == id; });
    if (found == _fingers.end()) {
        return;
    }
    const Finger touch = *found;
    _fingers.erase(found);
    if (_phase == Phase::OneFinger) {
        _phase = Phase::Idle;
        if (_motion != Motion::None) {
            _endMotion();
        } else if (Time::RealTime() - touch.downTime <= Gestures::kMaxTapSeconds) {
            _dispatch(_gesture(GestureEvent::SimpleTap, touch.down, {0, 0}));
        }
    } else if (_phase == Phase::TwoFingers) {
        // The finger left behind starts nothing new: the phase stays blocked until _fingers is
        // empty, so lifting two fingers one after the other gives no stray drag or tap.
        _phase = Phase::Blocked;
        _leaveTwoFingers();
    }
    if (_fingers.empty()) {
        _phase = Phase::Idle;
    }
}

// --- one finger -----------------------------------------------------------------------------

void GestureRecognizer::_startOneFinger(const Finger& finger) {
    _phase = Phase::OneFinger;
    _touchCount = 1;
    _motion = Motion::None;
    _start = finger.down;
    _last = finger.down;
    // Picked once at the start and kept: this decides between drag and swipe, and later events
    // carry the same object even when the finger has left it.
    _picked = Pick(finger.down, &_pickedPoint);
}

void GestureRecognizer::_follow(const Vector2& position) {
    if (_motion == Motion::None) {
        if (!Strayed(_start, position)) {
            return;
        }
        _motion = _picked ? Motion::Drag : Motion::Swipe;
        // The start event is sent at the start point with no delta, and the way so far follows as
        // the first step. From x = 100 to 130, past the threshold, this gives DragStart at 100,
        // then Drag at 130 with delta 30.
        _dispatch(_gesture(_motion == Motion::Drag ? GestureEvent::DragStart : GestureEvent::SwipeStart,
                           _start, {0, 0}));
    }
    if (position == _last) {
        return;
    }
    const Vector2 delta = position - _last;
    _last = position;
    _dispatch(_gesture(_motion == Motion::Drag ? GestureEvent::Drag : GestureEvent::Swipe, position, delta));
}

void GestureRecognizer::_endMotion() {
    if (_motion == Motion::None) {
        return;
    }
    const GestureEvent end = _motion == Motion::Drag ? GestureEvent::DragEnd : GestureEvent::SwipeEnd;
    // Cleared before the dispatch: if the handler cancels the touches, the nested _endMotion()
    // finds nothing to end and the end event is not repeated.
    _motion = Motion::None;
    _dispatch(_gesture(end, _last, {0, 0}));
}

// --- two fingers ----------------------------------------------------------------------------

Vector2 GestureRecognizer::_centre() const {
    return (_fingers[0].position + _fingers[1].position) * 0.5f;
}

float GestureRecognizer::_spread() const {
    return glm::length(_fingers[1].position - _fingers[0].position);
}

void GestureRecognizer::_startTwoFingers() {
    _phase = Phase::TwoFingers;
    _touchCount = 2;
    _motion = Motion::None;
    _start = _centre();
    _last = _start;
    _lastSpread = _spread();
    _picked = Pick(_start, &_pickedPoint);
}

void GestureRecognizer::_moveTwoFingers() {
    const float spread = _spread();
    if (spread != _lastSpread) {
        // Fingers at x = 100 and 300 have centre 200 and spread 200. Moving the second to 330
        // gives centre 215, spread 230, deltaPinch 30 and a position delta of 15. _last is left to
        // _follow(), so the same shift can also show up in a drag or swipe.
        Gesture pinch = _gesture(GestureEvent::Pinch, _centre(), _centre() - _last);
        pinch.deltaPinch = spread - _lastSpread;
        _lastSpread = spread;
        _dispatch(pinch);
    }
    _follow(_centre());
}

void GestureRecognizer::_leaveTwoFingers() {
    // The drag or swipe of the centre ends first, so TwoFingerTouchUp is the closing event; it is
    // sent even when the fingers never moved.
    _endMotion();
    _dispatch(_gesture(GestureEvent::TwoFingerTouchUp, _last, {0, 0}));
}

Gesture GestureRecognizer::_gesture(GestureEvent event, const Vector2& position, const Vector2& delta) const {
    Gesture gesture;
    gesture.event = event;
    gesture.position = position;
    gesture.startPosition = _start;
    gesture.deltaPosition = delta;
    gesture.touchCount = _touchCount;
    gesture.pickedObject = _picked;
    // Handlers get an infinite point whenever no object was picked.
    gesture.pickedPoint = _picked ? _pickedPoint : InfinityVector();
    return gesture;
}

void GestureRecognizer::FrameUpdate(float /*deltaTime*/) {
    _inFrame = true;
    // Runs before the queue is emptied, so inputs queued during this update are still taken in the
    // same frame.
    _scriptPlayer.Update();
    // Taken from the member first: an input's handler may feed more for the next frame.
    const std::vector<RawInput> inputs = std::exchange(_nextFrameInputs, {});
    for (const RawInput& input : inputs) {
        Take(input);
    }
    _inFrame = false;
}

}  // namespace engine
