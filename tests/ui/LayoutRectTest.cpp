/*
 * Checks where rectangles anchored to a scaled canvas land on the screen, and how screen, world
 * and canvas positions convert into one another. Each test declares its World before creating
 * objects, because the helpers take no world argument; all but the match test then set the screen
 * size through MakeCanvas and hang widgets below it. Expected values are worked out in reference
 * units and multiplied by GameScale, since ScreenRect and ScreenPosition answer in pixels while
 * Size and AnchoredPosition stay in reference units. Screen coordinates grow upwards from the
 * bottom-left corner.
 */
#include "UiFixture.h"

#include "engine_interfaces/Templates.h"

#include <vector>

using engine::GameObject;
using engine::LayoutRect;
using engine::Rect;
using engine::Vector2;
using ui_test::ExpectNear;
using ui_test::MakeCanvas;
using ui_test::MakeRect;

namespace {

// The canvas height follows from the other two as height * 1242 / width: 1920 * 1242 / 1080 = 2208
// and 2048 * 1242 / 1536 = 1656. A new screen needs the same sum, or the canvas size check fails.
struct Screen {
    int width;
    int height;
    float canvasHeight;  ///< [reference units] 1242 wide
};
const Screen kPhone{1080, 1920, 2208};
const Screen kTablet{1536, 2048, 1656};

// With match 0 only the width sets the scale, so the reference height of 2688 has no effect: the
// phone gets 1080 / 1242, about 0.870 pixels per unit, and the tablet 1536 / 1242, about 1.237.
TEST(LayoutRect, CanvasScalerKeepsTheReferenceWidth) {
    for (const Screen& screen : {kPhone, kTablet}) {
        engine::World world;
        GameObject* canvasObject = MakeCanvas(screen.width, screen.height);
        const auto* canvas = canvasObject->GetComponent<engine::Canvas>();
        EXPECT_NEAR(canvas->ScaleFactor(), ui_test::GameScale(screen.width), 1e-5f);
        ExpectNear(canvas->Size(), {1242, screen.canvasHeight}, "canvas size");
        ExpectNear(canvasObject->GetComponent<LayoutRect>()->ScreenRect(),
                   {{0, 0}, {float(screen.width), float(screen.height)}}, "the canvas covers the screen");
    }
}

TEST(LayoutRect, MatchBlendsWidthAndHeightRatios) {
    engine::World world;
    auto* scaler = GameObject::Create("Canvas")->AddComponent<engine::CanvasScaler>();
    scaler->SetReferenceResolution({1000, 1000});
    // The blend multiplies powers of the two ratios instead of averaging them: 2^0.5 * 0.5^0.5 =
    // 1, where a plain average would give 1.25.
    scaler->SetMatch(0.5f);
    // Twice as wide and half as high: the two cancel out in the middle.
    EXPECT_NEAR(scaler->ScaleFactor({2000, 500}), 1.0f, 1e-5f);
    // Match 1 takes the height ratio alone, 500 / 1000 = 0.5, and the canvas is the screen divided
    // by it: 2000 / 0.5 = 4000 by 500 / 0.5 = 1000.
    scaler->SetMatch(1);
    ExpectNear(scaler->CanvasSize({2000, 500}), {4000, 1000}, "match 1 keeps the reference height");
    EXPECT_EQ(scaler->ScaleFactor({0, 0}), 1.0f) << "an empty screen does not divide by zero";
}

TEST(LayoutRect, AnchorsAndPivotsPlaceRectanglesOnPhoneAndTablet) {
    struct Case {
        const char* what;
        Vector2 anchorMin, anchorMax, pivot, position, sizeDelta;
        // [reference units, from the canvas's bottom-left] on a phone, then on a tablet
        Rect phone, tablet;
    };
    // With a point anchor the pivot stands at anchor * canvas size + position, and the rectangle
    // spreads from there. The troop panel's pivot is at (621, 245), so it reaches 300 units to
    // each side and 160 up and down. On a stretched axis sizeDelta is added to the span between
    // the anchors, so the top bar is 1242 - 40 = 1202 wide. The case anchored at the bottom keeps
    // its numbers on the tablet; the others shift or shrink with the canvas height.
    const std::vector<Case> cases = {
        {"troop panel: bottom centre, 245 up",
         {0.5f, 0},
         {0.5f, 0},
         {0.5f, 0.5f},
         {0, 245},
         {600, 320},
         {{321, 85}, {921, 405}},
         {{321, 85}, {921, 405}}},
        {"counter in the top-right corner",
         {1, 1},
         {1, 1},
         {1, 1},
         {-20, -30},
         {100, 50},
         {{1122, 2128}, {1222, 2178}},
         {{1122, 1576}, {1222, 1626}}},
        {"bar stretched across the top",
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {0, 0},
         {-40, 100},
         {{20, 2108}, {1222, 2208}},
         {{20, 1556}, {1222, 1656}}},
        {"full-screen panel",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {0, 0},
         {{0, 0}, {1242, 2208}},
         {{0, 0}, {1242, 1656}}},
        {"centred picture, pivot at its bottom-left",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {10, 20},
         {200, 100},
         {{631, 1124}, {831, 1224}},
         {{631, 848}, {831, 948}}},
    };
    for (const Screen& screen : {kPhone, kTablet}) {
        engine::World world;
        GameObject* canvas = MakeCanvas(screen.width, screen.height);
        const float scale = ui_test::GameScale(screen.width);
        for (const Case& c : cases) {
            const LayoutRect* rect =
                MakeRect(canvas, c.what, c.anchorMin, c.anchorMax, c.pivot, c.position, c.sizeDelta);
            const Rect& expected = screen.width == kPhone.width ? c.phone : c.tablet;
            ExpectNear(rect->ScreenRect(), {expected.min * scale, expected.max * scale},
                       std::string(c.what) + " at " + std::to_string(screen.width));
            // The size is not converted to pixels: the troop panel is 600 by 320 on both screens.
            ExpectNear(rect->Size(), expected.Size(), std::string(c.what) + " size");
        }
    }
}

TEST(LayoutRect, ChildrenFollowTheirParentsPlacementScaleAndSize) {
    engine::World world;
    GameObject* canvas = MakeCanvas(kPhone.width, kPhone.height);
    const float scale = ui_test::GameScale(kPhone.width);
    LayoutRect* panel = MakeRect(canvas, "Panel", {0, 0}, {0, 0}, {0, 0}, {100, 200}, {400, 300});
    // An arrow pinned 10 units inside the panel's right edge, at mid-height.
    LayoutRect* arrow =
        MakeRect(&panel->Owner(), "Arrow", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-10, 0}, {40, 20});
    // The panel covers (100, 200) to (500, 500), so the arrow's anchor is at (500, 350). Its pivot
    // stands 10 units left of that, at (490, 350), and the 40 by 20 arrow lies to the left of its
    // pivot.
    ExpectNear(arrow->ScreenRect(), {Vector2(450, 340) * scale, Vector2(490, 360) * scale},
               "inside the panel");

