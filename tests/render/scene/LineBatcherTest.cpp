// Line widening: pixel widths at any depth, welded and open corners, the near plane, texture
// groups and the texture's run along the line.

#include "platform/render/LineBatcher.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <limits>

namespace {

using engine::LineBatcher;
using engine::LineJoins;
using engine::LineVertex;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

constexpr float kScreen = 100;
const Vector4 kWhite(1, 1, 1, 1);

// Clip = (x, y, z, z): a perspective with the eye at the origin looking along +z, 90 degrees wide.
glm::mat4 Perspective() {
    glm::mat4 matrix(1.0f);
    matrix[2][3] = 1;
    matrix[3][3] = 0;
    return matrix;
}

Vector2 OnScreen(const LineVertex& vertex) {
    return (Vector2(vertex.clip) / vertex.clip.w * 0.5f + 0.5f) * kScreen;
}

class LineBatcherTest : public testing::Test {
protected:
    void SetUp() override { lines.Begin(Perspective(), {kScreen, kScreen}); }

    /// Screen corners of segment `segment`: start left, start right, end right, end left.
    std::array<Vector2, 4> Corners(int segment) const {
        const LineVertex* quad = &lines.Vertices()[static_cast<size_t>(segment) * 6];
        return {OnScreen(quad[0]), OnScreen(quad[1]), OnScreen(quad[2]), OnScreen(quad[5])};
    }

    LineBatcher lines;
};

TEST_F(LineBatcherTest, WidthIsInPixelsAtAnyDepth) {
    lines.Add({{-0.5f, 0, 1}, {0.5f, 0, 1}}, 10, LineJoins::None, kWhite, 0, 1);
    lines.Add({{-0.5f, 0.2f, 4}, {0.5f, 0.2f, 4}}, 10, LineJoins::None, kWhite, 0, 1);
    lines.Finish();
    ASSERT_EQ(lines.SegmentCount(), 2);
    for (int segment = 0; segment < 2; ++segment) {
        const auto corners = Corners(segment);
        EXPECT_NEAR(glm::distance(corners[0], corners[1]), 10, 1e-3f) << "segment " << segment;
        EXPECT_NEAR(glm::distance(corners[2], corners[3]), 10, 1e-3f) << "segment " << segment;
    }
    EXPECT_NEAR(Corners(0)[0].x, 25, 1e-3f);  // x -0.5 at depth 1 is a quarter across
    EXPECT_NEAR(Corners(1)[0].x, 43.75f, 1e-3f);
}

TEST_F(LineBatcherTest, WeldedCornersMeetAndOpenOnesDoNot) {
    const std::vector<Vector3> corner{{-0.5f, 0, 1}, {0.5f, 0, 1}, {0.5f, 0.5f, 1}};
    lines.Add(corner, 10, LineJoins::Weld, kWhite, 0, 1);
    lines.Add(corner, 10, LineJoins::None, kWhite, 0, 1);
    lines.Finish();
    ASSERT_EQ(lines.SegmentCount(), 4);
    const auto weldFirst = Corners(0), weldSecond = Corners(1);
    EXPECT_NEAR(glm::distance(weldFirst[3], weldSecond[0]), 0, 1e-3f);
    EXPECT_NEAR(glm::distance(weldFirst[2], weldSecond[1]), 0, 1e-3f);
    // The outer corner of a right angle lies half a width out along both sides.
    EXPECT_NEAR(glm::distance(weldFirst[2], Vector2(75, 50)), 5 * std::sqrt(2.0f), 1e-3f);
    const auto openFirst = Corners(2), openSecond = Corners(3);
    EXPECT_GT(glm::distance(openFirst[3], openSecond[0]), 1);
}

TEST_F(LineBatcherTest, AClosedLineIsWeldedWhereItStarts) {
    lines.Add({{-0.5f, -0.5f, 1}, {0.5f, -0.5f, 1}, {0.5f, 0.5f, 1}, {-0.5f, 0.5f, 1}, {-0.5f, -0.5f, 1}}, 6,
              LineJoins::Weld, kWhite, 0, 1);
    lines.Finish();
    ASSERT_EQ(lines.SegmentCount(), 4);
    EXPECT_NEAR(glm::distance(Corners(3)[3], Corners(0)[0]), 0, 1e-3f);
    EXPECT_NEAR(glm::distance(Corners(3)[2], Corners(0)[1]), 0, 1e-3f);
}

TEST_F(LineBatcherTest, SegmentsAreCutAtTheCameraAndDroppedBehindIt) {
    const float infinity = std::numeric_limits<float>::infinity();
    lines.Add({{0, 0, -2}, {0, 0, -1}}, 4, LineJoins::Weld, kWhite, 0, 1);
    lines.Add({{infinity, infinity, infinity}, {0, 0, 1}}, 4, LineJoins::Weld, kWhite, 0, 1);
    lines.Finish();
    EXPECT_EQ(lines.SegmentCount(), 0);
    lines.Begin(Perspective(), {kScreen, kScreen});
    lines.Add({{0.1f, 0, -1}, {0.1f, 0.5f, 2}}, 4, LineJoins::None, kWhite, 0, 1);
    lines.Finish();
    ASSERT_EQ(lines.SegmentCount(), 1);
    for (const LineVertex& vertex : lines.Vertices()) {
        EXPECT_GT(vertex.clip.w, 0);
    }
}

TEST_F(LineBatcherTest, OneRangePerTextureAndTheTextureRunsAlongTheLine) {
    lines.Add({{-0.5f, 0, 1}, {0, 0, 1}, {0.5f, 0, 1}}, 10, LineJoins::None, kWhite, 3, 1);
    lines.Add({{-0.5f, 0.4f, 1}, {0.5f, 0.4f, 1}}, 5, LineJoins::None, {0, 1, 0, 1}, 0, 2);
    lines.Add({{-0.5f, -0.4f, 1}, {0.5f, -0.4f, 1}}, 5, LineJoins::None, kWhite, 3, 1);
    lines.Finish();
    ASSERT_EQ(lines.Ranges().size(), 2u);
    const engine::LineRange& textured = lines.Ranges()[0];
    EXPECT_EQ(textured.texture, 3);
    EXPECT_EQ(textured.count, 3 * 6);
    EXPECT_EQ(lines.Ranges()[1].texture, 0);
    // 25 pixels per segment, 10 wide: 2.5 square tiles each, counted on along the line.
    const LineVertex* second = &lines.Vertices()[6];
    EXPECT_NEAR(second[0].uv.x, 2.5f, 1e-4f);
    EXPECT_NEAR(second[2].uv.x, 5, 1e-4f);
    EXPECT_EQ(second[0].uv.y, 0);
    EXPECT_EQ(second[1].uv.y, 1);
    // Scale 2 packs twice the tiles: 50 pixels at width 5.
    const LineVertex* green = &lines.Vertices()[static_cast<size_t>(lines.Ranges()[1].first)];
    EXPECT_NEAR(green[2].uv.x, 20, 1e-3f);
    EXPECT_EQ(green[0].color, Vector4(0, 1, 0, 1));
}

}  // namespace
