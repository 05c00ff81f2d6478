/*
 * Checks that ShelfPacker hands out spots on a square page that stay inside it and never overlap,
 * padding included, until the page is full. It also covers reuse after Reset and sizes that must
 * be refused.
 */
#include "platform/render/ui/ShelfPacker.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

struct Placed {
    int x, y, width, height;
};

bool Overlap(const Placed& a, const Placed& b) {
    // The strict comparisons let rectangles share an edge, so entries may sit directly against
    // each other's padding.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(ShelfPackerTest, FillsThePageWithoutOverlapsUntilFull) {
    ShelfPacker packer(64, 1);
    std::vector<Placed> placed;
    // Has no bound of its own: it ends when Place finds no room. Widths run through 5 to 11 and
    // heights through 6 to 9.
    for (int i = 0;; ++i) {
        const int width = 5 + i % 7;
        const int height = 6 + i % 4;
        const std::optional<ShelfPacker::Spot> spot = packer.Place(width, height);
        if (!spot) {
            break;
        }
        const Placed entry{spot->x, spot->y, width + 1, height + 1};  // with its padding
        // The limit applies to the entry without its padding, which may hang over the edge of the
        // page.
        EXPECT_LE(spot->x + width, 64);
        EXPECT_LE(spot->y + height, 64);
        for (const Placed& other : placed) {
            ASSERT_FALSE(Overlap(entry, other)) << "entry " << i;
        }
        placed.push_back(entry);
    }
    EXPECT_GT(placed.size(), 30u) << "the page should take most of its area";
    EXPECT_FALSE(packer.Place(5, 6));

    packer.Reset();
    const std::optional<ShelfPacker::Spot> again = packer.Place(5, 6);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->x, 0);
    EXPECT_EQ(again->y, 0);
}

TEST(ShelfPackerTest, RefusesSizesThatCannotFit) {
    ShelfPacker packer(32, 1);
    EXPECT_FALSE(packer.Place(33, 4));
    EXPECT_FALSE(packer.Place(4, 33));
    EXPECT_FALSE(packer.Place(0, 4));
    EXPECT_FALSE(packer.Place(4, -1));
    // The whole page is a legal size, even with a padding of 1.
    EXPECT_TRUE(packer.Place(32, 32));
}

}  // namespace
}  // namespace engine
