#pragma once
// The touch-gesture recogniser: turns finger touches into taps, drags, swipes and pinches and
// tells the handlers game code registered for them.
//
// Input. The window backend feeds its touch and mouse events, code and tests feed theirs, and
// input scripts (InputScript.h) feed timed ones, all through TouchDown / TouchMove(s) / TouchUp
// (fingers by id) and Wheel. Events are recognised and handed to the handlers at once, inside
// those calls, on the main thread.
//
// Screen positions are pixels with the origin at the bottom-left corner, y up (Camera.h).
//
// Buttons first. A finger that comes down on a shown button (a Button with a LayoutRect on an
// active object under a Canvas; the one drawn on top when several overlap) belongs to that
// button: if it lifts as a tap on the same button, the button is pressed (Button::Click, which
// refuses when it is not interactable); whatever it does, it takes part in no gesture below.
// The canvases searched are those of the main scene, the active scene and the objects kept
// across loads.
//
// Scroll views too. A finger that comes down inside a shown scroll view (ScrollView.h: on a
// button of its content or between them) belongs to the view: once it strays further than
// MoveThreshold() it slides the view's content with it (the first step the whole way from the
// down position) and presses nothing; if it lifts as a tap on a button, the button is pressed.
// It takes part in no gesture below either, so a slide of the strip never moves the camera.
// A button of a view's content can be touched only inside the view's rectangle.
//
// Touch blockers as well (TouchBlocker.h): a finger that comes down on a shown blocker, where no
// button or scroll view drawn over the blocker takes it, belongs to the blocker: it presses
// nothing and takes part in no gesture. A modal dialog blocks everything under it this way.
//
// One finger:
//   - a touch that lifts within kMaxTapSeconds of real time and never strays more than
//     MoveThreshold() pixels from where it came down is a SimpleTap (at its down position);
//   - a touch that strays further starts moving: if an object was picked where it came down it
//     is a drag (DragStart, Drag..., DragEnd), otherwise a swipe (SwipeStart, Swipe...,
//     SwipeEnd). A motion is one or the other, never both. The start event has a zero delta;
//     the first Drag / Swipe carries the whole way from the down position, so the deltas of a
//     motion add up to the finger's path. The end event comes when the finger lifts (after a
//     last Drag / Swipe if it moved again), with a zero delta.
// Two fingers (a second finger coming down ends any one-finger motion with its end event):
//   - Pinch whenever the distance between the fingers changes: `deltaPinch` is the change in
//     pixels since the previous pinch event (positive when they spread), `position` the point
//     between them;
//   - a two-finger drag or swipe (touchCount 2) when the point between them moves further than
//     MoveThreshold(), picked at the point between them when the second finger came down;
//   - TwoFingerTouchUp when one of the two lifts, after the end event of a two-finger motion.
//   After that, the finger left touching takes part in nothing until it lifts.
// Three or more fingers: no gestures until every finger has lifted.
// Wheel (a mouse wheel in the window backend) is one whole pinch: a Pinch event with touchCount
// 2 and then TwoFingerTouchUp; none over a button, a scroll view or a touch blocker.
//
// Picking. The object picked at a screen point is found by physics ray casts from the main
// camera through the point (as far as its far plane), one pickable layer after the other in the
// order SetPickableLayers gave them: the nearest collider of the first layer that has a hit.
// "SelectBox" before "MapBottom" thus finds a unit's selection box on the ground. Without a
// main camera nothing is picked. Until SetPickableLayers is called every ray-castable layer is
// pickable, as one layer set (nearest hit).
//
// Recording. Every raw input (the calls below that take fingers, and the wheel) can be watched
// as it comes in, before it is recognised, and fed in again later exactly as it came: a replay
// is the inputs of a run, each fed at the point of the frame loop where it came. Inputs come
// either between frames (the window's events, code such as a built-in player) or inside a
// frame, at the input system's turn (an input script); the watcher is told which.
//
// Lifetime: the recogniser of the current world is made on first use and goes with that world;
// a handler registered with an owner is dropped once the owner is destroyed.

#include "engine_interfaces/Math.h"
#include "engine_interfaces/Object.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Button;
class GameObject;
class InputScript;

enum class GestureEvent {
    SimpleTap,
    DragStart,
    Drag,
    DragEnd,
    SwipeStart,
    Swipe,
    SwipeEnd,
    Pinch,
    TwoFingerTouchUp,
};

/// One finger's place, for reporting several moves at once.
struct TouchPoint {
    int finger = 0;
    Vector2 position{0, 0};  ///< [pixels (x, y)]
};

/// One raw input as it reaches the recogniser.
struct RawInput {
    enum class Kind { TouchDown, TouchMoves, TouchUp, CancelTouches, Wheel };
    Kind kind = Kind::TouchDown;
    /// TouchDown, TouchUp: the finger; TouchMoves: each finger that moved; Wheel: its position
    /// (finger 0); CancelTouches: none.
    std::vector<TouchPoint> touches;
    float deltaPinch = 0;  ///< [pixels] Wheel only
};

