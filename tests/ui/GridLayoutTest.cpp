/*
 * Checks where a grid layout places and sizes its children. The fixture builds a strip with five
 * items, and each test changes the grid or the items and then reads rectangles straight away,
 * without stepping a frame, so a read has to reflect the latest settings. Positions are measured
 * from the strip's top-left corner with y pointing up, which is why rows further down have more
 * negative y.
 */
#include "UiFixture.h"

#include <vector>

using engine::GameObject;
using engine::GridLayout;
using engine::LayoutRect;
using engine::Vector2;
using ui_test::ExpectNear;

namespace {

// A strip 430 × 120 whose top-left corner is at the canvas's top-left, holding five buttons.
class GridLayoutTest : public ::testing::Test {
protected:
    GridLayoutTest() {
        GameObject* canvas = ui_test::MakeCanvas(1080, 1920);
        strip = ui_test::MakeRect(canvas, "Content", {0, 1}, {0, 1}, {0, 1}, {0, 0}, {430, 120});
        grid = strip->Owner().AddComponent<GridLayout>();
        // Four cells and three gaps take 4 * 100 + 3 * 10 = 430, exactly the strip's width, so a
        // fifth item has to wrap.
        grid->SetCellSize({100, 120});
        grid->SetSpacing({10, 0});
        for (int i = 0; i < 5; ++i) {
            GameObject* item = GameObject::Create("Item" + std::to_string(i), &strip->Owner());
            items.push_back(item->AddComponent<LayoutRect>());
        }
    }

    // Declared first so that it exists before the constructor body creates objects, and is
    // destroyed last.
    engine::World world;
    LayoutRect* strip;
    GridLayout* grid;
    std::vector<LayoutRect*> items;
};

TEST_F(GridLayoutTest, ActiveChildrenFillCellsInOrder) {
    items[1]->Owner().SetActive(false);
    // Flexible: four 100-wide cells with 10 between fit in 430.
    EXPECT_EQ(grid->ColumnCount(4), 4);
    // Cell n has its centre at n * 110 + 50; half the cell height of 120 gives -60.
    const std::vector<Vector2> centres = {{50, -60}, {160, -60}, {270, -60}, {380, -60}};
    for (int i : {0, 2, 3, 4}) {
        // Item 1 is hidden and takes up no cell, so the items after it move forward by one.
        const int cell = i == 0 ? 0 : i - 1;
        ExpectNear(items[i]->AnchoredPosition(), centres[cell], "item " + std::to_string(i));
        ExpectNear(items[i]->Size(), {100, 120}, "cell size");
    }

    items[1]->Owner().SetActive(true);
    ExpectNear(items[2]->AnchoredPosition(), {270, -60}, "shown again, the second child takes its cell back");
    // There is no vertical spacing yet, so the second row's centre is at -(120 + 60) = -180.
    ExpectNear(items[4]->AnchoredPosition(), {50, -180}, "the fifth wraps to the second row");
}

TEST_F(GridLayoutTest, ConstraintsAndPaddingShapeTheGrid) {
    grid->SetConstraint(GridLayout::Constraint::FixedRowCount, 1);
    // The fifth cell's centre is 4 * 110 + 50 = 490, beyond the strip's 430: a fixed row count
    // does not wrap at the width.
    ExpectNear(items[4]->AnchoredPosition(), {490, -60}, "one row holds every child");

    grid->SetConstraint(GridLayout::Constraint::FixedColumnCount, 2);
    grid->SetPadding({5, 0, 7, 0});
    grid->SetSpacing({10, 4});
    // Item 3 is at column 1, row 1. The padding adds 5 on the left and 7 at the top, and a row now
    // advances by 120 + 4.
    ExpectNear(items[3]->AnchoredPosition(), {5 + 110 + 50, -(7 + 124 + 60)}, "second row, second column");

    // Whatever the child's pivot, it fills its cell.
    items[3]->SetPivot({0, 0});
    // The anchored position depends on the pivot, so the cell is checked as a screen rectangle: x
    // from 5 + 110 = 115 to 215, and y down from the canvas height of 2208 units, all times the
    // scale.
    const float scale = ui_test::GameScale(1080);
    ExpectNear(items[3]->ScreenRect(),
               {Vector2(115, 2208 - 7 - 124 - 120) * scale, Vector2(215, 2208 - 7 - 124) * scale},
               "cell on the screen");
}

}  // namespace
