/*
 * Runs path requests through a stepped engine world against the arena loaded for each test, and
 * checks both the paths and the moment they arrive. A request goes in through a PathRequester's
 * StartPath, completes during a later step, and comes back through the callback of that call and
 * the handlers registered with AddPathHandler. Most checks therefore depend on order: start, step
 * the world, then look at the result. One test skips the requester and compares the endpoint
 * lookup of PathQueue with the graph's own search.
 */
#include "NavigationFixture.h"

#include "engine_interfaces/Time.h"
#include "platform/navigation/NavigationService.h"
#include "platform/navigation/PathQueue.h"

#include <glm/geometric.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

using engine::GameObject;
using engine::Navigation;
using engine::Path;
using engine::PathFollower;
using engine::PathRequester;
using engine::Vector3;

namespace {

using PathPtr = std::shared_ptr<const Path>;

class PathRequestTest : public navigation_test::NavigationFixture {
protected:
    void SetUp() override { LoadArena(); }

    // Creates the unit on first use, so a test that never calls this has no extra requester in its
    // world. Later calls return the same component, which matters because a newer request on it
    // cancels one still pending.
    PathRequester& Requester() {
        if (!_unit) {
            _unit = Unit("seeker", {0, 0, -40});
        }
        return *_unit->GetComponent<PathRequester>();
    }

    /// Requests a path and runs fixed steps until it is delivered.
    PathPtr PathBetween(const Vector3& from, const Vector3& to) {
        PathPtr result;
        Requester().StartPath(from, to, [&](const PathPtr& path) { result = path; });
        // The callback writes to the local result, and this loop waits until it has done so. A
        // null return means nothing was delivered during the run; a failed search still delivers a
        // path, with its error flag set.
        world.RunUntil([&] { return result != nullptr; }, 10);
        return result;
    }

    /// The x at which the path crosses the line z = `z`; NaN when it does not.
    static float CrossingAt(const Path& path, float z) {
        for (size_t i = 1; i < path.corners.size(); ++i) {
            const Vector3 a = path.corners[i - 1], b = path.corners[i];
            // The product is zero or negative when the ends lie on opposite sides of the line or
            // one touches it. Segments running along the line are left out, as the division below
            // would be by zero.
            if ((a.z - z) * (b.z - z) <= 0 && a.z != b.z) {
                return a.x + (b.x - a.x) * (z - a.z) / (b.z - a.z);
            }
        }
        return std::numeric_limits<float>::quiet_NaN();
    }

