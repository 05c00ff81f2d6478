// The gesture recogniser: picking by layer, taps, drags against swipes, pinches, buttons that
// keep their touches from the battlefield, and handler lifetimes.

#include "engine_interfaces/InputScript.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/ui/Button.h"
#include "engine_interfaces/ui/Canvas.h"
#include "engine_interfaces/ui/LayoutRect.h"
#include "engine_interfaces/ui/TouchBlocker.h"
#include "platform/GestureFixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using engine::GestureEvent;
using engine::Gestures;
using engine::Vector2;
using gesture_test::GestureFixture;

// Adds buttons to the gesture fixture. Clicks and gesture events are recorded in separate lists,
// so a test can tell whether a touch went to a button, to the battlefield or to neither.
class GesturesTest : public GestureFixture {
protected:
    /// A shown button of `size` pixels centred at `centre`, under a canvas of `order`.
    engine::Button* AddButton(const char* name, const Vector2& centre, const Vector2& size, int order = 0) {
        engine::GameObject* canvasObject = engine::GameObject::Create(std::string(name) + "Canvas");
        // Each button has a canvas of its own, so `order` alone decides which of two overlapping
        // buttons is on top.
        canvasObject->AddComponent<engine::Canvas>()->SetOrder(order);
        engine::GameObject* object = engine::GameObject::Create(name, canvasObject);
        auto* rect = object->AddComponent<engine::LayoutRect>();
        rect->SetSizeDelta(size);
        // The anchored position counts from the middle of the 1080 x 1920 screen: a centre of
        // (540, 160) becomes (0, -800).
        rect->SetAnchoredPosition(centre - Vector2(540, 960));
        auto* button = object->AddComponent<engine::Button>();
        // The listener keeps the bare `name` pointer and the fixture's address, so the name has to
        // outlive the button; string literals do.
        button->AddListener([this, name] { clicks.push_back(name); });
        return button;
    }

