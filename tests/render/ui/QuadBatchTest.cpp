#include "platform/render/ui/QuadBatch.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

const UiCorner kSquare[4] = {{{0, 0}, {0, 1}}, {{10, 0}, {1, 1}}, {{10, 10}, {1, 0}}, {{0, 10}, {0, 0}}};
const Vector4 kWhite{1, 1, 1, 1};

TEST(QuadBatchTest, NeighboursOfOneTextureShareADrawAndOrderIsKept) {
    QuadBatch batch;
    for (const uint32_t texture : {7u, 7u, 9u, 9u, 9u, 7u}) {
        batch.AddQuad(texture, UiShading::Color, kWhite, kSquare);
    }
    ASSERT_EQ(batch.Draws().size(), 3u);
    EXPECT_EQ(batch.Draws()[0].texture, 7u);
    EXPECT_EQ(batch.Draws()[0].indexCount, 12u);
    EXPECT_EQ(batch.Draws()[1].texture, 9u);
    EXPECT_EQ(batch.Draws()[1].firstIndex, 12u);
    EXPECT_EQ(batch.Draws()[1].indexCount, 18u);
    EXPECT_EQ(batch.Draws()[2].texture, 7u);
    EXPECT_EQ(batch.Draws()[2].firstIndex, 30u);
    EXPECT_EQ(batch.PolygonCount(), 6);

    batch.Clear();
    EXPECT_TRUE(batch.Draws().empty());
    EXPECT_TRUE(batch.Vertices().empty());
    EXPECT_EQ(batch.PolygonCount(), 0);
}

TEST(QuadBatchTest, ShadingDoesNotSplitADraw) {
    QuadBatch batch;
    batch.AddQuad(3, UiShading::Color, kWhite, kSquare);
    batch.AddQuad(3, UiShading::Grey, kWhite, kSquare);
    batch.AddQuad(3, UiShading::Coverage, kWhite, kSquare);
    ASSERT_EQ(batch.Draws().size(), 1u);
    EXPECT_EQ(batch.Vertices()[4].shading, static_cast<uint8_t>(UiShading::Grey));
    EXPECT_EQ(batch.Vertices()[8].shading, static_cast<uint8_t>(UiShading::Coverage));
}

TEST(QuadBatchTest, PolygonsAreFannedFromTheirFirstCorner) {
    QuadBatch batch;
    batch.AddQuad(1, UiShading::Color, kWhite, kSquare);
    const UiCorner pentagon[5] = {{{0, 0}, {}}, {{2, 0}, {}}, {{3, 1}, {}}, {{1, 2}, {}}, {{-1, 1}, {}}};
    batch.AddPolygon(1, UiShading::Color, kWhite, pentagon);
    EXPECT_EQ(batch.Indices(), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 4, 7, 8}));
    EXPECT_EQ(batch.Vertices().size(), 9u);
    EXPECT_FLOAT_EQ(batch.Vertices()[6].x, 3);
}

TEST(QuadBatchTest, FewerThanThreeCornersAddNothing) {
    QuadBatch batch;
    EXPECT_FALSE(batch.AddPolygon(1, UiShading::Color, kWhite, std::span<const UiCorner>(kSquare, 2)));
    EXPECT_TRUE(batch.Draws().empty());
    EXPECT_EQ(batch.PolygonCount(), 0);
}

TEST(QuadBatchTest, ColoursBecomeBytesClamped) {
    QuadBatch batch;
    batch.AddQuad(1, UiShading::Color, {0.5f, 2.0f, -1.0f, std::nanf("")}, kSquare);
    const UiVertex& vertex = batch.Vertices().front();
    EXPECT_EQ(vertex.r, 128);
    EXPECT_EQ(vertex.g, 255);
    EXPECT_EQ(vertex.b, 0);
    EXPECT_EQ(vertex.a, 0);
}

}  // namespace
}  // namespace engine