    GameObject* _unit = nullptr;
};

TEST_F(PathRequestTest, PathGoesAroundTheWallsThroughTheirGaps) {
    const PathPtr path = PathBetween({0, 0, -40}, {0, 0, 40});
    ASSERT_TRUE(path);
    ASSERT_FALSE(path->error) << path->errorText;
    EXPECT_FALSE(path->partial);
    EXPECT_LT(CrossingAt(*path, -20), -18) << "through the south wall's gap on the west side";
    EXPECT_GT(CrossingAt(*path, 20), 18) << "through the north wall's gap on the east side";
    // A path through both gaps can't be shorter than about 107: roughly 27 from the start to x =
    // -18, 54 across to x = 18, and 27 to the end.
    EXPECT_GT(path->Length(), 100) << "the straight line would be 80";
    EXPECT_LT(glm::distance(path->End(), Vector3(0, 0, 40)), 0.01f) << "the mesh lies on the ground";
    for (size_t i = 1; i < path->corners.size(); ++i) {
        // Samples about fifty points on each segment, since two corners on the mesh don't prove
        // that the line between them stays on it.
        for (float t = 0; t <= 1; t += 0.02f) {
            const Vector3 point = glm::mix(path->corners[i - 1], path->corners[i], t);
            ASSERT_TRUE(Navigation::CheckPointInNode(point)) << "leaves the mesh at " << point.x << ", " << point.z;
        }
    }
    EXPECT_FALSE(path->nodes.empty());
}

TEST_F(PathRequestTest, DestinationsOffTheMeshEndAtTheNearestReachablePoint) {
    const PathPtr beyondTheEdge = PathBetween({0, 0, -40}, {40, 0, -40});
    ASSERT_FALSE(beyondTheEdge->error) << beyondTheEdge->errorText;
    EXPECT_TRUE(beyondTheEdge->partial);
    // The arena's walkable area ends at x = 29.5 here, so the path stops there instead of at the
    // requested 40, and z stays unchanged.
    EXPECT_NEAR(beyondTheEdge->End().x, 29.5f, 1e-3f);
    EXPECT_NEAR(beyondTheEdge->End().z, -40, 1e-3f);

    const PathPtr intoAnObstacle = PathBetween({0, 0, -10}, {10, 0, 0});
    ASSERT_FALSE(intoAnObstacle->error) << intoAnObstacle->errorText;
    EXPECT_TRUE(intoAnObstacle->partial);
    // Accepts 2.15 to 2.85 from the obstacle's centre, because the distance to the carved edge
    // depends on where along it the path ends.
    EXPECT_NEAR(glm::distance(intoAnObstacle->End(), Vector3(10, 0, 0)), 2.5f, 0.35f) << "on the carved ring";

    // Too far from the mesh to be moved onto it, so this is an error and not a partial path. It is
    // still delivered, with a reason and no corners.
    const PathPtr farAway = PathBetween({0, 0, -40}, {0, 0, 300});
    EXPECT_TRUE(farAway->error);
    EXPECT_EQ(farAway->errorText, "the end (0, 0, 300) is not near the navigation mesh");
    EXPECT_TRUE(farAway->corners.empty());
}

TEST_F(PathRequestTest, CompletesOnALaterStepAndANewerRequestCancelsThePendingOne) {
    std::vector<Vector3> delivered;
    // This handler sees every completed request of the requester, while a callback given to
    // StartPath belongs to that one request. The two counters together show which request was
    // delivered.
    Requester().AddPathHandler([&](const PathPtr& path) { delivered.push_back(path->End()); });
    int firstCalls = 0;
    Requester().StartPath({0, 0, -40}, {5, 0, -40}, [&](const PathPtr&) { ++firstCalls; });
    Requester().StartPath({0, 0, -40}, {-5, 0, -40});
    EXPECT_TRUE(delivered.empty()) << "nothing completes inside the call";
    EXPECT_FALSE(Requester().IsDone());
    Steps(5);
    EXPECT_EQ(firstCalls, 0);
    ASSERT_EQ(delivered.size(), 1u);
    // The end at x = -5 identifies the second request; the first one asked for x = 5.
    EXPECT_NEAR(delivered[0].x, -5, 1e-3f);
    EXPECT_TRUE(Requester().IsDone());

    Requester().StartPath({0, 0, -40}, {5, 0, -40});
    Requester().CancelCurrentPath();
    Steps(5);
    EXPECT_EQ(delivered.size(), 1u) << "a cancelled request never completes";
}

TEST_F(PathRequestTest, TheFollowerTakesThePathBeforeTheHandlersRun) {
    const PathFollower* follower = Requester().Owner().GetComponent<PathFollower>();
    bool followerHadIt = false;
    // Compares the shared pointers, so the follower must already hold this very path object, not
    // merely an equal one, when the handler runs.
    Requester().AddPathHandler([&](const PathPtr& path) { followerHadIt = follower->CurrentPath() == path; });
    PathBetween({0, 0, -40}, {5, 0, -35});
    EXPECT_TRUE(followerHadIt);
}

TEST_F(PathRequestTest, ARequestFromAHandlerWaitsForTheNextStep) {
    int completions = 0;
    std::vector<long long> frames;
    Requester().AddPathHandler([&](const PathPtr&) {
        frames.push_back(engine::Time::FrameCount());
        // Only the first completion asks again; without this condition each delivery would start
        // another request and the count of two would not hold.
        if (++completions == 1) {
            Requester().StartPath({0, 0, -40}, {0, 0, -30});
        }
    });
    Requester().StartPath({0, 0, -40}, {0, 0, -35});
    Steps(4);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_GT(frames[1], frames[0]);
}

TEST_F(PathRequestTest, RequestsOfADestroyedRequesterAreDropped) {
    int calls = 0;
    GameObject* other = Unit("other", {0, 0, -40});
    other->GetComponent<PathRequester>()->StartPath({0, 0, -40}, {0, 0, 40}, [&](const PathPtr&) { ++calls; });
    // Destroyed before any step has run, so the request is still pending when its owner goes away.
    GameObject::DestroyNow(other);
    Steps(3);
    EXPECT_EQ(calls, 0);
}

TEST_F(PathRequestTest, EndsSnapToTheNearestPolygonOfTheWholeSearchBox) {
    // At heights on, above and below the mesh, the ends snap where a lookup in the whole box
    // would: over the field and around its edges, walls, carved obstacles and raised blocks,
    // and closely inside the round hole of a pillar, where polygons beside a point can be
    // nearer than those diagonally in front of it.
    struct Area {
        float minX, maxX, minZ, maxZ, spacing;
    };
    // The first area covers the field coarsely, with roughly 30,000 lookups over the three
    // heights. The second puts about 10,000 into a 4 by 4 square around (-10, 0).
    const Area areas[] = {{-36, 36, -56, 56, 0.9f}, {-12, -8, -2, 2, 0.07f}};
    const engine::NavGraph& graph = *engine::NavigationService::Instance().Graph();
    const Vector3 box = engine::PathQueue::EndpointSearchExtents();
    int snapped = 0;
    for (const Area& area : areas) {
        for (float x = area.minX; x <= area.maxX; x += area.spacing) {
            for (float z = area.minZ; z <= area.maxZ; z += area.spacing) {
                for (float y : {0.0f, 0.9f, -1.0f}) {
                    const Vector3 point(x, y, z);
                    Vector3 expected, found;
                    const dtPolyRef expectedRef = graph.NearestPolygon(point, box, expected);
                    const dtPolyRef foundRef = engine::PathQueue::NearestEndpoint(graph, point, found);
                    ASSERT_EQ(foundRef, expectedRef) << "at " << x << ", " << y << ", " << z;
                    ASSERT_TRUE(engine::SameBits(found, expected)) << "at " << x << ", " << y << ", " << z;
                    // Counts only lookups that found a polygon, so that the check after the loops
                    // fails if both searches agreed merely by finding nothing.
                    snapped += expectedRef != 0;
                }
            }
        }
    }
    EXPECT_GT(snapped, 0);
}

TEST_F(PathRequestTest, WithoutAGraphRequestsCompleteWithAnError) {
    // Unloading comes before the request, and the requester must still answer: a caller waiting
    // for its callback would otherwise wait forever.
    Navigation::Unload();
    const PathPtr path = PathBetween({0, 0, -40}, {0, 0, 40});
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->error);
    EXPECT_EQ(path->errorText, "no navigation graph is loaded");
}

