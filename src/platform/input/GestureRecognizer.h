#pragma once
// The recogniser behind Gestures.h: the fingers touching, the state of the gesture they make,
// the handlers, the pickable layers and the input script being played. One per world, made on
// first use through SystemHost; its frame update plays the script.

#include "engine_interfaces/Application.h"
#include "engine_interfaces/Gestures.h"
#include "engine_interfaces/Object.h"
#include "platform/input/InputScriptPlayer.h"

#include <memory>
#include <optional>
#include <vector>

namespace engine {

class Button;
class ScrollView;

class GestureRecognizer final : public FrameSystem {
public:
    static constexpr const char* kHostName = "GestureRecognizer";
    /// First among the frame systems: scripted input reaches the game before the behaviour
    /// trees and tweens of the same frame run.
    static constexpr int kOrder = -1000;

    int Add(GestureEvent event, Gestures::Handler handler, const Object* owner);
    void Remove(int token);
    int HandlerCount(GestureEvent event) const;

    void SetPickableLayers(std::vector<int> layers) { _pickableLayers = std::move(layers); }
    GameObject* Pick(const Vector2& screen, Vector3* point) const;

    /// Shows `input` to the watcher, then recognises it.
    void Take(const RawInput& input);
    int TouchCount() const { return static_cast<int>(_fingers.size() + _widgetFingers.size()); }

    void WatchInputs(Gestures::InputWatcher watcher) { _watcher = std::move(watcher); }
    void FeedInNextFrame(std::vector<RawInput> inputs);

    InputScriptPlayer& ScriptPlayer() { return _scriptPlayer; }
    /// The script's inputs due by now, then the ones fed for this frame.
    void FrameUpdate(float deltaTime) override;

private:
    struct Finger {
        int id = 0;
        Vector2 down{0, 0};
        Vector2 position{0, 0};
        double downTime = 0;      ///< [s] real time
        Handle<Button> button;    ///< the button it came down on (widget fingers only)
        Handle<ScrollView> view;  ///< the scroll view it came down in (widget fingers only)
        bool scrolling = false;   ///< it strayed inside a view: it slides the view, presses nothing
    };
    enum class Phase { Idle, OneFinger, TwoFingers, Blocked };
    enum class Motion { None, Drag, Swipe };
    struct Entry {
        int token = 0;
        GestureEvent event = GestureEvent::SimpleTap;
        Gestures::Handler handler;
        Handle<Object> owner;
        bool hasOwner = false;
        bool removed = false;
    };

    void _touchDown(int finger, const Vector2& screen);
    void _touchMoves(const std::vector<TouchPoint>& moves);
    void _touchUp(int finger, const Vector2& screen);
    void _cancelTouches();
    void _wheel(const Vector2& screen, float deltaPinch);
    Finger* _find(std::vector<Finger>& fingers, int id);
    void _startOneFinger(const Finger& finger);
    void _startTwoFingers();
    void _leaveTwoFingers();
    void _moveTwoFingers();
    /// Follows the point of a one- or two-finger gesture: starts a motion past the threshold,
    /// reports its steps.
    void _follow(const Vector2& position);
    void _endMotion();
    void _liftGestureFinger(size_t index, const Vector2& screen);
    /// A finger on a widget moved: it may start or go on sliding its scroll view.
    void _moveWidgetFinger(Finger& touch, const Vector2& screen);
    void _liftWidgetFinger(size_t index, const Vector2& screen);
    Vector2 _centre() const;
    float _spread() const;
    /// A gesture of the current touch set, filled with its start, pick and finger count.
    Gesture _gesture(GestureEvent event, const Vector2& position, const Vector2& delta) const;
    void _dispatch(const Gesture& gesture);

    std::vector<std::shared_ptr<Entry>> _entries;
    int _nextToken = 1;
    std::optional<std::vector<int>> _pickableLayers;  ///< none: every ray-castable layer at once

    std::vector<Finger> _fingers;        ///< fingers that make gestures, in the order they came down
    std::vector<Finger> _widgetFingers;  ///< fingers that belong to a button or a scroll view
    Phase _phase = Phase::Idle;
    Motion _motion = Motion::None;
    int _touchCount = 1;    ///< fingers of the gesture under way
    Vector2 _start{0, 0};   ///< [pixels] where the gesture's point was when it began
    Vector2 _last{0, 0};    ///< [pixels] the gesture's point at its last report
    float _lastSpread = 0;  ///< [pixels] distance between two fingers at the last pinch report
    Handle<GameObject> _picked;
    Vector3 _pickedPoint{0, 0, 0};

    InputScriptPlayer _scriptPlayer;
    Gestures::InputWatcher _watcher;
    std::vector<RawInput> _nextFrameInputs;
    bool _inFrame = false;  ///< inside FrameUpdate: inputs now come at the input system's turn
};

}  // namespace engine
