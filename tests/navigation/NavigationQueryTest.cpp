#include "NavigationFixture.h"

#include <glm/geometric.hpp>

#include <gtest/gtest.h>

using engine::Navigation;
using engine::NavNode;
using engine::Vector3;

namespace {

class NavigationQueryTest : public navigation_test::NavigationFixture {
protected:
    void SetUp() override { LoadArena(); }
};

TEST_F(NavigationQueryTest, NearestNodeSearchesOnlyItsBox) {
    const Vector3 offMesh(35, 0, 0);  // 5.5 beyond the mesh edge at x = 29.5
    EXPECT_FALSE(Navigation::NearestNode(offMesh, {2, 2, 2}).IsValid());
    const NavNode node = Navigation::NearestNode(offMesh, {8, 2, 8});
    ASSERT_TRUE(node.IsValid());
    EXPECT_NEAR(node.closestPoint.x, 29.5f, 1e-3f) << "the nearest point lies on the mesh edge";
    EXPECT_FALSE(Navigation::NodeContains(node, offMesh));
    EXPECT_TRUE(Navigation::NodeContains(node, node.closestPoint));
}

TEST_F(NavigationQueryTest, PointInNodeAtTheMeshBorder) {
    // Borders of the mesh: the ground's edge, a wall, a round obstacle, a diagonal bunker side.
    const Vector3 outside[] = {{31, 0, 5}, {-6, 0, 20}, {10, 0, -1}, {0, 0, 39}};
    for (const Vector3& start : outside) {
        const NavNode node = Navigation::NearestNode(start, {4, 2, 4});
        ASSERT_TRUE(node.IsValid());
        const Vector3 border = node.closestPoint;
        const Vector3 inward = glm::normalize(Vector3(border.x - start.x, 0, border.z - start.z));
        EXPECT_TRUE(Navigation::CheckPointInNode(border)) << "the border belongs to the mesh, at " << border.x << ", " << border.z;
        EXPECT_TRUE(Navigation::CheckPointInNode(border + inward * 0.01f));
        EXPECT_FALSE(Navigation::CheckPointInNode(border - inward * 0.01f));
    }
}

TEST_F(NavigationQueryTest, PointsOnEdgesBetweenNodesAreInside) {
    // Sweep a line across open ground in steps far finer than a polygon: every point, on an
    // inner edge or not, must be inside.
    int outside = 0;
    for (float x = -25; x <= 25; x += 0.05f) {
        outside += Navigation::CheckPointInNode({x, 0, 10}) ? 0 : 1;
    }
    EXPECT_EQ(outside, 0);
}

TEST_F(NavigationQueryTest, RingTestUsesNinePointsWithDiagonalsAtTheSquareRootOfTheRadius) {
    // The ground's edge is at x = 29.5 (half the width minus the agent radius).
    struct Spot {
        const char* what;
        Vector3 center;
        float radius;
        bool valid;
    } spots[] = {
        {"open ground", {0, 0, 10}, 2, true},
        {"an axis point beyond the edge", {27, 0, 10}, 3, false},
        {"an axis point on the edge", {27, 0, 10}, 2.5f, true},
        // Below a radius of 1 the diagonals (d = sqrt r) reach farther out than the axis points
        // (r), and much farther than r / sqrt 2 would.
        {"diagonals beyond the edge, axis points inside", {29.2f, 0, 10}, 0.25f, false},
        {"diagonals inside", {28.95f, 0, 10}, 0.25f, true},
        {"centre on an obstacle", {10, 0, 0}, 1, false},
        {"radius zero on the mesh", {0, 0, 10}, 0, true},
        {"negative radius", {0, 0, 10}, -1, false},
    };
    for (const Spot& spot : spots) {
        EXPECT_EQ(Navigation::CheckCircleInNode(spot.center, spot.radius), spot.valid) << spot.what;
    }
}

}  // namespace
