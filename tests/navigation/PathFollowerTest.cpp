/*
 * Drives units through the baked arena in steps of 0.02 s and checks where they end up, how fast
 * they go and how near they come to each other. A test creates units, sends them off through their
 * path requester and advances the world; once the path is found, the follower moves the transform
 * along it step by step. The avoidance tests set two units on a collision course and compare their
 * smallest distance with the sum of their radii. The last test runs one crossing in two fresh
 * worlds and demands equal positions.
 */
#include "NavigationFixture.h"

#include "engine_interfaces/Log.h"

#include <glm/geometric.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

using engine::GameObject;
using engine::LocalAvoidance;
using engine::Navigation;
using engine::Path;
using engine::PathFollower;
using engine::PathRequester;
using engine::Vector3;

namespace {

using PathPtr = std::shared_ptr<const Path>;

// The height is dropped from both points, so a difference in y between a unit and its target does
// not count.
float FlatDistance(const Vector3& a, const Vector3& b) { return glm::distance(Vector3(a.x, 0, a.z), Vector3(b.x, 0, b.z)); }

class PathFollowerTest : public navigation_test::NavigationFixture {
protected:
    void SetUp() override { LoadArena(); }

    // The unit must have a PathFollower, since the component is dereferenced straight away.
    static PathFollower& Follower(GameObject* unit) { return *unit->GetComponent<PathFollower>(); }
    static Vector3 Position(GameObject* unit) { return unit->GetTransform().Position(); }

    // The path starts where the unit stands now. The call only places the request; the path
    // arrives while the world is stepped.
    static void Send(GameObject* unit, const Vector3& to) {
        unit->GetComponent<PathRequester>()->StartPath(Position(unit), to);
    }

    /// The smallest distance between two units (seen from above) over `steps` steps.
    float ClosestApproach(GameObject* a, GameObject* b, int steps) {
        // Starting from the present distance gives a sensible result even for zero steps. After
        // that the distance is sampled once per step.
        float closest = FlatDistance(Position(a), Position(b));
        for (int i = 0; i < steps; ++i) {
            Steps(1);
            closest = std::min(closest, FlatDistance(Position(a), Position(b)));
        }
        return closest;
    }

