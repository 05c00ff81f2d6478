// Real X input reaches the gesture recogniser through the window: xdotool moves and clicks the
// pointer of a private Xvfb display over the game's window.

#include "window/WindowFixture.h"

#include "engine_interfaces/ui/Button.h"
#include "engine_interfaces/ui/Canvas.h"
#include "engine_interfaces/ui/LayoutRect.h"
#include "platform/sdl/SdlInput.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::GestureEvent;
using engine::Vector2;
using window_test::WindowFixture;

class InputTest : public WindowFixture {
protected:
    /// [pixels, bottom-left origin] where the centre of window point (x, y) lands.
    static Vector2 Pixel(int x, int y) { return {x + 0.5f, kHeight - (y + 0.5f)}; }

    /// The one event of `kind`, which the test expects exactly once.
    const engine::Gesture& Only(GestureEvent kind) const {
        for (const engine::Gesture& gesture : events) {
            if (gesture.event == kind) {
                return gesture;
            }
        }
        ADD_FAILURE() << "no event of kind " << static_cast<int>(kind);
        return events.front();
    }
};

TEST_F(InputTest, AClickIsATapWhereThePointerIsWithYCountedFromTheBottom) {
    ASSERT_TRUE(RunWhile("mousemove --window %1 100 200 click 1", [this] {
        return Count(GestureEvent::SimpleTap) == 1;
    })) << Recorded();
    EXPECT_EQ(Kinds(), std::vector<GestureEvent>{GestureEvent::SimpleTap});
    EXPECT_EQ(events[0].position, Pixel(100, 200));
    EXPECT_EQ(events[0].PickedObject(), ground) << "the tap picked the ground under the camera";
}

TEST_F(InputTest, APressedMoveIsADragThatEndsOnRelease) {
    ASSERT_TRUE(
        RunWhile("mousemove --window %1 270 700 mousedown 1 mousemove --window %1 270 500 "
                 "sleep 0.1 mousemove --window %1 300 300 mouseup 1",
                 [this] { return Count(GestureEvent::DragEnd) == 1; }))
        << Recorded();
    const std::vector<GestureEvent> kinds = Kinds();
    ASSERT_GE(kinds.size(), 4u);
    EXPECT_EQ(kinds.front(), GestureEvent::DragStart);
    EXPECT_EQ(kinds.back(), GestureEvent::DragEnd);
    EXPECT_EQ(Count(GestureEvent::SimpleTap), 0);
    Vector2 path{0, 0};
    for (const engine::Gesture& gesture : events) {
        path += gesture.deltaPosition;
    }
    EXPECT_EQ(path, Pixel(300, 300) - Pixel(270, 700)) << "the deltas add up to the pointer's way, y up";
}

TEST_F(InputTest, AWheelNotchIsAWholePinchAtThePointer) {
    // X buttons 4 and 5 are the wheel turned up (spreading) and down.
    ASSERT_TRUE(RunWhile("mousemove --window %1 200 300 click 4",
                         [this] { return Count(GestureEvent::TwoFingerTouchUp) == 1; }));
    EXPECT_EQ(Kinds(), (std::vector<GestureEvent>{GestureEvent::Pinch, GestureEvent::TwoFingerTouchUp}));
    EXPECT_FLOAT_EQ(Only(GestureEvent::Pinch).deltaPinch, engine::SdlInput::kWheelPinchPixels);
    EXPECT_EQ(Only(GestureEvent::Pinch).position, Pixel(200, 300));

    events.clear();
    ASSERT_TRUE(RunWhile("mousemove --window %1 200 300 click 5",
                         [this] { return Count(GestureEvent::Pinch) == 1; }));
    EXPECT_FLOAT_EQ(Only(GestureEvent::Pinch).deltaPinch, -engine::SdlInput::kWheelPinchPixels);
}