TEST_F(PathRequestTest, ABurstOfRequestsIsSpreadOverStepsWithTheSameResults) {
    // The same request made alone gives the corners that each path of the burst must match
    // exactly.
    const PathPtr alone = PathBetween({-25, 0, -45}, {25, 0, 45});
    constexpr int kBurst = 1500;
    // Sized up front, so each callback can fill its own slot by index whatever the order of
    // completion; a null slot means still pending.
    std::vector<PathPtr> paths(kBurst);
    for (int i = 0; i < kBurst; ++i) {
        Unit("burst", {0, 0, -40}, false)->GetComponent<PathRequester>()->StartPath(
            {-25, 0, -45}, {25, 0, 45}, [&paths, i](const PathPtr& path) { paths[i] = path; });
    }
    Steps(1);
    const auto done = [&] { return std::count_if(paths.begin(), paths.end(), [](const PathPtr& p) { return p != nullptr; }); };
    EXPECT_GT(done(), 0);
    // Both bounds matter: some requests must finish in the first step, but the work of one step
    // has to stay limited.
    EXPECT_LT(done(), kBurst) << "one step does not search them all";
    world.RunUntil([&] { return done() == kBurst; }, 200);
    ASSERT_EQ(done(), kBurst);
    for (const PathPtr& path : paths) {
        ASSERT_EQ(path->corners, alone->corners);
    }
}

}  // namespace