    /// Runs steps until `unit` reports the end reached; false when it does not within `seconds`.
    bool Arrive(GameObject* unit, float seconds) {
        // The limit is 60 per second, cut to a whole number, so 5 seconds become 300.
        return world.RunUntil([&] { return Follower(unit).ReachedEndOfPath(); }, static_cast<long long>(seconds * 60));
    }
};

TEST_F(PathFollowerTest, DrivesAlongThePathAtMostAtItsSpeedAndStopsAtTheEnd) {
    GameObject* unit = Unit("tank", {0, 0, -40});
    Follower(unit).maxSpeed = 4;
    const Vector3 end(-24, 0, -10);  // through the south wall's gap
    Send(unit, end);
    Vector3 previous = Position(unit);
    float fastest = 0;
    int steps = 0;
    // The cap of 3000 steps, a full minute, ends the loop for a unit that never arrives, and the
    // assertion after it then fails.
    while (!Follower(unit).ReachedEndOfPath() && steps < 3000) {
        Steps(1);
        ++steps;
        // The way covered in one step over the length of the step: 0.08 in 0.02 s is just the
        // limit of 4.
        fastest = std::max(fastest, FlatDistance(previous, Position(unit)) / 0.02f);
        previous = Position(unit);
        ASSERT_TRUE(Navigation::CheckPointInNode(previous)) << "left the mesh at step " << steps;
    }
    ASSERT_TRUE(Follower(unit).ReachedEndOfPath());
    EXPECT_LE(fastest, 4.0f + 1e-3f);
    EXPECT_GT(fastest, 3.9f);
    const float length = Follower(unit).CurrentPath()->Length();
    // The drive may take up to 15% longer than the ideal time. A path of length 40 would take 10 s
    // at speed 4, so it would have to end in less than 11.5 s, or 575 steps.
    EXPECT_LT(steps * 0.02f, length / 4 * 1.15f) << "about the time the path takes at full speed";
    EXPECT_LT(FlatDistance(Position(unit), end), Follower(unit).endReachedDistance);
    // The end counts as reached from endReachedDistance away, so the unit may still be moving.
    // Another 0.6 s lets it settle on the exact point.
    Steps(30);
    EXPECT_LT(FlatDistance(Position(unit), end), 0.01f) << "it comes to rest on the end";
    EXPECT_EQ(Follower(unit).Velocity(), Vector3(0, 0, 0));
}

TEST_F(PathFollowerTest, TurnsInPlaceBeforeDrivingOffInAnotherDirection) {
    GameObject* unit = Unit("tank", {0, 0, -40});  // facing +z
    Follower(unit).rotationSpeed = 90;
    // This needs a half turn, which takes 2 s at 90 degrees per second, so after 0.9 s the unit
    // must not have left its place.
    Send(unit, {0, 0, -45});  // straight behind it
    Steps(45);                // 0.9 s: 81 degrees turned, still facing away from the target
    EXPECT_LT(FlatDistance(Position(unit), {0, 0, -40}), 1e-4f);
    EXPECT_NEAR(unit->GetTransform().EulerAngles().y, 81, 1);
    ASSERT_TRUE(Arrive(unit, 10));
    Steps(60);
    EXPECT_LT(FlatDistance(Position(unit), {0, 0, -45}), 0.01f);
    EXPECT_NEAR(unit->GetTransform().EulerAngles().y, 180, 1) << "it ends facing where it went";
}

TEST_F(PathFollowerTest, CanMoveOffStandsStillAndKeepsThePath) {
    GameObject* unit = Unit("tank", {0, 0, -40});
    Send(unit, {0, 0, -30});
    Steps(30);
    Follower(unit).canMove = false;
    // One step lets the flag take effect before the resting place is noted.
    Steps(1);
    const Vector3 stopped = Position(unit);
    Steps(60);
    EXPECT_EQ(Position(unit), stopped);
    EXPECT_EQ(Follower(unit).Velocity(), Vector3(0, 0, 0));
    ASSERT_TRUE(Follower(unit).CurrentPath());
    EXPECT_FALSE(Follower(unit).ReachedEndOfPath());
    Follower(unit).canMove = true;
    // No new request is sent, so arriving shows that the kept path was taken up again.
    EXPECT_TRUE(Arrive(unit, 5));
}

TEST_F(PathFollowerTest, ANewRequestClearsTheReachedFlagUntilItsEndIsReached) {
    GameObject* unit = Unit("tank", {0, 0, -40});
    Send(unit, {0, 0, -38});
    ASSERT_TRUE(Arrive(unit, 3));
    // A wave's requests queued first keep this one waiting for a few steps, while the unit
    // still stands on the end of its old path.
    for (int i = 0; i < 80; ++i) {
        // These objects get a requester and no follower, so they fill the queue without putting
        // more units in the way.
        GameObject::Create("other")->AddComponent<PathRequester>()->StartPath({-25, 0, -45}, {25, 0, 45});
    }
    PathRequester& requester = *unit->GetComponent<PathRequester>();
    Send(unit, {3, 0, -38});
    EXPECT_FALSE(Follower(unit).ReachedEndOfPath()) << "the end reached before is no longer where it goes";
    Steps(1);
    // Had the queue been worked off in one step, there would be no waiting to test, so the test
    // stops here in that case.
    ASSERT_FALSE(requester.IsDone()) << "the request waits behind the wave";
    EXPECT_FALSE(Follower(unit).ReachedEndOfPath()) << "still awaiting the path";
    EXPECT_TRUE(Arrive(unit, 5));
    // The old and the new end lie 3 apart, so a unit still standing on the old one cannot pass
    // this.
    EXPECT_LT(FlatDistance(Position(unit), {3, 0, -38}), 0.2f);
}

TEST_F(PathFollowerTest, TheLastCentimetresAreCreptWithoutTurning) {
    GameObject* unit = Unit("tank", {0, 0, -40});  // facing +z
    Steps(1);
    Send(unit, {0, 0, -40.15f});  // just behind it, within the reach of the end
    Steps(30);
    EXPECT_LT(FlatDistance(Position(unit), {0, 0, -40.15f}), 0.01f) << "it backs onto the end";
    // A target 5 behind the unit makes it turn half round first; one only 0.15 behind must leave
    // its heading alone.
    EXPECT_NEAR(unit->GetTransform().EulerAngles().y, 0, 0.1f) << "no pirouette for the last stretch";
}

TEST_F(PathFollowerTest, AUnitComeToRestOnACornerOfItsPathDrivesOn) {
    // Pushed about by the others, a unit can come to rest a few millimetres short of the
    // corner it was driving to: that corner is as good as reached, and the next one leads on.
    const Vector3 end(-24, 0, -10);  // through the south wall's gap
    // The scout is sent ahead only to learn where the path bends. It is destroyed before the real
    // units appear, so it is not in their way.
    GameObject* scout = Unit("scout", {0, 0, -40});
    Send(scout, end);
    Steps(1);
    ASSERT_TRUE(Follower(scout).CurrentPath());
    // The corners are copied because the scout, and its hold on the path, goes away below.
    const std::vector<Vector3> corners = Follower(scout).CurrentPath()->corners;
    ASSERT_GE(corners.size(), 3u) << "the way bends at the gap";
    GameObject::DestroyNow(scout);
    // A vector of length 1 from the bend back towards the start. Adding 0.003 of it to the corner
    // puts a unit 3 mm short of the bend, on the side it would come from.
    const Vector3 wayIn = glm::normalize(corners[0] - corners[1]);
    for (const float shortOf : {0.003f, 0.008f}) {
        GameObject* unit = Unit("tank", corners[1] + wayIn * shortOf);
        Steps(1);
        Send(unit, end);
        EXPECT_TRUE(Arrive(unit, 20)) << shortOf << " short of the corner";
        GameObject::DestroyNow(unit);
    }
}

TEST_F(PathFollowerTest, ReplansTowardItsDestinationAtItsRate) {
    GameObject* unit = Unit("chaser", {0, 0, -40});
    std::vector<Vector3> ends;
    // Each finished path adds its end to the list, so the size counts the searches and the last
    // entry tells where the newest one led.
    unit->GetComponent<PathRequester>()->AddPathHandler([&](const PathPtr& path) { ends.push_back(path->End()); });
    PathFollower& follower = Follower(unit);
    follower.repathRate = 0.5f;
    follower.destination = {0, 0, -20.5f};  // a moving target would be set every step
    Steps(100);                              // 2 s
    // The searches fall at 0, 0.5, 1 and 1.5 s. One due at 2 s must not have delivered a path
    // within these 100 steps.
    EXPECT_EQ(ends.size(), 4u) << "at once, then every 0.5 s";
    follower.destination = {10, 0, -30};
    // 26 steps are 0.52 s, a little more than the repath interval, so a search for the new
    // destination falls due within them.
    Steps(26);
    ASSERT_FALSE(ends.empty());
    EXPECT_LT(FlatDistance(ends.back(), {10, 0, -30}), 1e-3f);
    follower.canSearch = false;
    Steps(1);  // the request on its way completes
    const size_t before = ends.size();
    Steps(100);
    EXPECT_EQ(ends.size(), before);
    // With searching switched off, the path already found is still driven to its end.
    EXPECT_TRUE(follower.ReachedEndOfPath());
}

TEST_F(PathFollowerTest, MovesFromOutsideAreNoticedAndTeleportClearsThePath) {
    GameObject* unit = Unit("tank", {0, 0, -40});
    Send(unit, {0, 0, -30});
    Steps(20);
    unit->GetTransform().SetPosition({5, 0, -35});  // dragged by the game
    ASSERT_TRUE(Arrive(unit, 5));
    EXPECT_LT(FlatDistance(Position(unit), {0, 0, -30}), 0.2f) << "on its way again from where it was put";

    Follower(unit).Teleport({29.9f, 0, -40});  // just off the mesh edge
    // Teleport drops the path at once, while the move onto the mesh waits for the next step.
    EXPECT_FALSE(Follower(unit).CurrentPath());
    Steps(1);
    // The mesh ends at x = 29.5, so the unit is pulled back by 0.4.
    EXPECT_NEAR(Position(unit).x, 29.5f, 1e-3f) << "moved onto the mesh";
}

TEST_F(PathFollowerTest, OffTheMeshItStandsAndSaysSoOnce) {
    engine::LogCapture log;
    GameObject* unit = Unit("lost", {0, 0, 80});
    Send(unit, {0, 0, 40});
    Steps(30);
    EXPECT_EQ(Position(unit), Vector3(0, 0, 80));
    // Thirty steps off the mesh must leave one line in the log, not one for each step.
    EXPECT_EQ(log.CountStartingWith("PathFollower on \"lost\": (0, 0, 80) is not near the navigation mesh"), 1);
}

TEST_F(PathFollowerTest, UnloadingTheGraphDropsPathsAndStopsFollowers) {
    GameObject* unit = Unit("tank", {0, 0, -40});
    Send(unit, {0, 0, -30});
    Steps(10);
    Navigation::Unload();
    // No step lies between the unload and this check, so the path has to be gone as soon as the
    // graph is.
    EXPECT_FALSE(Follower(unit).CurrentPath());
    const Vector3 stopped = Position(unit);
    Steps(20);
    EXPECT_EQ(Position(unit), stopped);
}

TEST_F(PathFollowerTest, WallForcePushesAUnitAwayFromTheWallItDrivesAlong) {
    // Along the south face of the north wall, whose mesh edge is at z = 19.
    const auto meanGap = [&](float wallForce) {
        // Each call drives a new unit along the same route and returns its mean distance from the
        // mesh edge over 300 steps, or 6 s.
        GameObject* unit = Unit("tank", {-25, 0, 18.5f});
        Follower(unit).wallForce = wallForce;
        Send(unit, {10, 0, 18.5f});
        float gaps = 0;
        for (int i = 0; i < 300; ++i) {
            Steps(1);
            // At its start z of 18.5 the unit is 0.5 from the edge; a push away from the wall
            // lowers z and so raises the sum.
            gaps += 19 - Position(unit).z;
        }
        // The unit is removed before returning, so the two calls compared below cannot disturb
        // each other.
        GameObject::DestroyNow(unit);
        return gaps / 300;
    };
    EXPECT_GT(meanGap(10), meanGap(0) + 0.05f);
}

// --- avoidance ---

TEST_F(PathFollowerTest, AvoidanceKeepsTwoUnitsApartHeadOn) {
    // The second round, without avoidance, is the counter-check: it proves that these two routes
    // do lead the units into each other.
    for (bool avoids : {true, false}) {
        GameObject* a = Unit("a", {0, 0, -40}, avoids);
        GameObject* b = Unit("b", {0, 0, -30}, avoids);
        Send(a, {0, 0, -30});
        Send(b, {0, 0, -40});
        const float closest = ClosestApproach(a, b, 400);
        if (avoids) {
            // Two radii of 0.5 less a tolerance of 0.05: the centres must stay more than 0.95
            // apart.
            EXPECT_GT(closest, 2 * 0.5f - 0.05f) << "they never overlap";
            EXPECT_TRUE(Follower(a).ReachedEndOfPath());
            EXPECT_TRUE(Follower(b).ReachedEndOfPath());
        } else {
            EXPECT_LT(closest, 0.1f) << "without avoidance they drive through each other";
        }
        GameObject::DestroyNow(a);
        GameObject::DestroyNow(b);
    }
}

TEST_F(PathFollowerTest, AStandingUnitIsNotShovedByOneDrivingThrough) {
    GameObject* standing = Unit("building", {0, 0, -35});
    Follower(standing).radius = 1.5f;
    Steps(1);
    const Vector3 place = Position(standing);
    GameObject* mover = Unit("tank", {0, 0, -40});
    Send(mover, {0, 0, -30});
    const float closest = ClosestApproach(mover, standing, 600);
    // Compared exactly, so even a tiny push on the standing unit fails the test.
    EXPECT_EQ(Position(standing), place);
    // The radii are 1.5 and 0.5, so the centres must stay more than 1.95 apart.
    EXPECT_GT(closest, 1.5f + 0.5f - 0.05f);
    EXPECT_TRUE(Follower(mover).ReachedEndOfPath()) << "it found its way around";
}

TEST_F(PathFollowerTest, AvoidanceLayersChooseWhoAvoidsWhom) {
    GameObject* a = Unit("a", {0, 0, -40});
    GameObject* b = Unit("b", {0, 0, -30});
    // Unit a is on layer 1 and heeds only layer 1, unit b is on layer 2 and heeds only layer 2, so
    // neither takes notice of the other and they meet as if they had no avoidance.
    a->GetComponent<LocalAvoidance>()->layer = 1;
    a->GetComponent<LocalAvoidance>()->collidesWith = 1;
    b->GetComponent<LocalAvoidance>()->layer = 2;
    b->GetComponent<LocalAvoidance>()->collidesWith = 2;
    Send(a, {0, 0, -30});
    Send(b, {0, 0, -40});
    EXPECT_LT(ClosestApproach(a, b, 400), 0.1f);
}

TEST_F(PathFollowerTest, TheFollowerUsesTheAvoidanceComponentEnabledNow) {
    // Two units head on, one of them at first without a working avoidance: it gets one under
    // way, either added or taking over from one that ignored everyone and is switched off.
    for (bool added : {true, false}) {
        GameObject* a = Unit("a", {0, 0, -40}, false);
        GameObject* b = Unit("b", {0, 0, -30});
        // Null stands for the round in which the component is added later; the branches below rely
        // on it.
        LocalAvoidance* ignoring = added ? nullptr : a->AddComponent<LocalAvoidance>();
        if (ignoring) {
            ignoring->layer = 0;
            ignoring->collidesWith = 0;
            a->AddComponent<LocalAvoidance>();  // after the one above: bound second
        }
        Send(a, {0, 0, -30});
        Send(b, {0, 0, -40});
        // 0.2 s puts both units under way but leaves them well apart, so the change comes before
        // they meet.
        Steps(10);
        if (added) {
            a->AddComponent<LocalAvoidance>();
        } else {
            ignoring->SetEnabled(false);
        }
        EXPECT_GT(ClosestApproach(a, b, 400), 2 * 0.5f - 0.05f) << (added ? "added" : "taking over");
        GameObject::DestroyNow(a);
        GameObject::DestroyNow(b);
    }
}

// --- repeatability ---

/// 24 units in two rows crossing each other, in a World of its own; every position of every step.
std::vector<Vector3> RunCrossing() {
    // The graph is loaded into this world and goes with it, so nothing is carried over from one
    // run to the next.
    engine::World world;
    // This is EXPECT because a fatal ASSERT can only stand in a function that returns void.
    EXPECT_TRUE(Navigation::LoadGraph("NavArena"));
    std::vector<GameObject*> units;
    for (int i = 0; i < 24; ++i) {
        // Each row of twelve spans x from -12 to 10 in steps of 2. The target mirrors x and swaps
        // the rows, so the routes cross: unit 0 goes from (-12, 0, -25) to (12, 0, -45).
        const float x = -12 + static_cast<float>(i % 12) * 2;
        const bool north = i < 12;
        GameObject* unit = GameObject::Create("unit");
        unit->GetTransform().SetPosition({x, 0, north ? -25.f : -45.f});
        unit->AddComponent<PathRequester>()->StartPath(unit->GetTransform().Position(), {-x, 0, north ? -45.f : -25.f});
        unit->AddComponent<PathFollower>();
        unit->AddComponent<LocalAvoidance>();
        units.push_back(unit);
    }
    std::vector<Vector3> trace;
    for (int step = 0; step < 500; ++step) {
        world.StepFrame(0.02);
        for (GameObject* unit : units) {
            // Positions are stored step by step, 24 at a time, so entry 24 * step + i belongs to
            // unit i.
            trace.push_back(unit->GetTransform().Position());
        }
    }
    return trace;
}

TEST(PathFollowerRepeatability, TheSameInputsGiveTheSamePositions) {
    const std::filesystem::path previous = engine::Resources::Shared().Root();
    engine::Resources::SetShared(navigation_test::BakedArena().Path());
    const std::vector<Vector3> first = RunCrossing();
    const std::vector<Vector3> second = RunCrossing();
    engine::Resources::SetShared(previous);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_TRUE(first == second) << "exactly the same, bit for bit";
    // The last 24 entries are the final step, so this index is unit 0 at the end of its run. Its
    // whole way is about 31 long, and more than 10 of it shows that the equal traces are not just
    // units standing still.
    EXPECT_GT(FlatDistance(first.front(), first[first.size() - 24]), 10) << "the first unit did cross";
}

}  // namespace