TEST_F(InputTest, AClickOnAButtonPressesItAndNeverReachesTheBattlefield) {
    // A 200 x 100 button whose centre is window point (270, 880), near the bottom edge.
    engine::GameObject* canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::GameObject* confirm = engine::GameObject::Create("Confirm", canvas);
    auto* rect = confirm->AddComponent<engine::LayoutRect>();
    rect->SetSizeDelta({200, 100});
    rect->SetAnchoredPosition(Pixel(270, 880) - Vector2(kWidth / 2.0f, kHeight / 2.0f));
    int clicks = 0;
    confirm->AddComponent<engine::Button>()->AddListener([&clicks] { ++clicks; });

    ASSERT_TRUE(RunWhile("mousemove --window %1 270 880 click 1", [&clicks] { return clicks == 1; }));
    EXPECT_TRUE(events.empty()) << "the battlefield saw the button's touch";

    // The same click beside the button is the battlefield's.
    ASSERT_TRUE(RunWhile("mousemove --window %1 270 700 click 1",
                         [this] { return Count(GestureEvent::SimpleTap) == 1; }));
    EXPECT_EQ(clicks, 1);
}

// A touch screen's fingers come as SDL finger events (Xvfb has no touch device, so the test
// queues them as SDL would): fractions of the window from its top-left corner.
void PushFinger(Uint32 type, unsigned window, SDL_FingerID finger, float x, float y) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.touchId = 7;
    event.tfinger.fingerId = finger;
    event.tfinger.x = x;
    event.tfinger.y = y;
    event.tfinger.windowID = window;
    SDL_PushEvent(&event);
}

TEST_F(InputTest, TouchScreenFingersTapAndPinchAndTheirMouseCopiesCountForNothing) {
    const unsigned id = window->Id();
    PushFinger(SDL_FINGERDOWN, id, 11, 0.25f, 0.25f);
    PushFinger(SDL_FINGERUP, id, 11, 0.25f, 0.25f);
    SDL_Event copy{};  // the mouse click SDL makes of a touch
    copy.button = {
        SDL_MOUSEBUTTONDOWN, 0, id, SDL_TOUCH_MOUSEID, SDL_BUTTON_LEFT, SDL_PRESSED, 1, 0, 135, 240};
    SDL_PushEvent(&copy);
    copy.button.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&copy);
    ASSERT_TRUE(RunUntil([this] { return !events.empty(); }));
    EXPECT_EQ(Kinds(), std::vector<GestureEvent>{GestureEvent::SimpleTap}) << Recorded();
    EXPECT_EQ(events[0].position, Vector2(135, 720))
        << "a quarter in from the left, a quarter down from the top";

    // Two fingers spreading evenly, both moved in one poll: a pinch, not a two-finger swipe.
    events.clear();
    PushFinger(SDL_FINGERDOWN, id, 21, 0.4f, 0.5f);
    PushFinger(SDL_FINGERDOWN, id, 22, 0.6f, 0.5f);
    PushFinger(SDL_FINGERMOTION, id, 21, 0.3f, 0.5f);
    PushFinger(SDL_FINGERMOTION, id, 22, 0.7f, 0.5f);
    PushFinger(SDL_FINGERUP, id, 21, 0.3f, 0.5f);
    PushFinger(SDL_FINGERUP, id, 22, 0.7f, 0.5f);
    ASSERT_TRUE(RunUntil([this] { return Count(GestureEvent::TwoFingerTouchUp) == 1; })) << Recorded();
    EXPECT_EQ(Kinds(), (std::vector<GestureEvent>{GestureEvent::Pinch, GestureEvent::TwoFingerTouchUp}));
    EXPECT_NEAR(Only(GestureEvent::Pinch).deltaPinch, 0.2f * kWidth, 0.01f);
    EXPECT_EQ(engine::Gestures::TouchCount(), 0);
}

TEST_F(InputTest, LosingTheFocusLiftsTheFingersWithoutATap) {
    const unsigned id = window->Id();
    PushFinger(SDL_FINGERDOWN, id, 31, 0.5f, 0.5f);
    PushFinger(SDL_FINGERMOTION, id, 31, 0.5f, 0.3f);
    SDL_Event focus{};
    focus.window = {SDL_WINDOWEVENT, 0, id, SDL_WINDOWEVENT_FOCUS_LOST, 0, 0, 0, 0, 0};
    SDL_PushEvent(&focus);
    PushFinger(SDL_FINGERUP, id, 31, 0.5f, 0.3f);  // lifted elsewhere: no longer ours
    ASSERT_TRUE(RunUntil([this] { return Count(GestureEvent::DragEnd) == 1; })) << Recorded();
    EXPECT_EQ(Kinds().front(), GestureEvent::DragStart);
    EXPECT_EQ(Count(GestureEvent::SimpleTap), 0);
    EXPECT_EQ(engine::Gestures::TouchCount(), 0);
}

}  // namespace
