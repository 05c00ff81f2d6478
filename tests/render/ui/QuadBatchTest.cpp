/*
 * Checks how QuadBatch turns textured polygons into vertices, indices and as few draws as the
 * overlaps allow. Widgets of one texture may be moved into a shared draw, but where two widgets
 * overlap, the one added later must still be drawn later. The tests add widgets through AddWidget,
 * call Finish, and then read the draws and indices. DrawPositions recovers the final order from
 * the index buffer, so that it can be compared with the order of adding.
 */
#include "platform/render/ui/QuadBatch.h"

#include <gtest/gtest.h>

#include <map>

namespace engine {
namespace {

const Vector4 kWhite{1, 1, 1, 1};

/// A 10 × 10 square with its bottom-left corner at (x, y).
std::array<UiCorner, 4> Square(float x, float y) {
    // The corners run counter-clockwise from the bottom-left. The second texture coordinate is 1
    // at the bottom and 0 at the top, against the direction of y.
    return {{{{x, y}, {0, 1}}, {{x + 10, y}, {1, 1}}, {{x + 10, y + 10}, {1, 0}}, {{x, y + 10}, {0, 0}}}};
}

/// Adds one widget of one square; returns its first vertex.
uint32_t AddWidget(QuadBatch& batch, uint32_t texture, float x, float y) {
    // The vertex count before adding is the index of the square's first vertex. It serves as the
    // widget's identity, since it can be found again in the index buffer however the draws are
    // arranged.
    const auto first = static_cast<uint32_t>(batch.Vertices().size());
    batch.BeginGroup();
    const std::array<UiCorner, 4> square = Square(x, y);
    batch.AddPolygon(texture, UiShading::Color, kWhite, square);
    return first;
}

/// Where each widget (by its first vertex) comes in the drawing order.
std::map<uint32_t, size_t> DrawPositions(const QuadBatch& batch) {
    // Works only when every polygon in the batch is a square. Each one then takes six indices,
    // fanned as 0, 1, 2, 0, 2, 3 from its first vertex, so every sixth index names a widget and i
    // / 6 is its place in the order.
    std::map<uint32_t, size_t> positions;
    for (size_t i = 0; i < batch.Indices().size(); i += 6) {
        positions.emplace(batch.Indices()[i], i / 6);
    }
    return positions;
}

// The squares start 20 apart and are 10 wide, so none overlap and the order between textures is
// free. Six widgets collapse into one draw for each texture, with 6 × 6 = 36 indices in total.
TEST(QuadBatchTest, ApartWidgetsOfOneTextureShareADraw) {
    QuadBatch batch;
    for (int i = 0; i < 6; ++i) {
        AddWidget(batch, i % 2 == 0 ? 7 : 9, i * 20.0f, 0);  // alternating textures, side by side
    }
    batch.Finish();
    ASSERT_EQ(batch.Draws().size(), 2u);
    EXPECT_EQ(batch.Draws()[0].indexCount + batch.Draws()[1].indexCount, 36u);
    EXPECT_EQ(batch.PolygonCount(), 6);

    // A cleared batch has to finish as an empty one, with nothing left from the previous contents.
    batch.Clear();
    batch.Finish();
    EXPECT_TRUE(batch.Draws().empty());
    EXPECT_TRUE(batch.Vertices().empty());
    EXPECT_EQ(batch.PolygonCount(), 0);
}

TEST(QuadBatchTest, OverlapsKeepTheirOrder) {
    QuadBatch batch;
    const uint32_t back = AddWidget(batch, 1, 0, 0);
    const uint32_t middle = AddWidget(batch, 2, 5, 5);    // over back
    const uint32_t front = AddWidget(batch, 1, 10, 10);   // over middle, not over back
    const uint32_t elsewhere = AddWidget(batch, 1, 100, 100);
    const uint32_t touching = AddWidget(batch, 2, 20, 0);  // shares only an edge with middle's box
    batch.Finish();

    const std::map<uint32_t, size_t> at = DrawPositions(batch);
    // Front has the texture of back but cannot join its draw: middle overlaps both and must come
    // between them. That forces three draws, although there are only two textures. Back and front
    // meet only at the corner (10, 10), which is no overlap.
    EXPECT_LT(at.at(back), at.at(middle));
    EXPECT_LT(at.at(middle), at.at(front));
    // The far widget joins the back one's draw; the touching one joins middle's.
    ASSERT_EQ(batch.Draws().size(), 3u);
    EXPECT_EQ(batch.Draws()[0].texture, 1u);
    EXPECT_EQ(batch.Draws()[0].indexCount, 12u);
    EXPECT_EQ(batch.Draws()[1].texture, 2u);
    EXPECT_EQ(batch.Draws()[1].indexCount, 12u);
    EXPECT_EQ(batch.Draws()[2].texture, 1u);
    EXPECT_LT(at.at(elsewhere), at.at(middle));
    EXPECT_LT(at.at(touching), at.at(front));
}

// The squares start at 0, 2, 4, 6 and 8 and are 10 wide, so every pair overlaps. They still fit in
// one draw, and their order inside it must be the order of adding; comparing neighbours is enough
// to prove the whole chain.
TEST(QuadBatchTest, OneTextureKeepsItsOrderWhereItOverlaps) {
    QuadBatch batch;
    std::vector<uint32_t> firsts;
    for (int i = 0; i < 5; ++i) {
        firsts.push_back(AddWidget(batch, 4, i * 2.0f, 0));
    }
    batch.Finish();
    ASSERT_EQ(batch.Draws().size(), 1u);
    const std::map<uint32_t, size_t> at = DrawPositions(batch);
    for (size_t i = 1; i < firsts.size(); ++i) {
        EXPECT_LT(at.at(firsts[i - 1]), at.at(firsts[i]));
    }
}

TEST(QuadBatchTest, ManyWidgetsStayInOrderWhereverTheyOverlap) {
    // A pseudo-random crowd over a large area (the grid's cells grow) checked pair by pair.
    QuadBatch batch;
    std::vector<std::pair<uint32_t, std::array<float, 2>>> widgets;
    // A fixed seed gives the same crowd on every run, so a failure can be repeated. The unsigned
    // arithmetic wraps by definition, and the shift drops the low bits, which repeat quickly in a
    // generator of this kind.
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % 4000;
    };
    for (int i = 0; i < 400; ++i) {
        const float x = static_cast<float>(next()), y = static_cast<float>(next() % 300);
        widgets.push_back({AddWidget(batch, 1 + next() % 3, x, y), {x, y}});
    }
    batch.Finish();
    // A loose bound that shows merging takes place at all: without it the 400 widgets would need
    // far more draws.
    EXPECT_LE(batch.Draws().size(), 60u);
    const std::map<uint32_t, size_t> at = DrawPositions(batch);
    for (size_t a = 0; a < widgets.size(); ++a) {
        for (size_t b = a + 1; b < widgets.size(); ++b) {
            const auto& [pa, qa] = widgets[a].second;
            const auto& [pb, qb] = widgets[b].second;
            // Two 10 × 10 squares overlap when both offsets are under 10; at exactly 10 they only
            // touch and may come in either order. As b was added after a, it must be drawn after
            // it.
            if (std::abs(pa - pb) < 10 && std::abs(qa - qb) < 10) {
                ASSERT_LT(at.at(widgets[a].first), at.at(widgets[b].first)) << a << " under " << b;
            }
        }
    }
}

// A convex polygon of n corners gives n - 2 triangles that share corner 0, so the pentagon needs
// nine indices. The polygon is added without a call to BeginGroup, which must work as well.
TEST(QuadBatchTest, PolygonsAreFannedFromTheirFirstCorner) {
    QuadBatch batch;
    const UiCorner pentagon[5] = {{{0, 0}, {}}, {{2, 0}, {}}, {{3, 1}, {}}, {{1, 2}, {}}, {{-1, 1}, {}}};
    batch.AddPolygon(1, UiShading::Grey, kWhite, pentagon);
    batch.Finish();
    EXPECT_EQ(batch.Indices(), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 0, 3, 4}));
    EXPECT_FLOAT_EQ(batch.Vertices()[2].x, 3);
    EXPECT_EQ(batch.Vertices()[2].shading, static_cast<uint8_t>(UiShading::Grey));
}

