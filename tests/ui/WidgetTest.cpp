/*
 * Checks a button, a fillable image and a scroll bar through their public calls. The button tests
 * register callbacks that append words to a shared list and compare that list with the presses
 * made. The fraction tests set out-of-range numbers and read back the stored value or the handle's
 * anchors and size. No test steps a frame, so each result has to be there as soon as the call
 * returns.
 */
#include "UiFixture.h"

#include "engine_interfaces/Log.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using engine::Button;
using engine::GameObject;
using engine::ScrollBar;

namespace {

class ButtonTest : public ::testing::Test {
protected:
    // Members are constructed in this order, so the world exists when Create runs and is destroyed
    // after the other members.
    engine::World world;
    Button* button = GameObject::Create("Produce")->AddComponent<Button>();
    std::vector<std::string> pressed;
};

TEST_F(ButtonTest, ListenersRunInOrderUntilRemoved) {
    button->AddListener([this] { pressed.push_back("first"); });
    const int second = button->AddListener([this] { pressed.push_back("second"); });
    EXPECT_TRUE(button->Click());
    button->RemoveListener(second);
    button->RemoveListener(12345);  // unknown tokens are ignored
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(pressed, (std::vector<std::string>{"first", "second", "first"}));
}

// Each block is lifted before the next is set, so every refusal has one cause: not interactable,
// then an inactive owner, then a disabled component.
TEST_F(ButtonTest, PressesAreIgnoredWhileNotInteractableOrHidden) {
    button->AddListener([this] { pressed.push_back("press"); });
    button->SetInteractable(false);
    EXPECT_FALSE(button->Click());
    button->SetInteractable(true);
    button->Owner().SetActive(false);
    EXPECT_FALSE(button->Click());
    button->Owner().SetActive(true);
    button->SetEnabled(false);
    EXPECT_FALSE(button->Click());
    EXPECT_TRUE(pressed.empty());
}

TEST_F(ButtonTest, ListenersMayChangeTheListOrDestroyTheButton) {
    // Captured by reference, since the token is known only once the second listener has been
    // added, after the first lambda is built.
    int later = 0;
    button->AddListener([&] {
        pressed.push_back("remover");
        button->RemoveListener(later);
        button->AddListener([this] { pressed.push_back("added"); });
    });
    later = button->AddListener([this] { pressed.push_back("removed"); });
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(pressed, (std::vector<std::string>{"remover"})) << "removed skipped, added waits";

    // The second half starts with no listeners, but pressed still holds "remover", so a size of 1
    // below means that nothing was appended.
    button->RemoveAllListeners();
    button->AddListener([this] { GameObject::DestroyNow(&button->Owner()); });
    button->AddListener([this] { pressed.push_back("after destruction"); });
    // The click destroys the button, so the check after it reads only the list.
    button->Click();
    EXPECT_EQ(pressed.size(), 1u) << "a destroyed button runs no further listener";
}

TEST(WidgetFractions, FillAmountsAndBarSizesStayWithinZeroAndOne) {
    engine::World world;
    GameObject* object = GameObject::Create("Mask");
    auto* mask = object->AddComponent<engine::Image>();
    auto* bar = object->AddComponent<ScrollBar>();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float set;
        float expected;
    };
    // The cases share one mask and one bar, so their order counts: NaN follows 1.7, which left 1
    // behind, and reading 0 shows that NaN is replaced and not merely ignored.
    for (const Case& c :
         std::vector<Case>{{0.3f, 0.3f}, {-0.5f, 0}, {1.7f, 1}, {nan, 0}, {inf, 1}, {-inf, 0}}) {
        mask->SetFillAmount(c.set);
        bar->SetSize(c.set);
        bar->SetValue(c.set);
        EXPECT_EQ(mask->FillAmount(), c.expected) << c.set;
        EXPECT_EQ(bar->Size(), c.expected) << c.set;
        EXPECT_EQ(bar->Value(), c.expected) << c.set;
    }
}

TEST(WidgetFractions, BarSizeDrivesTheHandleAlongItsDirection) {
    engine::World world;
    GameObject* canvas = ui_test::MakeCanvas(1080, 1920);
    engine::LayoutRect* track =
        ui_test::MakeRect(canvas, "Bar", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {200, 20});
    engine::LayoutRect* handle =
        ui_test::MakeRect(&track->Owner(), "Handle", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* bar = track->Owner().AddComponent<ScrollBar>();

    bar->SetSize(0.3f);
    ui_test::ExpectNear(handle->Size(), {60, 20}, "30 % of the track");
    ui_test::ExpectNear(handle->AnchorMin(), {0, 0}, "from the left end");
    // The handle's start travels over what its size leaves free: at value 1 it lies at 1 - 0.3 =
    // 0.7.
    bar->SetValue(1);
    ui_test::ExpectNear(handle->AnchorMin(), {0.7f, 0}, "slid to the far end");
    bar->SetDirection(ScrollBar::Direction::TopToBottom);
    bar->SetValue(0);
    ui_test::ExpectNear(handle->AnchorMax(), {1, 1}, "top to bottom starts at the top");
    ui_test::ExpectNear(handle->AnchorMin(), {0, 0.7f}, "and covers 30 % downwards");
}

TEST(WidgetFractions, FillOriginMustSuitTheMethod) {
    engine::World world;
    engine::LogCapture log;
    auto* mask = GameObject::Create("Mask")->AddComponent<engine::Image>();
    // No origin has been set yet, so Left is the result of the method change alone.
    mask->SetFillMethod(engine::FillMethod::Horizontal);
    EXPECT_EQ(mask->GetFillOrigin(), engine::FillOrigin::Left) << "top does not suit a horizontal bar";
    EXPECT_FALSE(mask->SetFillOrigin(engine::FillOrigin::TopLeft));
    EXPECT_TRUE(log.Contains("Image \"Mask\": fill origin does not suit its fill method"));
    EXPECT_TRUE(mask->SetFillOrigin(engine::FillOrigin::Right));
    mask->SetFillMethod(engine::FillMethod::Radial360);
    EXPECT_EQ(mask->GetFillOrigin(), engine::FillOrigin::Right) << "kept when it suits the new method";
}

}  // namespace