    // The panel's pivot is its bottom-left corner, so only the right edge moves, from 500 to 700,
    // and the arrow's pivot goes from 490 to 690.
    panel->SetWidth(600);
    ExpectNear(arrow->ScreenRect(), {Vector2(650, 340) * scale, Vector2(690, 360) * scale},
               "the arrow keeps to the widened panel's edge");
    ExpectNear(panel->Size(), {600, 300}, "the height is kept");

    // A scale of -1 flips the widget about its pivot (here its right edge).
    arrow->GetTransform().SetLocalScale({-1, 1, 1});
    // ScreenRect keeps min below max under a negative scale: mirrored about x = 690, the span 650
    // to 690 becomes 690 to 730.
    ExpectNear(arrow->ScreenRect(), {Vector2(690, 340) * scale, Vector2(730, 360) * scale}, "flipped");
    arrow->GetTransform().SetLocalScale({1, 1, 1});
    // The panel scales about its own pivot at (100, 200). The arrow's pivot lies (590, 150) away
    // from it, doubled (1180, 300), which puts it at (1280, 500), and the arrow itself grows to 80
    // by 40.
    panel->GetTransform().SetLocalScale({2, 2, 1});
    ExpectNear(arrow->ScreenRect(), {Vector2(1200, 480) * scale, Vector2(1280, 520) * scale},
               "a scaled parent scales its children");
}

TEST(LayoutRect, CanvasFollowsTheScreenAndCarriesAnchoredChildren) {
    engine::World world;
    GameObject* canvas = MakeCanvas(kPhone.width, kPhone.height);
    LayoutRect* top = MakeRect(canvas, "Top", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -10}, {200, 50});
    ExpectNear(top->ScreenPosition(), {540, 1920 - 10 * ui_test::GameScale(1080)}, "top edge on a phone");

    engine::Application::SetScreenSize(kTablet.width, kTablet.height);
    // The new screen size reaches the widgets through a frame: the step lays the canvas out at its
    // new scale, and x goes from 540 to 768, half of 1536.
    world.StepFrame(1.0 / 60);
    ExpectNear(top->GetTransform().Position(), {768, 2048 - 10 * ui_test::GameScale(1536)},
               "laid out again in the frame after the screen changed");
    ExpectNear(top->AnchoredPosition(), {0, -10}, "the anchored position stays");
}

