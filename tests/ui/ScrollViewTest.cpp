// The horizontal scroll view: how far a finger's slide moves the strip, the limits at both
// ends, and how its touches are kept from the buttons' presses and from the battlefield.

#include "UiFixture.h"

#include "engine_interfaces/Log.h"
#include "platform/GestureFixture.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using engine::Gestures;
using engine::Vector2;

// The strip: cells 200 wide with gaps of 12, seen through a view 600 wide whose bottom-left
// corner stands at (100, 200) on the game's canvas (1242 wide on a 1080-pixel screen).
constexpr float kCell = 200;
constexpr float kGap = 12;
constexpr float kViewWidth = 600;
const Vector2 kViewCorner(100, 200);

class ScrollViewTest : public gesture_test::GestureFixture {
protected:
    ScrollViewTest() {
        engine::GameObject* canvas = ui_test::MakeCanvas(1080, 1920);
        viewRect =
            ui_test::MakeRect(canvas, "Scroll", {0, 0}, {0, 0}, {0, 0}, kViewCorner, {kViewWidth, 300});
        view = viewRect->Owner().AddComponent<engine::ScrollView>();
        content = ui_test::MakeRect(&viewRect->Owner(), "Content", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0, 0},
                                    {0, 300});
        auto* grid = content->Owner().AddComponent<engine::GridLayout>();
        grid->SetCellSize({kCell, 300});
        grid->SetSpacing({kGap, 0});
        grid->SetConstraint(engine::GridLayout::Constraint::FixedRowCount, 1);
    }

    /// Fills the strip with `count` buttons and sizes it as the troop list does.
    void Fill(int count) {
        for (int i = 0; i < count; ++i) {
            engine::GameObject* item =
                engine::GameObject::Create("Item" + std::to_string(i), &content->Owner());
            item->AddComponent<engine::LayoutRect>();
            item->AddComponent<engine::Button>()->AddListener([this, i] { pressed.push_back(i); });
        }
        content->SetWidth(kCell * static_cast<float>(count) + kGap * static_cast<float>(count - 1));
    }

    /// [pixels] the centre of button `index` on the screen now.
    Vector2 CentreOf(int index) const {
        const auto* rect = content->Owner().Children()[index]->GetComponent<engine::LayoutRect>();
        return rect->ScreenRect().Center();
    }
    /// [pixels] a point inside the view, `x` reference units from its left edge.
    static Vector2 InView(float x) {
        const float scale = ui_test::GameScale(1080);
        return {(kViewCorner.x + x) * scale, (kViewCorner.y + 150) * scale};
    }
    /// One finger down at `from`, moved in two steps by `dx` pixels, lifted there.
    static void Slide(const Vector2& from, float dx) {
        Gestures::TouchDown(1, from);
        Gestures::TouchMove(1, from + Vector2(dx * 0.5f, 0));
        Gestures::TouchMove(1, from + Vector2(dx, 0));
        Gestures::TouchUp(1, from + Vector2(dx, 0));
    }

    engine::LayoutRect* viewRect = nullptr;
    engine::ScrollView* view = nullptr;
    engine::LayoutRect* content = nullptr;
    std::vector<int> pressed;
};

TEST_F(ScrollViewTest, ASlideMovesTheStripWithTheFingerAndStopsAtBothEnds) {
    const float scale = ui_test::GameScale(1080);
    struct Case {
        const char* what;
        int buttons;
        std::vector<float> slides;  // [pixels] one after the other
        float offset;               // [reference units]
    } cases[] = {
        {"a slide left moves the strip as far as the finger", 10, {-300}, 300 / scale},
        {"the strip's end stops at the view's right edge", 10, {-3000}, 2108 - kViewWidth},
        {"no gap opens before the strip's start", 10, {300}, 0},
        {"and back from the end to the start", 10, {-3000, 250, 5000}, 0},
        {"a strip narrower than the view stays at its start", 2, {-300, 100}, 0},
        {"a strip a little wider than the view moves by the difference", 3, {-300}, 624 - kViewWidth},
    };
    for (const Case& c : cases) {
        while (!content->Owner().Children().empty()) {
            engine::GameObject::DestroyNow(content->Owner().Children().front().get());
        }
        Fill(c.buttons);
        view->SetOffset(0);
        for (float dx : c.slides) {
            Slide(InView(300), dx);
        }
        EXPECT_NEAR(view->Offset(), c.offset, 0.05f) << c.what;
        EXPECT_NEAR(content->ScreenRect().min.x, (kViewCorner.x - c.offset) * scale, 0.05f) << c.what;
    }
    EXPECT_TRUE(pressed.empty()) << "slides press nothing";
}

TEST_F(ScrollViewTest, ASlideOverAButtonNeitherPressesItNorReachesTheField) {
    Fill(10);
    const Vector2 onButton = CentreOf(1);
    Slide(onButton, -200);
    EXPECT_GT(view->Offset(), 0) << "the strip moved";
    EXPECT_TRUE(pressed.empty()) << "the button under the finger stays unpressed";
    EXPECT_TRUE(events.empty()) << "no drag or swipe for the camera";

    Gestures::Tap(CentreOf(2));
    EXPECT_EQ(pressed, std::vector<int>{2}) << "a tap still presses";
    const float offset = view->Offset();
    Gestures::TouchDown(1, CentreOf(3));
    Gestures::TouchMove(1, CentreOf(3) + Vector2(Gestures::MoveThreshold() * 0.5f, 0));
    Gestures::TouchUp(1, CentreOf(3));
    EXPECT_EQ(pressed, (std::vector<int>{2, 3})) << "a finger that wobbles within the threshold taps";
    EXPECT_FLOAT_EQ(view->Offset(), offset) << "and does not scroll";
    view->SetOffset(0);
    Gestures::Tap(InView(kCell + kGap * 0.5f));
    EXPECT_EQ(pressed, (std::vector<int>{2, 3})) << "the gap between two buttons presses neither";
    EXPECT_TRUE(events.empty()) << "a tap in a gap of the strip is the strip's too";
}

TEST_F(ScrollViewTest, ButtonsSlidOutOfTheViewCannotBePressedWhereTheyStand) {
    Fill(10);
    view->SetOffset(700);  // the first three buttons lie left of the view
    const Vector2 hidden = CentreOf(1);
    ASSERT_LT(hidden.x, InView(0).x);
    EXPECT_EQ(Gestures::ButtonAt(hidden), nullptr);
    Gestures::Tap(hidden);
    EXPECT_TRUE(pressed.empty());
    EXPECT_EQ(Count(engine::GestureEvent::SimpleTap), 1) << "a touch outside the view is the field's";
}

TEST_F(ScrollViewTest, AContentPathThatNamesNothingIsLoggedAndScrollsNothing) {
    engine::LogCapture log;
    engine::GameObject* object = engine::GameObject::Create("Lonely", &viewRect->Owner());
    object->AddComponent<engine::LayoutRect>();
    auto* lonely = object->AddComponent<engine::ScrollView>();
    lonely->Load({{"content", "Strip"}});
    lonely->ScrollBy(-100);
    lonely->SetOffset(50);
    EXPECT_EQ(lonely->Offset(), 0);
    EXPECT_EQ(lonely->ScrollRange(), 0);
    EXPECT_EQ(log.CountStartingWith("ScrollView \"Lonely\": no rectangle at content path \"Strip\""), 1)
        << "logged once";
}

}  // namespace
