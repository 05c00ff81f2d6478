/*
 * Checks FillPolygons, which cuts the unit square down to the part that a fill method, origin,
 * direction and amount leave visible. Each parameterised case measures the returned polygons with
 * Area, then probes one point that must be drawn and one that must not with Covers. Both helpers
 * expect counter-clockwise corners with y pointing up, so they test the winding as well as the
 * shape. Separate tests take amounts that show nothing and the steady growth of a radial fill.
 */
#include "platform/render/ui/FillGeometry.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

// Sums the shoelace formula over the polygons. The result is signed: counter-clockwise corners add
// and clockwise ones subtract, so a wrongly wound polygon fails the area check instead of passing
// unnoticed. Overlapping polygons would be counted twice and fail too. For the corners (0, 0),
// (0.3, 0), (0.3, 1), (0, 1) the four terms are 0, 0.15, 0.15 and 0, which gives 0.3.
float Area(const std::vector<FillPolygon>& polygons) {
    float area = 0;
    for (const FillPolygon& polygon : polygons) {
        for (size_t i = 0; i < polygon.size(); ++i) {
            const Vector2& a = polygon[i];
            const Vector2& b = polygon[(i + 1) % polygon.size()];
            area += (a.x * b.y - b.x * a.y) * 0.5f;
        }
    }
    return area;
}

// Tells whether any one polygon contains the point. This holds only for convex, counter-clockwise
// polygons, where an inside point is to the left of every edge.
bool Covers(const std::vector<FillPolygon>& polygons, const Vector2& point) {
    for (const FillPolygon& polygon : polygons) {
        bool inside = true;
        for (size_t i = 0; i < polygon.size() && inside; ++i) {
            const Vector2 edge = polygon[(i + 1) % polygon.size()] - polygon[i];
            const Vector2 toPoint = point - polygon[i];
            // The cross product is positive to the left of the edge and zero on its line, so
            // points on the border count as covered. The hidden points of the cases therefore stay
            // clear of the borders.
            inside = edge.x * toPoint.y - edge.y * toPoint.x >= 0;
        }
        if (inside) {
            return true;
        }
    }
    return false;
}