TEST(QuadBatchTest, FewerThanThreeCornersAddNothing) {
    QuadBatch batch;
    const std::array<UiCorner, 4> square = Square(0, 0);
    // The span exposes only two corners of the square. The refusal is reported by the return value
    // and leaves no draw and no count behind.
    EXPECT_FALSE(batch.AddPolygon(1, UiShading::Color, kWhite, std::span<const UiCorner>(square.data(), 2)));
    batch.Finish();
    EXPECT_TRUE(batch.Draws().empty());
    EXPECT_EQ(batch.PolygonCount(), 0);
}

TEST(QuadBatchTest, ColoursBecomeBytesClamped) {
    QuadBatch batch;
    const std::array<UiCorner, 4> square = Square(0, 0);
    batch.AddPolygon(1, UiShading::Color, {0.5f, 2.0f, -1.0f, std::nanf("")}, square);
    const UiVertex& vertex = batch.Vertices().front();
    // 0.5 × 255 is 127.5, so the value is rounded to 128 and not cut to 127. Values beyond the
    // range go to its nearest end, and NaN becomes 0, since converting it straight to an integer
    // is undefined in C++.
    EXPECT_EQ(vertex.r, 128);
    EXPECT_EQ(vertex.g, 255);
    EXPECT_EQ(vertex.b, 0);
    EXPECT_EQ(vertex.a, 0);
}

}  // namespace
}  // namespace engine
