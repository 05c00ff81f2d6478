// Rectangles keep their last layout until something they depend on changes. These cases change
// one input above or beside a widget that was laid out already, then read the widget first
// (before anything between it and the change is read), both at once and after a frame.
#include "UiFixture.h"

#include <functional>
#include <vector>

using engine::GameObject;
using engine::LayoutRect;
using engine::Rect;
using engine::Vector2;
using ui_test::ExpectNear;
using ui_test::MakeRect;

namespace {

// A 1000 × 2000 screen with an unscaled canvas; a panel inset 50 and 100 from its edges
// (900 × 1800, stretched), a 100 × 50 badge pinned to the panel's top-right corner, and
// under the badge a dot stretched over its whole rectangle.
struct Tree {
    GameObject* canvas;
    LayoutRect* panel;
    LayoutRect* badge;
    LayoutRect* dot;
};

// Needs a live World. Setting the screen size on each call also undoes a case that widened the
// screen before.
Tree MakeTree() {
    engine::Application::SetScreenSize(1000, 2000);
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    // With stretched anchors the size delta is added to the parent's size: 1000 - 100 = 900 and
    // 2000 - 200 = 1800. Centred, the panel spans x 50 to 950 and y 100 to 1900.
    LayoutRect* panel = MakeRect(canvas, "Panel", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -200});
    // Anchor and pivot are both the top-right corner, so the badge hangs from (950, 1900) and
    // spans x 850 to 950, y 1850 to 1900.
    LayoutRect* badge = MakeRect(&panel->Owner(), "Badge", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {100, 50});
    LayoutRect* dot = MakeRect(&badge->Owner(), "Dot", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    return {canvas, panel, badge, dot};
}

TEST(LayoutFreshness, AWidgetFollowsAChangeAboveItWithoutItsParentsBeingReadFirst) {
    struct Case {
        const char* what;
        std::function<void(const Tree&)> change;
        Rect dot;  ///< [pixels] where the dot (the badge's rectangle) then is
    };
    // Expected rectangles follow the panel's top-right corner. Resized to 700 wide, the panel
    // still centres on 500, so its right edge is at 850 and the badge starts at 750. With its
    // pivot at the bottom-left, the panel's corner sits on the canvas's corner, so its top-right
    // is (900, 1800).
    const std::vector<Case> cases = {
        {"nothing changed", [](const Tree&) {}, {{850, 1850}, {950, 1900}}},
        {"panel resized", [](const Tree& tree) { tree.panel->SetSizeDelta({-300, -200}); },
         {{750, 1850}, {850, 1900}}},
        {"panel pivot moved to its bottom-left", [](const Tree& tree) { tree.panel->SetPivot({0, 0}); },
         {{800, 1750}, {900, 1800}}},
        {"badge resized", [](const Tree& tree) { tree.badge->SetSize({200, 60}); },
         {{750, 1840}, {950, 1900}}},
        {"screen widened", [](const Tree&) { engine::Application::SetScreenSize(1200, 2000); },
         {{1050, 1850}, {1150, 1900}}},
        {"canvas scaled to twice the pixels per unit",
         [](const Tree& tree) {
             // Match 0 scales by width: 1000 / 500 = 2 pixels per unit. The canvas is then 500 ×
             // 1000 units, the panel's top-right corner (450, 900) units or (900, 1800) pixels,
             // and the badge 200 × 100 pixels.
             auto* scaler = tree.canvas->AddComponent<engine::CanvasScaler>();
             scaler->SetMatch(0);
             scaler->SetReferenceResolution({500, 1000});
         },
         {{700, 1700}, {900, 1800}}},
        {"badge moved to the canvas", [](const Tree& tree) { tree.badge->Owner().SetParent(tree.canvas, false); },
         {{900, 1950}, {1000, 2000}}},
        {"panel moved by hand 100 to the right",
         [](const Tree& tree) { tree.panel->GetTransform().SetLocalPosition({100, 0, 0}); },
         {{950, 1850}, {1050, 1900}}},
        {"badge moved by hand, then given its old anchored position",
         [](const Tree& tree) {
             // The anchored position set next equals the one the badge had before the move. A
             // setter that skipped equal values without noticing the move would leave the badge in
             // the wrong place.
             tree.badge->GetTransform().SetLocalPosition({0, 0, 0});
             tree.badge->SetAnchoredPosition({0, 0});
         },
         {{850, 1850}, {950, 1900}}},
    };
    for (const Case& testCase : cases) {
        engine::World world;
        const Tree tree = MakeTree();
        // The result is not needed: the read and the frame after it make sure a finished layout
        // exists that the change must invalidate.
        tree.dot->ScreenRect();
        world.StepFrame(1.0 / 60);
        testCase.change(tree);
        // The dot is the deepest widget and is read first, so the read itself has to notice a
        // change further up.
        ExpectNear(tree.dot->ScreenRect(), testCase.dot, std::string(testCase.what) + ": read at once");
        world.StepFrame(1.0 / 60);
        ExpectNear(tree.dot->ScreenRect(), testCase.dot, std::string(testCase.what) + ": after a frame");
    }
}

TEST(LayoutFreshness, AHandMovedWidgetKeepsItsNewPlaceThroughLaterLayouts) {
    engine::World world;
    const Tree tree = MakeTree();
    world.StepFrame(1.0 / 60);
    // Local positions count from the panel's centre, and its top-right corner is at (450, 900), so
    // (400, 850) lies 50 left of and 50 below the badge's anchor.
    tree.badge->GetTransform().SetLocalPosition({400, 850, 0});
    world.StepFrame(1.0 / 60);
    ExpectNear(tree.badge->AnchoredPosition(), {-50, -50}, "the move is taken as the anchored position");
    tree.panel->SetSizeDelta({-300, -200});
    // The narrower panel has its right edge at 850 and its top still at 1900; the offset of -50 on
    // both axes gives (800, 1850).
    ExpectNear(tree.badge->ScreenPosition(), {800, 1850}, "and it rides on the resized panel from there");
}

TEST(LayoutFreshness, AFramesPassLaysOutEveryChangedBranchWithoutALayoutRead) {
    // What a drawing backend sees: the Transforms after the frames, no rectangle read between.
    struct Case {
        const char* what;
        std::function<void(const Tree&, engine::World&)> change;
        // A pointer to member lets a case name its widget before the tree for that case has been
        // built.
        LayoutRect* Tree::*widget;
        Vector2 local;  ///< the widget's local x, y after one more frame
    };
    // Local positions count from the parent's pivot. The dot's centre is half of 200 × 60 away
    // from the badge's top-right corner, at (-100, -30). A panel 700 wide has that corner at (350,
    // 900), and an offset of -50 on both axes gives (300, 850). In the grid the badge fills the
    // first cell, whose right edge is at -450 + 100 = -350.
    const std::vector<Case> cases = {
        {"badge resized: the dot stretched over it follows",
         [](const Tree& tree, engine::World&) { tree.badge->SetSize({200, 60}); }, &Tree::dot, {-100, -30}},
        {"panel resized while the badge was hidden, then the badge shown",
         [](const Tree& tree, engine::World& world) {
             // The panel changes and a frame passes while the badge is hidden, so showing it again
             // must bring on the layout it missed.
             tree.badge->Owner().SetActive(false);
             world.StepFrame(1.0 / 60);
             tree.panel->SetSizeDelta({-300, -200});
             world.StepFrame(1.0 / 60);
             tree.badge->Owner().SetActive(true);
         },
         &Tree::badge, {350, 900}},
        {"badge moved by hand, then the panel resized a frame later",
         [](const Tree& tree, engine::World& world) {
             tree.badge->GetTransform().SetLocalPosition({400, 850, 0});
             // This frame lets the move be taken as the anchored position before the panel changes
             // size.
             world.StepFrame(1.0 / 60);
             tree.panel->SetSizeDelta({-300, -200});
         },
         &Tree::badge, {300, 850}},
        {"panel given a grid: nothing marked, every branch laid out",
         [](const Tree& tree, engine::World&) {
             tree.panel->Owner().AddComponent<engine::GridLayout>()->SetCellSize({100, 100});
         },
         &Tree::badge, {-350, 900}},
    };
    for (const Case& testCase : cases) {
        engine::World world;
        const Tree tree = MakeTree();
        world.StepFrame(1.0 / 60);
        testCase.change(tree, world);
        world.StepFrame(1.0 / 60);
        // Read from the Transform on purpose: asking for a rectangle could lay the widget out and
        // hide a branch that the frame had skipped.
        const engine::Vector3 local = (tree.*testCase.widget)->GetTransform().LocalPosition();
        ExpectNear({local.x, local.y}, testCase.local, testCase.what);
    }
}

TEST(LayoutFreshness, ScreenPlacementsFollowAHolderScaledOrMovedSinceTheLastOne) {
    engine::World world;
    const Tree tree = MakeTree();
    GameObject* panel = &tree.panel->Owner();
    LayoutRect* first = MakeRect(panel, "First", {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {10, 10});
    LayoutRect* second = MakeRect(panel, "Second", {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {10, 10});
    // This first placement happens under the unscaled panel, so any screen-to-panel conversion
    // kept from it is out of date once the panel is scaled.
    first->SetScreenPosition({300, 400});
    ExpectNear(first->ScreenPosition(), {300, 400}, "under the panel");
    tree.panel->GetTransform().SetLocalScale({2, 2, 1});
    second->SetScreenPosition({300, 400});
    ExpectNear(second->ScreenPosition(), {300, 400}, "under the scaled panel");
    // Moving the holder also changes the conversion, this time with the scale still at 2, so the
    // next placement must take both into account.
    tree.panel->SetAnchoredPosition({50, 0});
    first->SetScreenPosition({700, 800});
    ExpectNear(first->ScreenPosition(), {700, 800}, "under the moved panel");
}

TEST(LayoutFreshness, GridCellsFollowHiddenSiblingsAndNewCellSizes) {
    engine::World world;
    const Tree tree = MakeTree();
    // A strip along the top edge of the screen.
    LayoutRect* strip = MakeRect(tree.canvas, "Strip", {0, 1}, {0, 1}, {0, 1}, {0, 0}, {900, 100});
    auto* grid = strip->Owner().AddComponent<engine::GridLayout>();
    grid->SetCellSize({100, 100});
    std::vector<LayoutRect*> items;
    for (int i = 0; i < 3; ++i) {
        items.push_back(GameObject::Create("Item", &strip->Owner())->AddComponent<LayoutRect>());
    }
    // The third cell starts at 200, so its centre is at 250; the strip hangs from the top of the
    // screen at 2000, which puts the centre at 1950.
    ExpectNear(items[2]->ScreenPosition(), {250, 1950}, "third cell");
    world.StepFrame(1.0 / 60);

    // Hiding a sibling changes nothing on the third item itself, yet it moves to the second cell,
    // with its centre at 150.
    items[0]->Owner().SetActive(false);
    ExpectNear(items[2]->ScreenPosition(), {150, 1950}, "moves up when a sibling before it is hidden");
    grid->SetCellSize({200, 100});
    // The item is still in the second cell, which now spans 200 to 400.
    ExpectNear(items[2]->ScreenPosition(), {300, 1950}, "and follows a new cell size");
    ExpectNear(items[2]->Size(), {200, 100}, "in size too");
}

TEST(LayoutFreshness, AHolderThatGainsARectangleCarriesTheWidgetsUnderIt) {
    engine::World world;
    const Tree tree = MakeTree();
    GameObject* holder = GameObject::Create("Holder", tree.canvas);
    // The holder has no rectangle yet, so the tip has no parent rectangle to be anchored in; its
    // own size must still come out right.
    LayoutRect* tip = MakeRect(holder, "Tip", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {10, 10});
    ExpectNear(tip->Size(), {10, 10}, "a rectangle under a holder without one");
    world.StepFrame(1.0 / 60);

    // Adding the component after the tip was laid out gives the tip a new parent rectangle,
    // although nothing on the tip has changed.
    LayoutRect* holderRect = holder->AddComponent<LayoutRect>();
    holderRect->SetSize({300, 200});
    // The holder's rectangle is centred on the screen at (500, 1000), so half of 300 × 200 puts
    // its top-right corner at (650, 1100).
    ExpectNear(tip->ScreenPosition(), {650, 1100}, "pinned to the holder's new top-right corner");
}

}  // namespace