struct FillCase {
    // Becomes the suffix of the test's name, so it must be unique and made of letters, digits or
    // underscores, as GoogleTest demands.
    std::string name;
    FillMethod method;
    FillOrigin origin;
    bool clockwise;
    float amount;
    // Expected share of the unit square. It equals the amount except where the amount is cut to
    // one: 7.0 gives 1.0.
    float area;
    Vector2 shown;   ///< a point of the square that must be drawn
    Vector2 hidden;  ///< and one that must not
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failures instead of
// the raw bytes of the struct.
void PrintTo(const FillCase& c, std::ostream* out) {
    *out << c.name;
}

class FillGeometryTest : public testing::TestWithParam<FillCase> {};

TEST_P(FillGeometryTest, ShowsTheRightPartOfTheSquare) {
    const FillCase& c = GetParam();
    const std::vector<FillPolygon> polygons = FillPolygons(c.method, c.origin, c.clockwise, c.amount);
    EXPECT_NEAR(Area(polygons), c.area, 1e-4f);
    EXPECT_TRUE(Covers(polygons, c.shown));
    EXPECT_FALSE(Covers(polygons, c.hidden));
    for (const FillPolygon& polygon : polygons) {
        EXPECT_GE(polygon.size(), 3u);
        for (const Vector2& point : polygon) {
            // The small margin allows for rounding where a computed corner lands on the border of
            // the square.
            EXPECT_TRUE(point.x >= -1e-5f && point.x <= 1 + 1e-5f && point.y >= -1e-5f && point.y <= 1 + 1e-5f);
        }
    }
}

// The radial cases use amounts whose area can be told by hand. An eighth from the top is the
// triangle (0.5, 0.5), (0.5, 1), (1, 1), whose area is 0.125. The two cases that show the whole
// square have no hidden point inside it, so theirs lie outside, at (2, 2) and (-1, -1).
INSTANTIATE_TEST_SUITE_P(
    Fills, FillGeometryTest,
    testing::Values(
        FillCase{"HorizontalFromLeft", FillMethod::Horizontal, FillOrigin::Left, true, 0.3f, 0.3f, {0.2f, 0.5f}, {0.4f, 0.5f}},
        FillCase{"HorizontalFromRight", FillMethod::Horizontal, FillOrigin::Right, true, 0.3f, 0.3f, {0.8f, 0.5f}, {0.6f, 0.5f}},
        FillCase{"VerticalFromBottom", FillMethod::Vertical, FillOrigin::Bottom, true, 0.6f, 0.6f, {0.5f, 0.5f}, {0.5f, 0.7f}},
        FillCase{"VerticalFromTop", FillMethod::Vertical, FillOrigin::Top, false, 0.6f, 0.6f, {0.5f, 0.5f}, {0.5f, 0.3f}},
        // A quarter of the clock from twelve: the top-right quadrant clockwise, top-left counter.
        FillCase{"Radial360QuarterClockwise", FillMethod::Radial360, FillOrigin::Top, true, 0.25f, 0.25f, {0.7f, 0.7f}, {0.3f, 0.7f}},
        FillCase{"Radial360QuarterCounter", FillMethod::Radial360, FillOrigin::Top, false, 0.25f, 0.25f, {0.3f, 0.7f}, {0.7f, 0.7f}},
        FillCase{"Radial360ThreeQuarters", FillMethod::Radial360, FillOrigin::Top, true, 0.75f, 0.75f, {0.3f, 0.3f}, {0.3f, 0.7f}},
        // An eighth from twelve clockwise: the wedge between twelve and half past one.
        FillCase{"Radial360Eighth", FillMethod::Radial360, FillOrigin::Top, true, 0.125f, 0.125f, {0.6f, 0.9f}, {0.9f, 0.6f}},
        FillCase{"Radial360FromRight", FillMethod::Radial360, FillOrigin::Right, true, 0.25f, 0.25f, {0.7f, 0.3f}, {0.7f, 0.7f}},
        FillCase{"Radial360Full", FillMethod::Radial360, FillOrigin::Left, true, 1.0f, 1.0f, {0.01f, 0.5f}, {2, 2}},
        FillCase{"Radial180HalfFromBottom", FillMethod::Radial180, FillOrigin::Bottom, true, 0.5f, 0.5f, {0.2f, 0.5f}, {0.8f, 0.5f}},
        FillCase{"Radial180HalfFromBottomCounter", FillMethod::Radial180, FillOrigin::Bottom, false, 0.5f, 0.5f, {0.8f, 0.5f}, {0.2f, 0.5f}},
        FillCase{"Radial180FromLeft", FillMethod::Radial180, FillOrigin::Left, true, 0.5f, 0.5f, {0.5f, 0.8f}, {0.5f, 0.2f}},
        FillCase{"Radial90HalfFromBottomLeft", FillMethod::Radial90, FillOrigin::BottomLeft, true, 0.5f, 0.5f, {0.2f, 0.8f}, {0.8f, 0.2f}},
        FillCase{"Radial90HalfFromTopRight", FillMethod::Radial90, FillOrigin::TopRight, true, 0.5f, 0.5f, {0.8f, 0.2f}, {0.2f, 0.8f}},
        FillCase{"AmountAboveOneIsWhole", FillMethod::Radial90, FillOrigin::TopLeft, true, 7.0f, 1.0f, {0.99f, 0.01f}, {-1, -1}}),
    [](const testing::TestParamInfo<FillCase>& info) { return info.param.name; });

TEST(FillGeometryEdgeTest, NothingShownWithoutAmount) {
    EXPECT_TRUE(FillPolygons(FillMethod::Radial360, FillOrigin::Top, true, 0).empty());
    EXPECT_TRUE(FillPolygons(FillMethod::Horizontal, FillOrigin::Left, true, -2).empty());
    // NaN compares false with everything, so a plain test for amounts of zero or less would let it
    // through.
    EXPECT_TRUE(FillPolygons(FillMethod::Vertical, FillOrigin::Bottom, true, std::nanf("")).empty());
}

// Walks the amount from 0.05 to 1 in twenty steps. Between the ends it asks only for strict
// growth, not for an exact area, so a step that adds nothing or loses a piece fails.
TEST(FillGeometryEdgeTest, RadialAreaGrowsWithTheAmount) {
    float previous = 0;
    for (int step = 1; step <= 20; ++step) {
        const float area = Area(FillPolygons(FillMethod::Radial360, FillOrigin::Bottom, false, step / 20.0f));
        EXPECT_GT(area, previous) << "amount " << step / 20.0f;
        previous = area;
    }
    EXPECT_NEAR(previous, 1.0f, 1e-4f);
}

}  // namespace
}  // namespace engine