/// What a handler is told about one gesture event.
struct Gesture {
    GestureEvent event = GestureEvent::SimpleTap;
    Vector2 position{0, 0};           ///< [pixels (x, y)] the finger now; the point between two fingers
    Vector2 startPosition{0, 0};      ///< [pixels (x, y)] where the gesture's touch came down
    Vector2 deltaPosition{0, 0};      ///< [pixels (x, y)] moved since the previous event of the gesture
    float deltaPinch = 0;             ///< [pixels] Pinch: change of the fingers' distance, > 0 spreading
    int touchCount = 1;               ///< fingers taking part: 1 or 2
    Handle<GameObject> pickedObject;  ///< picked where the gesture began; none when nothing was
    Vector3 pickedPoint = InfinityVector();  ///< [world (x, y, z)] where the pick ray hit; or infinity

    /// The picked object, or null (nothing picked, or destroyed since).
    GameObject* PickedObject() const;
    /// [world (x, y, z)] the point under `position` at the main camera's depth of `worldPoint`
    /// (the plane through it facing the camera). InfinityVector() without a main camera.
    Vector3 TouchToWorldPoint(const Vector3& worldPoint) const;
    /// [world (x, y, z)] the point under `position` at `depth` world units in front of the main
    /// camera. InfinityVector() without a main camera.
    Vector3 TouchToWorldPointAtDepth(float depth) const;
};

class Gestures {
public:
    using Handler = std::function<void(const Gesture&)>;

    /// [s] longest press (real time) that still counts as a tap.
    static constexpr double kMaxTapSeconds = 1.0;
    /// [pixels] how far a finger may stray and still tap: 1 % of the shorter screen side, at
    /// least 8.
    static float MoveThreshold();

    /// Registers `handler` for `event`; handlers of one event run in the order they were added.
    /// With an `owner`, the handler is dropped once the owner is destroyed. Handlers may add and
    /// remove handlers while an event is being handled: added ones wait for the next event,
    /// removed ones that have not run yet are skipped. Returns a token (above 0) for Remove.
    static int Add(GestureEvent event, Handler handler, const Object* owner = nullptr);
    /// Removes the handler of `token`; unknown tokens are ignored.
    static void Remove(int token);
    /// Number of live handlers for `event`.
    static int HandlerCount(GestureEvent event);

    /// The layers picking looks at, by name, in priority order. Unknown names are logged and
    /// skipped.
    static void SetPickableLayers(const std::vector<std::string>& layerNames);
    /// The object that a touch at `screen` would pick now, or null (see Picking above).
    ///  [out] point  [opt] where the pick ray hit; InfinityVector() when nothing was picked
    static GameObject* Pick(const Vector2& screen, Vector3* point = nullptr);
    /// The shown button that a touch at `screen` would belong to, or null.
    static Button* ButtonAt(const Vector2& screen);

    /// Raw touches. `finger` is any id the source chooses, unique among the fingers touching.
    /// A TouchDown for a finger already down, or a TouchMove / TouchUp for one that is not, is
    /// ignored. Non-finite positions are refused (logged).
    static void TouchDown(int finger, const Vector2& screen);
    static void TouchMove(int finger, const Vector2& screen);
    static void TouchUp(int finger, const Vector2& screen);
    /// Several fingers moved at once (one poll of the touch screen): the gesture is judged once
    /// all of them are in their new places, so two fingers spreading evenly do not look like a
    /// two-finger swipe halfway.
    static void TouchMoves(const std::vector<TouchPoint>& moves);
    /// Lifts every finger without any gesture ending in a tap (the window lost the focus):
    /// motions under way get their end events.
    static void CancelTouches();
    /// A whole pinch at `screen` of `deltaPinch` pixels (a mouse-wheel step).
    static void Wheel(const Vector2& screen, float deltaPinch);
    /// Down and up at one point: a tap, or a button press when a button is there.
    static void Tap(const Vector2& screen);
    /// Fingers touching now.
    static int TouchCount();

    /// Watches every raw input from now on (replacing the watcher; an empty one stops it),
    /// before the recogniser takes it. `duringFrame` is true for an input that came inside a
    /// frame, at the input system's turn, and false for one between frames.
    using InputWatcher = std::function<void(const RawInput& input, bool duringFrame)>;
    static void WatchInputs(InputWatcher watcher);
    /// Takes `input` now, as if its source had sent it (the watcher sees it too).
    static void Feed(const RawInput& input);
    /// Takes `inputs`, in their order, at the input system's turn of the next frame.
    static void FeedInNextFrame(std::vector<RawInput> inputs);

    /// Plays `script` from now on (replacing a script being played); its inputs come in at the
    /// frames their times fall in. See InputScript.h.
    static void PlayScript(const InputScript& script);
    /// Stops the script being played; every finger is lifted as by CancelTouches.
    static void StopScript();
    /// True while a script has inputs still to come or fingers down.
    static bool IsPlayingScript();
};

}  // namespace engine