TEST(LayoutRect, MovingTheTransformMovesTheAnchoredPosition) {
    engine::World world;
    GameObject* canvas = MakeCanvas(kPhone.width, kPhone.height);
    const float scale = ui_test::GameScale(kPhone.width);
    LayoutRect* tip = MakeRect(canvas, "Tip", {0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 50}, {100, 40});

    // Tweens move the local position: y 62 above the canvas centre.
    tip->GetTransform().SetLocalPosition({0, 62, 0});
    // Local positions count from the canvas centre, anchored ones from the anchor on the bottom
    // edge. The two origins are 2208 / 2 = 1104 units apart, so 62 reads back as 1166.
    ExpectNear(tip->AnchoredPosition(), {0, 62 + kPhone.canvasHeight / 2},
               "local moves read back as anchored");

    // Bars are put at screen points: world space under a canvas is screen space.
    tip->GetTransform().SetPosition({300, 400, 0});
    ExpectNear(tip->ScreenPosition(), {300, 400}, "world position set by hand");
    // A pixel is 1242 / 1080 = 1.15 units here, so 240 pixels left of the anchor and 400 above it
    // read as (-276, 460).
    ExpectNear(tip->AnchoredPosition(), {(300 - 540) / scale, 400 / scale}, "and its anchored position");

    tip->SetScreenPosition({100, 150});
    ExpectNear(tip->ScreenPosition(), {100, 150}, "screen position");
    const auto* canvasComponent = canvas->GetComponent<engine::Canvas>();
    // The canvas centre is pixel (540, 960), so (100, 150) becomes (-440 * 1.15, -810 * 1.15) =
    // (-506, -931.5).
    ExpectNear(canvasComponent->ScreenToCanvas({100, 150}), {(100 - 540) / scale, (150 - 960) / scale},
               "screen to canvas units from the centre");
    ExpectNear(canvasComponent->CanvasToScreen(canvasComponent->ScreenToCanvas({100, 150})), {100, 150},
               "and back");
    // The widget's own space starts at its pivot, just put at (100, 150), and counts in reference
    // units, so 5 * scale pixels to the right come back as 5.
    ExpectNear(tip->ScreenToLocal({100 + 5 * scale, 150}), {5, 0}, "screen to the widget's own space");
}

TEST(LayoutRect, WidgetFollowsAWorldPointThroughTheProjection) {
    engine::World world;
    GameObject* canvas = MakeCanvas(kPhone.width, kPhone.height);
    LayoutRect* prompt =
        MakeRect(canvas, "Prompt", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 80});
    // A camera looking down the z axis: 10 pixels per world unit, depth = z.
    const engine::WorldToScreenFunction project = [](const engine::Vector3& p) {
        return engine::Vector3(540 + 10 * p.x, 960 + 10 * p.y, p.z);
    };

    // The point projects to (540 + 30, 960 - 20) = (570, 940), and the offset adds 50 pixels
    // without canvas scaling. The projected depth of 5 is not carried into the widget's z.
    EXPECT_TRUE(engine::PlaceAtWorldPoint(*prompt, {3, -2, 5}, project, {0, 50}));
    ExpectNear(prompt->ScreenPosition(), {570, 990}, "50 pixels above the projection");
    EXPECT_EQ(prompt->GetTransform().Position().z, 0) << "depth 0";

    // Both refused points would project to (540, 960), so finding the widget still at (570, 990)
    // afterwards proves that neither call moved it.
    EXPECT_FALSE(engine::PlaceAtWorldPoint(*prompt, {0, 0, -1}, project)) << "behind the camera";
    EXPECT_FALSE(engine::PlaceAtWorldPoint(*prompt, {0, 0, 1}, nullptr)) << "no camera";
    ExpectNear(prompt->ScreenPosition(), {570, 990}, "left where it was");
}

TEST(LayoutRect, CloneOfAMovedWidgetKeepsItsPlace) {
    engine::World world;
    // The JSON names its components by type, so the UI types are registered before anything is
    // instantiated.
    engine::RegisterUIComponents();
    GameObject* canvas = MakeCanvas(kPhone.width, kPhone.height);
    const auto source = std::make_shared<const engine::Template>(
        "bar", nlohmann::json::parse(R"({"name": "Bar", "components": [
            {"type": "LayoutRect", "anchor": [0.5, 0], "position": [0, 245], "size": [100, 10]}]})"));
    GameObject* bar = engine::Templates::Instantiate(source, canvas);
    auto* rect = bar->GetComponent<LayoutRect>();
    ExpectNear(rect->AnchoredPosition(), {0, 245}, "from the template");
    // The template alone puts the bar at x 540 and y 245 * 1080 / 1242, about 213 pixels. Moving
    // it before the copy is made shows that cloning carries the live placement and not the
    // template's.
    rect->SetScreenPosition({200, 300});

    GameObject* copy = engine::Templates::Clone(*bar, canvas);
    ExpectNear(copy->GetComponent<LayoutRect>()->ScreenPosition(), {200, 300},
               "the copy stands where the original is");
}

}  // namespace