    /// One finger down at `from`, moved in `steps` even steps to `to`, lifted there.
    static void Stroke(const Vector2& from, const Vector2& to, int steps) {
        Gestures::TouchDown(1, from);
        for (int i = 1; i <= steps; ++i) {
            // Each position is worked out from the start and not from the previous step, so
            // rounding does not add up. The casts keep i / steps from being a whole-number
            // division, which would give 0 until the last step.
            Gestures::TouchMove(1, from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
        }
        Gestures::TouchUp(1, to);
    }

    std::vector<std::string> clicks;
};

// A null object gets a name of its own, so the tables can expect a missed pick as plain text.
std::string NameOf(const engine::GameObject* object) {
    return object ? object->Name() : "nothing";
}

TEST_F(GesturesTest, TapsPickTheLayersInTheirOrder) {
    // The order of the names is their priority: a hit on SelectBox wins even where the ground of
    // MapBottom is nearer to the camera.
    Gestures::SetPickableLayers({"SelectBox", "MapBottom"});
    struct Case {
        engine::Vector3 target;
        std::string picked;
    } cases[] = {
        {gesture_test::kUnitBox, "Box"},
        {gesture_test::kOpenGround, "Ground"},
        {gesture_test::kSunkenBox, "Sunken"},  // under the ground, but its layer comes first
        {{300, 0, 0}, "nothing"},              // beside the map
    };
    for (const Case& c : cases) {
        events.clear();
        Gestures::Tap(ScreenOf(c.target));
        // Stops the test unless there is exactly one event, because the next lines read events[0].
        ASSERT_EQ(Kinds(), std::vector<GestureEvent>{GestureEvent::SimpleTap}) << c.picked;
        EXPECT_EQ(NameOf(events[0].PickedObject()), c.picked);
        EXPECT_EQ(events[0].position, ScreenOf(c.target));
    }
    engine::Vector3 point;
    EXPECT_EQ(Gestures::Pick(ScreenOf(gesture_test::kOpenGround), &point), ground);
    EXPECT_NEAR(point.y, 0, 1e-3f);
    EXPECT_NEAR(point.z, 20, 1e-3f);
}

TEST_F(GesturesTest, WithoutPickableLayersTheNearestColliderIsPickedAndWithoutCameraNothing) {
    engine::LogCapture log;
    // With no layers set, distance alone decides, and the ground lies in front of the sunken box.
    EXPECT_EQ(Gestures::Pick(ScreenOf(gesture_test::kSunkenBox)), ground);
    // An unknown name is logged and left out while the others still apply. The ground is then no
    // longer pickable, as its layer is not in the list.
    Gestures::SetPickableLayers({"SelectBox", "NoSuchLayer"});
    EXPECT_TRUE(log.Contains("Gestures: no layer is named \"NoSuchLayer\"; it cannot be picked"));
    EXPECT_EQ(Gestures::Pick(ScreenOf(gesture_test::kOpenGround)), nullptr);  // only SelectBox is left
    // The pixel is worked out while the camera is still enabled; the tap comes after it is gone.
    const Vector2 atUnit = ScreenOf(gesture_test::kUnitBox);
    camera->SetEnabled(false);
    Gestures::Tap(atUnit);
    // Without a camera the tap is still reported. It just carries no object, and its world point
    // is infinite to show that there is none.
    ASSERT_EQ(Count(GestureEvent::SimpleTap), 1);
    EXPECT_EQ(events[0].PickedObject(), nullptr);
    EXPECT_TRUE(engine::IsInfinity(events[0].TouchToWorldPoint({0, 0, 0})));
}

TEST_F(GesturesTest, AMotionIsADragFromAPickedObjectAndASwipeOtherwise) {
    // Leaves the ground out, so a motion that begins on it has picked nothing and counts as a
    // swipe.
    Gestures::SetPickableLayers({"SelectBox"});
    struct Case {
        engine::Vector3 start;
        GestureEvent first, step, last;
    } cases[] = {
        {gesture_test::kUnitBox, GestureEvent::DragStart, GestureEvent::Drag, GestureEvent::DragEnd},
        {gesture_test::kOpenGround, GestureEvent::SwipeStart, GestureEvent::Swipe, GestureEvent::SwipeEnd},
    };
    for (const Case& c : cases) {
        events.clear();
        const Vector2 from = ScreenOf(c.start);
        // Three steps of (30, -10), each about 31.6 pixels long and so above the 10.8 threshold.
        // The first move therefore gives both the start event and the first step: five events for
        // three moves.
        Stroke(from, from + Vector2(90, -30), 3);
        EXPECT_EQ(Kinds(), (std::vector<GestureEvent>{c.first, c.step, c.step, c.step, c.last}));
        Vector2 total(0, 0);
        for (const engine::Gesture& gesture : events) {
            total += gesture.deltaPosition;
            EXPECT_EQ(gesture.startPosition, from);
            EXPECT_EQ(gesture.touchCount, 1);
        }
        EXPECT_EQ(total, Vector2(90, -30));  // nothing of the way is lost to the threshold
        EXPECT_EQ(events.front().deltaPosition, Vector2(0, 0));
        EXPECT_EQ(events[1].deltaPosition, Vector2(30, -10));
        EXPECT_EQ(events.back().position, from + Vector2(90, -30));
    }
}

TEST_F(GesturesTest, ATapMayWobbleWithinTheThresholdButNotLast) {
    const Vector2 at = ScreenOf(gesture_test::kOpenGround);
    ASSERT_FLOAT_EQ(Gestures::MoveThreshold(), 10.8f);  // 1 % of 1080
    // Two moves of 5 pixels stay below 10.8 in total, so this is a tap. It is reported where the
    // finger went down, not 10 pixels further on where it was lifted.
    Stroke(at, at + Vector2(10, 0), 2);
    EXPECT_EQ(Kinds(), std::vector<GestureEvent>{GestureEvent::SimpleTap});
    EXPECT_EQ(events[0].position, at);

    events.clear();
    // 11 pixels are just above 10.8. No layers are set here, so the ground is picked and the
    // motion is a drag.
    Stroke(at, at + Vector2(11, 0), 1);
    EXPECT_EQ(Count(GestureEvent::SimpleTap), 0);
    EXPECT_EQ(Count(GestureEvent::DragEnd), 1);

    events.clear();
    Gestures::TouchDown(1, at);
    // Time passes only through the world's frames, so a press is made long by stepping one frame
    // slightly longer than the tap limit.
    world.StepFrame(Gestures::kMaxTapSeconds + 0.05);
    Gestures::TouchUp(1, at);
    EXPECT_TRUE(events.empty());  // a long press is no tap
}

TEST_F(GesturesTest, TwoFingersPinchAndSwipeTogether) {
    const Vector2 centre(540, 960);
    Gestures::TouchDown(1, centre - Vector2(100, 0));
    Gestures::TouchDown(2, centre + Vector2(100, 0));
    // The fingers start 200 apart, and each pinch reports the change since the one before: 220 -
    // 200 = 20, 260 - 220 = 40, 240 - 260 = -20.
    for (float spread : {220.0f, 260.0f, 240.0f}) {
        // Both fingers move in one call, so their centre stays where it is. Moving them one by one
        // would shift the centre in between and could start a motion as well.
        Gestures::TouchMoves({{1, centre - Vector2(spread / 2, 0)}, {2, centre + Vector2(spread / 2, 0)}});
    }
    ASSERT_EQ(Kinds(),
              (std::vector<GestureEvent>{GestureEvent::Pinch, GestureEvent::Pinch, GestureEvent::Pinch}));
    EXPECT_FLOAT_EQ(events[0].deltaPinch, 20);
    EXPECT_FLOAT_EQ(events[1].deltaPinch, 40);
    EXPECT_FLOAT_EQ(events[2].deltaPinch, -20);
    EXPECT_EQ(events[0].position, centre);
    EXPECT_EQ(events[0].touchCount, 2);

    // Both fingers up the screen: a two-finger motion (the centre picked the ground: a drag).
    events.clear();
    // The fingers stay 240 apart and only their centre rises by 50, so there is a motion and no
    // pinch.
    Gestures::TouchMoves({{1, centre + Vector2(-120, 50)}, {2, centre + Vector2(120, 50)}});
    ASSERT_EQ(Kinds(), (std::vector<GestureEvent>{GestureEvent::DragStart, GestureEvent::Drag}));
    EXPECT_EQ(events[1].touchCount, 2);
    EXPECT_EQ(events[1].deltaPosition, Vector2(0, 50));

    // One finger lifts: the motion ends, then the two-finger touch-up; the other finger does
    // nothing more, not even a tap.
    events.clear();
    Gestures::TouchUp(2, centre + Vector2(120, 50));
    Gestures::TouchMove(1, centre + Vector2(-300, 300));
    Gestures::TouchUp(1, centre + Vector2(-300, 300));
    EXPECT_EQ(Kinds(), (std::vector<GestureEvent>{GestureEvent::DragEnd, GestureEvent::TwoFingerTouchUp}));
    EXPECT_EQ(Gestures::TouchCount(), 0);
}

TEST_F(GesturesTest, ASecondFingerEndsAOneFingerMotionAndAThirdEndsThePinch) {
    const Vector2 at = ScreenOf(gesture_test::kOpenGround);
    // Finger 1 moves 40 pixels: start and drag. Finger 2 ends that drag, then the spread grows
    // from 200 to 240 round a fixed centre: a pinch. Finger 3 brings the two-finger touch-up, and
    // the two moves after it give nothing.
    Gestures::TouchDown(1, at);
    Gestures::TouchMove(1, at + Vector2(0, 40));
    Gestures::TouchDown(2, at + Vector2(200, 40));
    Gestures::TouchMoves({{1, at + Vector2(-20, 40)}, {2, at + Vector2(220, 40)}});
    Gestures::TouchDown(3, at + Vector2(0, 300));
    Gestures::TouchMove(3, at + Vector2(0, 500));
    Gestures::TouchMove(1, at + Vector2(0, 500));
    EXPECT_EQ(Kinds(),
              (std::vector<GestureEvent>{GestureEvent::DragStart, GestureEvent::Drag, GestureEvent::DragEnd,
                                         GestureEvent::Pinch, GestureEvent::TwoFingerTouchUp}));
    events.clear();
    // Every finger has to lift before gestures begin again; these lifts report nothing themselves.
    for (int finger : {1, 2, 3}) {
        Gestures::TouchUp(finger, at);
    }
    Gestures::Tap(at);  // all fingers up: gestures again
    EXPECT_EQ(Kinds(), std::vector<GestureEvent>{GestureEvent::SimpleTap});
}

TEST_F(GesturesTest, AWheelStepIsOneWholePinch) {
    // A wheel has no fingers to lift, so the touch-up follows at once. Handlers that finish their
    // work on that event get the same pair as from a real pinch.
    Gestures::Wheel({300, 700}, -12);
    ASSERT_EQ(Kinds(), (std::vector<GestureEvent>{GestureEvent::Pinch, GestureEvent::TwoFingerTouchUp}));
    EXPECT_FLOAT_EQ(events[0].deltaPinch, -12);
    EXPECT_EQ(events[0].position, Vector2(300, 700));
}

TEST_F(GesturesTest, ATouchOnAButtonIsTheButtonsAndNeverReachesTheBattlefield) {
    engine::Button* button = AddButton("Confirm", {540, 160}, {200, 100});
    Gestures::Tap({540, 160});
    EXPECT_EQ(clicks, std::vector<std::string>{"Confirm"});
    EXPECT_TRUE(events.empty());

    // Off the button: the battlefield's tap; a drag that starts on it: nothing at all.
    Gestures::Tap({540, 400});
    // The button owns the finger from touch-down until it lifts, even far outside its area, so
    // this stroke gives neither a click nor a drag.
    Stroke({540, 160}, {540, 600}, 4);
    Stroke({540, 600}, {540, 160}, 4);  // ending on the button presses nothing either
    EXPECT_EQ(clicks.size(), 1u);
    // One tap from (540, 400), then the second stroke: a start, four steps of 110 pixels and an
    // end. The stroke that began on the button adds nothing.
    EXPECT_EQ(Kinds(), (std::vector<GestureEvent>{GestureEvent::SimpleTap, GestureEvent::DragStart,
                                                  GestureEvent::Drag, GestureEvent::Drag, GestureEvent::Drag,
                                                  GestureEvent::Drag, GestureEvent::DragEnd}));

    // A greyed button still covers the battlefield; a hidden one does not.
    events.clear();
    button->SetInteractable(false);
    Gestures::Tap({540, 160});
    EXPECT_EQ(clicks.size(), 1u);
    EXPECT_TRUE(events.empty());
    button->Owner().SetActive(false);
    Gestures::Tap({540, 160});
    EXPECT_EQ(Kinds(), std::vector<GestureEvent>{GestureEvent::SimpleTap});
}

TEST_F(GesturesTest, OfOverlappingButtonsTheOneDrawnOnTopTakesTheTouch) {
    // "Front" is made first and still wins, so the canvas order decides and not the order of
    // creation.
    AddButton("Front", {540, 960}, {200, 200}, 5);
    AddButton("Back", {540, 960}, {400, 400}, 0);
    Gestures::Tap({540, 960});
    // "Front" spans x from 440 to 640 and "Back" from 340 to 740, so x = 400 is on the larger one
    // alone.
    Gestures::Tap({400, 960});  // only the larger one is here
    EXPECT_EQ(clicks, (std::vector<std::string>{"Front", "Back"}));
}

TEST_F(GesturesTest, ABlockerSwallowsTouchesAndTheWheelForWhatLiesUnderItButNotForButtonsOverIt) {
    AddButton("Card", {300, 300}, {200, 200}, 0);
    // A dialog: a full-screen blocker drawn over the card, its own button over the blocker.
    engine::GameObject* dialog = engine::GameObject::Create("Dialog");
    dialog->AddComponent<engine::Canvas>()->SetOrder(5);
    engine::GameObject* blocker = engine::GameObject::Create("Blocker", dialog);
    blocker->AddComponent<engine::LayoutRect>()->SetSizeDelta({1080, 1920});
    blocker->AddComponent<engine::TouchBlocker>();
    // Order 6 puts this button above the blocker's 5, while the card at 0 lies below it. The
    // blocker stops only what is beneath it.
    AddButton("Continue", {540, 960}, {200, 100}, 6);

    Gestures::Tap({300, 300});                           // the card under the dialog
    Gestures::Tap(ScreenOf(gesture_test::kOpenGround));  // the battlefield
    Stroke({300, 300}, {700, 300}, 4);
    Gestures::Wheel({300, 700}, 40);
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(events.empty()) << "no tap, swipe or pinch reaches the battlefield";
    Gestures::Tap({540, 960});
    EXPECT_EQ(clicks, std::vector<std::string>{"Continue"});

    // Switching off the blocker is enough: the same tap and wheel step that were swallowed above
    // now reach the card and the battlefield.
    blocker->SetActive(false);  // the dialog closed
    Gestures::Tap({300, 300});
    Gestures::Wheel({300, 700}, 40);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Continue", "Card"}));
    EXPECT_EQ(Kinds(), (std::vector<GestureEvent>{GestureEvent::Pinch, GestureEvent::TwoFingerTouchUp}));
}

TEST_F(GesturesTest, HandlersGoWithTheirOwnersAndMayChangeTheListWhileRunning) {
    engine::GameObject* owner = engine::GameObject::Create("Owner");
    int owned = 0;
    // The last argument ties the handler to an object; destroying the object removes the handler
    // without a call to Remove.
    Gestures::Add(
        GestureEvent::SimpleTap, [&owned](const engine::Gesture&) { ++owned; }, owner);
    int later = 0;
    int added = 0;
    int token = 0;
    // `token` is captured by reference because its value is known only after the next Add. While
    // this handler runs it removes the one behind it and adds a new one, so the list changes in
    // the middle of the event.
    int removedFirst = Gestures::Add(GestureEvent::SimpleTap, [&](const engine::Gesture&) {
        Gestures::Remove(token);  // a handler not yet run is skipped
        Gestures::Add(GestureEvent::SimpleTap, [&added](const engine::Gesture&) { ++added; });
    });
    token = Gestures::Add(GestureEvent::SimpleTap, [&later](const engine::Gesture&) { ++later; });
    Gestures::Tap({540, 960});
    EXPECT_EQ(owned, 1);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(added, 0);  // added during the event: from the next one on

    // Taken out before the second tap, or it would run again and add another handler.
    Gestures::Remove(removedFirst);
    engine::GameObject::DestroyNow(owner);
    // Counted before the tap. The owner's handler went with its object, the other two were removed
    // by token.
    const int before = Gestures::HandlerCount(GestureEvent::SimpleTap);
    Gestures::Tap({540, 960});
    EXPECT_EQ(owned, 1);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(before, 2);  // the recorder and the added one
}

TEST_F(GesturesTest, CancelledTouchesEndTheirMotionWithoutATapAndBadPositionsAreRefused) {
    engine::LogCapture log;
    const Vector2 at = ScreenOf(gesture_test::kOpenGround);
    Gestures::TouchDown(1, at);
    Gestures::TouchMove(1, at + Vector2(50, 0));
    // The number of a finger is only a label: 7 counts as the second finger, and its arrival ends
    // the drag.
    Gestures::TouchDown(7, at - Vector2(300, 0));
    // Drops both fingers at once. The two-finger phase still gets its touch-up, so handlers can
    // finish, but no tap is reported.
    Gestures::CancelTouches();
    Gestures::TouchDown(2, {std::numeric_limits<float>::quiet_NaN(), 0});
    EXPECT_EQ(Gestures::TouchCount(), 0);
    EXPECT_EQ(Kinds(), (std::vector<GestureEvent>{GestureEvent::DragStart, GestureEvent::Drag,
                                                  GestureEvent::DragEnd, GestureEvent::TwoFingerTouchUp}));
    EXPECT_TRUE(log.Contains("Gestures: touch down at a non-finite screen position refused"));
}

TEST_F(GesturesTest, WatchedInputsFedAgainWhereTheyCameMakeTheSameGestures) {
    struct Watched {
        engine::RawInput input;
        bool duringFrame;
    };
    std::vector<Watched> watched;
    // The watcher sees raw inputs, before they become gestures, together with whether they arrived
    // inside a frame. A replay needs that flag to feed them in at the same place.
    Gestures::WatchInputs([&](const engine::RawInput& input, bool duringFrame) {
        watched.push_back({input, duringFrame});
    });
    Stroke(ScreenOf(gesture_test::kUnitBox), ScreenOf(gesture_test::kOpenGround), 3);
    Gestures::Wheel(ScreenOf(gesture_test::kOpenGround), 40);
    engine::InputScript script;
    script.AddTap(0, ScreenOf(gesture_test::kUnitBox));
    // Only queues the script; its down and up are played by the next StepFrame.
    Gestures::PlayScript(script);
    world.StepFrame(0.02);
    // An empty function ends the watching, so the replay cannot add to `watched` while the loop
    // below walks through it.
    Gestures::WatchInputs({});
    ASSERT_EQ(watched.size(), 8u) << "down, 3 moves, up, wheel, the script's down and up";
    // The stroke gives five inputs and the wheel one, numbers 0 to 5; the script's down and up are
    // 6 and 7.
    for (size_t i = 0; i < watched.size(); ++i) {
        EXPECT_EQ(watched[i].duringFrame, i >= 6) << "only the script's come inside the frame";
    }

    // Moves the recorded events out and leaves the list empty for the replay.
    const std::vector<engine::Gesture> first = std::exchange(events, {});
    std::vector<engine::RawInput> nextFrame;
    for (const Watched& input : watched) {
        if (input.duringFrame) {
            nextFrame.push_back(input.input);
        } else {
            Gestures::Feed(input.input);
        }
    }
    // The down and up wait for the next frame, as they did when the script played them. Together
    // they make one tap, so exactly one event is still due here.
    Gestures::FeedInNextFrame(nextFrame);
    EXPECT_EQ(events.size(), first.size() - 1) << "the script's tap waits for the frame";
    world.StepFrame(0.02);
    ASSERT_EQ(events.size(), first.size());
    // The replay has to match in order, position and picked object, not only in the number of
    // events.
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(events[i].event, first[i].event) << i;
        EXPECT_EQ(events[i].position, first[i].position) << i;
        EXPECT_EQ(NameOf(events[i].PickedObject()), NameOf(first[i].PickedObject())) << i;
    }
}

}  // namespace
