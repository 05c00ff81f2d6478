/*
 * Checks ray casts and trigger contacts against small scenes built from boxes, spheres and
 * capsules. Ray casts answer at once from the colliders' current places, while contacts are found
 * by a fixed step of the World, which calls the listeners on the trigger's object. Most tests
 * therefore place objects, change something, and then either cast a ray or run Step and read the
 * names that an EnterLog wrote down. The layer collision matrix is shared by the whole process, so
 * the fixture resets it before and after each test. Expected distances follow from the sizes in
 * the scene, often with a pair of cases just inside and just outside the limit.
 */
#include "engine_interfaces/Physics.h"

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Templates.h"
#include "engine_interfaces/Time.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>
#include <glm/gtc/epsilon.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using engine::BoxCollider;
using engine::CapsuleCollider;
using engine::Collider;
using engine::GameObject;
using engine::Layers;
using engine::Physics;
using engine::RaycastHit;
using engine::SphereCollider;
using engine::Vector3;

namespace {

// The matrix and the masks work with layers 0 to 31. SetUp gives names to the others; "Default" is
// looked up by name in the tests without being defined here.
constexpr int kDefault = 0;
constexpr int kEnemyTeam = 12;
constexpr int kMapBottom = 14;
constexpr int kWall = 17;
constexpr int kMyTeam = 18;
constexpr int kMyBullet = 19;

bool Near(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
    // Compares component by component. A component that is not a number makes the result false, so
    // a bad value can't pass as near.
    return glm::all(glm::epsilonEqual(a, b, tolerance));
}

// Writes down every collider that enters a trigger of its object, and can act on it.
struct EnterLog : engine::Component, engine::TriggerListener {
    void OnTriggerEnter(Collider& other) override {
        // The name is copied before onEnter runs, since that callback is free to destroy objects.
        entered.push_back(other.Owner().Name());
        // Calling an empty std::function would throw, and most tests leave onEnter unset.
        if (onEnter) {
            onEnter(other);
        }
    }
    std::vector<std::string> entered;
    std::function<void(Collider&)> onEnter;
};

// The World is a member, so it exists before SetUp and goes after TearDown. Tests that make a
// World of their own count on GameObject::Create and the queries using that one for as long as it
// lives.
class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Layers::Define(kEnemyTeam, "EnemyTeam");
        Layers::Define(kMapBottom, "MapBottom");
        Layers::Define(kWall, "Wall");
        Layers::Define(kMyTeam, "MyTeam");
        Layers::Define(kMyBullet, "MyBullet");
        // The matrix is a process-wide setting and the game's suites leave the game's own in
        // it: these tests start from one where every pair of layers touches.
        LetAllLayersCollide();
    }
    // Some tests ignore layer pairs; without this their matrix would carry over into whichever
    // suite runs next.
    void TearDown() override { LetAllLayersCollide(); }

    static void LetAllLayersCollide() {
        for (int a = 0; a < 32; ++a) {
            for (int b = 0; b < 32; ++b) {
                // The false means "do not ignore", so the pair touches again.
                Physics::IgnoreLayerCollision(a, b, false);
            }
        }
    }

    static GameObject* Place(const std::string& name, const Vector3& position, int layer,
                             GameObject* parent = nullptr) {
        GameObject* object = GameObject::Create(name, parent);
        // The position is local: with a parent it is an offset from the parent, without one it is
        // the place in the world.
        object->GetTransform().SetLocalPosition(position);
        object->SetLayer(layer);
        return object;
    }
    static GameObject* Box(const std::string& name, const Vector3& position, const Vector3& size, int layer,
                           bool trigger = false) {
        GameObject* object = Place(name, position, layer);
        auto* box = object->AddComponent<BoxCollider>();
        // The size is the full edge length, centred on the object: a box 1 deep at z = 5 reaches
        // from 4.5 to 5.5.
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        return object;
    }
    static GameObject* Ball(const std::string& name, const Vector3& position, float radius, int layer,
                            bool trigger = false) {
        GameObject* object = Place(name, position, layer);
        auto* sphere = object->AddComponent<SphereCollider>();
        sphere->SetRadius(radius);
        sphere->SetIsTrigger(trigger);
        return object;
    }
    // A ray along +z from the origin.
    static GameObject* CastForward(engine::LayerMask mask, float maxDistance = 100) {
        RaycastHit hit;
        // The hit is read only after a success; a miss comes back as null, which the tests compare
        // with directly.
        return Physics::Raycast({0, 0, 0}, {0, 0, 1}, maxDistance, mask, hit) ? hit.Object() : nullptr;
    }
    // A frame exactly one fixed step long, so one call stands for one round of contact checks.
    // Tests that count reports rely on this.
    void Step() { world.StepFrame(engine::Time::FixedDeltaTime()); }

    engine::World world;
};

}  // namespace

TEST_F(PhysicsTest, RaysStopAtTheFirstColliderOnTheirLayers) {
    // Along the ray stand the other side at z = 3, the wall at 5, the friend at 8 and the target
    // at 10. The three balls are triggers, so the test also shows that rays stop at triggers.
    GameObject* wall = Box("wall", {0, 0, 5}, {4, 4, 1}, kWall);
    GameObject* friendOfTarget = Ball("friend", {0, 0, 8}, 0.5f, kEnemyTeam, true);
    GameObject* otherSide = Ball("other side", {0, 0, 3}, 0.5f, kMyTeam, true);
    Ball("target", {0, 0, 10}, 0.5f, kEnemyTeam, true);

    EXPECT_EQ(CastForward(Layers::MaskOf({"EnemyTeam", "Wall"})), wall) << "a wall in front blocks the view";
    EXPECT_EQ(CastForward(Layers::MaskOf({"EnemyTeam"})), friendOfTarget)
        << "a unit of the target's side in front blocks it";
    EXPECT_EQ(CastForward(Layers::MaskOfLayers({kMyTeam})), otherSide);
    EXPECT_EQ(CastForward(Layers::MaskOf({"MyBullet"})), nullptr) << "nothing on that layer";
    EXPECT_EQ(CastForward(Layers::MaskOf({"NoSuchLayer"})), nullptr) << "an unknown name adds no layer";

    // With the wall and the friend gone, the target at 10 is next on these layers, although the
    // ball at 3 is still in front of it.
    GameObject::DestroyNow(wall);
    GameObject::DestroyNow(friendOfTarget);
    EXPECT_EQ(CastForward(Layers::MaskOf({"EnemyTeam", "Wall"}))->Name(), "target")
        << "a unit of another layer (the near one of the other side) does not block";
}

TEST_F(PhysicsTest, HitReportsPointNormalDistanceAndCollider) {
    GameObject* wall = Box("wall", {0, 1, 10}, {4, 4, 2}, kWall);
    RaycastHit hit;
    // The direction has length 2. The near face of the wall is at 10 - 1 = 9, and the distance
    // must be 9 in world units, not 4.5 in multiples of the direction.
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 2}, 100, Physics::kDefaultRaycastLayers, hit))
        << "the direction need not be of unit length";
    EXPECT_TRUE(Near(hit.point, {0, 1, 9}));
    EXPECT_TRUE(Near(hit.normal, {0, 0, -1}));
    EXPECT_NEAR(hit.distance, 9, 1e-4f);
    EXPECT_EQ(hit.collider.Get(), wall->GetComponent<BoxCollider>());
    EXPECT_EQ(hit.Object(), wall);
}

// The loop puts every shape at (0, 0, 10), the case then adds the collider and may move, turn or
// scale the object, and one ray runs along +z from the origin.
TEST_F(PhysicsTest, ShapesAreHitOnTheirSurface) {
    struct Case {
        const char* what;
        std::function<void(GameObject&)> build;
        Vector3 expectedPoint;
        Vector3 expectedNormal;
    };
    const std::vector<Case> cases = {
        {"sphere off-centre",
         [](GameObject& o) {
             auto* s = o.AddComponent<SphereCollider>();
             s->SetRadius(1);
             // The centre is offset to z = 10 - 2 = 8, so a radius of 1 puts the surface at 7.
             s->SetCenter({0, 0, -2});
         },
         {0, 0, 7},
         {0, 0, -1}},
        {"sphere takes the largest scale",
         [](GameObject& o) {
             // The radius is multiplied by the largest of the three scales, here the one on y,
             // although the ray runs along z: 10 - 3 = 7.
             o.GetTransform().SetLocalScale({1, 3, 1});
             o.AddComponent<SphereCollider>()->SetRadius(1);
         },
         {0, 0, 7},
         {0, 0, -1}},
        {"box turned 45 degrees, met on the face left of its edge",
         [](GameObject& o) {
             // Turned by 45 degrees, the box points an edge at the ray from x = 0.2, z = 10 -
             // sqrt(2). The ray passes 0.2 to the left of that edge, where the slanted face lies
             // 0.2 farther away: 10.2 - 1.414 = 8.786.
             o.GetTransform().SetLocalPosition({0.2f, 0, 10});
             o.GetTransform().SetLocalEulerAngles({0, 45, 0});
             o.AddComponent<BoxCollider>()->SetSize({2, 2, 2});
         },
         {0, 0, 10.2f - std::sqrt(2.0f)},
         {-std::sqrt(0.5f), 0, -std::sqrt(0.5f)}},
        {"box scaled along the ray",
         [](GameObject& o) {
             // Half the edge is 1, times the z scale of 4, so the near face is at 10 - 4 = 6.
             o.GetTransform().SetLocalScale({1, 1, 4});
             o.AddComponent<BoxCollider>()->SetSize({2, 2, 2});
         },
         {0, 0, 6},
         {0, 0, -1}},
        {"upright capsule meets the ray with its body",
         [](GameObject& o) { o.AddComponent<CapsuleCollider>()->SetRadius(0.5f); },
         {0, 0, 9.5f},
         {0, 0, -1}},
        {"capsule along the ray meets it with a round end",
         [](GameObject& o) {
             auto* c = o.AddComponent<CapsuleCollider>();
             // Direction 2 is the z axis. The height includes both round ends, so a height of 4
             // reaches 2 from the centre: 10 - 2 = 8.
             c->SetDirection(2);
             c->SetHeight(4);
         },
         {0, 0, 8},
         {0, 0, -1}},
        {"capsule on x turned a quarter about y lies along the ray",
         [](GameObject& o) {
             // The quarter turn lays the capsule's own x axis along z, and half the height of 6
             // gives 10 - 3 = 7. This fails if the direction is applied without the object's
             // rotation.
             o.GetTransform().SetLocalEulerAngles({0, 90, 0});
             auto* c = o.AddComponent<CapsuleCollider>();
             c->SetDirection(0);
             c->SetHeight(6);
         },
         {0, 0, 7},
         {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A World for each case, so that the shape of the case before is not standing in the ray.
        engine::World caseWorld;
        GameObject* object = Place("shape", {0, 0, 10}, kDefault);
        c.build(*object);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, Layers::kAll, hit));
        EXPECT_TRUE(Near(hit.point, c.expectedPoint))
            << hit.point.x << " " << hit.point.y << " " << hit.point.z;
        EXPECT_TRUE(Near(hit.normal, c.expectedNormal));
    }
}

TEST_F(PhysicsTest, RaysFindCollidersAnywhereOnTheMap) {
    // The top of the ground lies at y = -0.5 + 0.5 = 0. The rays to the crate and to the balls on
    // the cell edge and the diagonal run exactly in that face and must not report the ground.
    GameObject* ground = Box("ground", {0, -0.5f, 0}, {400, 1, 400}, kMapBottom);
    GameObject* farAway = Ball("far away", {-300, 0, 500}, 1, kDefault);
    GameObject* crate = Box("crate", {37, 0, -81}, {1, 1, 1}, kDefault);
    GameObject* onTheLine = Ball("on a cell edge", {8, 0, 40}, 0.5f, kDefault);
    GameObject* onTheDiagonal = Ball("on the diagonal", {24, 0, 24}, 0.5f, kDefault);
    struct Case {
        const char* what;
        Vector3 origin;
        Vector3 direction;
        GameObject* expected;
        float distance;
    };
    // The ball at (24, 0, 24) is 24 * sqrt(2) from the origin; less its radius of 0.5 that is
    // about 33.44.
    const float diagonal = std::sqrt(2.0f) * 24 - 0.5f;
    // The distances come from the near surfaces. The slanted ray covers 40 down and 30 along, a
    // length of 50; the far ball's surface is at x = -301, which is 699 from -1000; the crate's
    // face is at z = -81.5, which is 118.5 from -200.
    const std::vector<Case> cases = {
        {"straight down onto the ground", {10, 50, 10}, {0, -1, 0}, ground, 50},
        {"slanted down onto the ground", {0, 40, -30}, {0, -40, 30}, ground, 50},
        {"from far outside everything", {-1000, 0, 500}, {1, 0, 0}, farAway, 699},
        {"across many cells", {37, 0, -200}, {0, 0, 1}, crate, 118.5f},
        {"along a cell edge", {8, 0, -10}, {0, 0, 1}, onTheLine, 49.5f},
        {"through cell corners", {0, 0, 0}, {1, 0, 1}, onTheDiagonal, diagonal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(c.origin, c.direction, 2000, Layers::kAll, hit));
        EXPECT_EQ(hit.Object(), c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    }
}

TEST_F(PhysicsTest, BigTriggersSeeSmallColliders) {
    // The zone reaches 150 to each side on x and z. The ball lies far from its centre, so a search
    // that looked only around the centre of the big box would miss it.
    GameObject* zone = Box("zone", {0, 0, 0}, {300, 10, 300}, kDefault, true);
    auto* log = zone->AddComponent<EnterLog>();
    GameObject* mine = Ball("mine", {-120, 0, 90}, 0.5f, kDefault, true);
    auto* mineLog = mine->AddComponent<EnterLog>();
    Step();
    EXPECT_EQ(log->entered, std::vector<std::string>{"mine"});
    // The small ball is a trigger as well, so the contact is told on both objects.
    EXPECT_EQ(mineLog->entered, std::vector<std::string>{"zone"});
}

TEST_F(PhysicsTest, MissesLeaveTheNoHitResult) {
    Box("wall", {0, 0, 10}, {2, 2, 2}, kWall);
    // The rays start inside this box, and a box is not hit from within. Without that rule, most of
    // the cases below would hit it.
    Box("around the origin", {0, 0, 0}, {2, 2, 2}, kWall);
    struct Case {
        const char* what;
        Vector3 direction;
        float maxDistance;
    };
    // The wall's face is at z = 9, so 8.99 stops just short. The ray that passes beside has
    // climbed only to about z = 5 after 100 units. "Zero length" means a limit of 0 with a good
    // direction; a direction of zero belongs to the next test.
    const std::vector<Case> cases = {
        {"too short", {0, 0, 1}, 8.99f},
        {"pointing away", {0, 0, -1}, 100},
        {"passing beside", {1, 0, 0.05f}, 100},
        {"zero length", {0, 0, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        // A leftover value, so the infinity checked below shows that a miss resets the result
        // instead of leaving what the caller had in it.
        hit.distance = 1;
        EXPECT_FALSE(Physics::Raycast({0, 0, 0}, c.direction, c.maxDistance, Layers::kAll, hit));
        EXPECT_TRUE(engine::IsInfinity(hit.point));
        EXPECT_FALSE(hit.collider);
        EXPECT_EQ(hit.Object(), nullptr);
        EXPECT_EQ(hit.distance, std::numeric_limits<float>::infinity());
    }
    // Infinity is a legal limit, unlike NaN, which the next test shows being refused.
    RaycastHit hit;
    EXPECT_TRUE(
        Physics::Raycast({0, 0, 0}, {0, 0, 1}, std::numeric_limits<float>::infinity(), Layers::kAll, hit))
        << "a ray of unlimited length; the box the ray starts in is not hit";
    EXPECT_NEAR(hit.distance, 9, 1e-4f);
}

// Two messages are told apart: a direction of zero has its own, while the infinite origin and the
// NaN distance share the other, hence the count of 2. All three calls report a miss rather than
// throwing.
TEST_F(PhysicsTest, BadRaysAreLoggedAndHitNothing) {
    Box("wall", {0, 0, 10}, {2, 2, 2}, kWall);
    engine::LogCapture log;
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, 100, Layers::kAll, hit));
    EXPECT_FALSE(Physics::Raycast(engine::InfinityVector(), {0, 0, 1}, 100, Layers::kAll, hit));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, std::nanf(""), Layers::kAll, hit));
    EXPECT_TRUE(log.Contains("Physics::Raycast: the direction is zero"));
    EXPECT_EQ(log.CountStartingWith("Physics::Raycast: origin, direction and distance must be numbers"), 2);
}

TEST_F(PhysicsTest, QueriesSeeAMoveAtOnce) {
    GameObject* unit = Place("unit", {0, 0, 10}, kEnemyTeam);
    // The collider is on a child at local (0, 0, 0), so moving the parent changes its place
    // without any call on the collider or its own object.
    GameObject* hitVolume = Place("hit volume", {0, 0, 0}, kEnemyTeam, unit);
    hitVolume->AddComponent<SphereCollider>()->SetRadius(0.5f);
    const auto mask = Layers::MaskOf({"EnemyTeam"});
    ASSERT_EQ(CastForward(mask), hitVolume);
    // The move below happens after both a query and a step have seen the collider in its old
    // place, so an answer kept from either would show up as a wrong hit.
    Step();

    unit->GetTransform().SetLocalPosition({5, 0, 10});
    EXPECT_EQ(CastForward(mask), nullptr) << "the old place is empty without a step in between";
    unit->GetTransform().SetLocalPosition({0, 0, 20});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, mask, hit))
        << "moving the parent moves the collider";
    EXPECT_NEAR(hit.distance, 19.5f, 1e-4f);

    // The centre stays at z = 20, so the distance changes from 20 - 0.5 to 20 - 2 by the radius
    // alone.
    hitVolume->GetComponent<SphereCollider>()->SetRadius(2);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, mask, hit));
    EXPECT_NEAR(hit.distance, 18, 1e-4f) << "a new radius counts at once";
}

TEST_F(PhysicsTest, AMoveMissedByQueriesOnOtherLayersIsSeenByTheNextOneOnItsOwn) {
    GameObject* wall = Box("wall", {0, 0, 20}, {4, 4, 1}, kWall);
    GameObject* tank = Ball("tank", {5, 0, 10}, 0.5f, kMyTeam);
    GameObject* shell = Ball("shell", {-5, 0, 10}, 0.2f, kMyBullet);
    ASSERT_EQ(CastForward(Layers::kAll), wall);

    // Both are moved into the ray, and then the first query asks for the Wall layer alone. If that
    // query marked all moves as dealt with, the tank's move would be lost for the query after it.
    tank->GetTransform().SetLocalPosition({0, 0, 10});
    shell->GetTransform().SetLocalPosition({0, 0, 5});
    EXPECT_EQ(CastForward(Layers::MaskOf({"Wall"})), wall);
    EXPECT_EQ(CastForward(Layers::MaskOf({"MyTeam", "Wall"})), tank)
        << "a query on the Wall layer came between";
    // The shell moved on the MyBullet layer, which had no query since, and then changes layer. At
    // z = 5 it stands before the tank at 10, so the query must find it in its new place and on its
    // new layer.
    shell->SetLayer(kMyTeam);
    EXPECT_EQ(CastForward(Layers::MaskOf({"MyTeam"})), shell) << "moved while on a layer nobody asked for";

    // The zone covers z 29.5 to 30.5, clear of the wall at 20 during the first step. The wall then
    // moves in without a query in between, so the second step has to pick up the move by itself.
    auto* log = Box("zone", {0, 0, 30}, {1, 1, 1}, kWall, true)->AddComponent<EnterLog>();
    Step();
    wall->GetTransform().SetLocalPosition({0, 0, 30});
    Step();
    EXPECT_EQ(log->entered, std::vector<std::string>{"wall"}) << "the step brings its layers up to date";
}

TEST_F(PhysicsTest, SmallMovesAndTurnsAreSeenAtOnce) {
    // Moves too small to change cells: the searches must still test the new place.
    GameObject* ball = Ball("ball", {0, 0, 10}, 0.5f, kEnemyTeam);
    const auto mask = Layers::MaskOf({"EnemyTeam"});
    RaycastHit hit;
    // The lambda writes to the hit declared above, so a distance read after it belongs to the
    // latest cast.
    const auto castAlongZ = [&](float x) { return Physics::Raycast({x, 0, 0}, {0, 0, 1}, 100, mask, hit); };
    ASSERT_TRUE(castAlongZ(-0.4f));
    Step();
    // The ball covered x -0.5 to 0.5 and now covers -0.2 to 0.8. So -0.4 was inside and is now
    // outside, and 0.75 the other way round.
    ball->GetTransform().SetLocalPosition({0.3f, 0, 10});
    EXPECT_FALSE(castAlongZ(-0.4f)) << "the old edge is empty";
    EXPECT_TRUE(castAlongZ(0.75f)) << "the new edge is hit";
    ball->GetTransform().SetLocalPosition({0.3f, 0, 10.2f});
    ASSERT_TRUE(castAlongZ(0.3f));
    // The ray at x = 0.3 goes through the centre, so the distance is 10.2 - 0.5.
    EXPECT_NEAR(hit.distance, 9.7f, 1e-4f);

    GameObject* plank = Box("plank", {20, 0, 10}, {4, 1, 0.2f}, kEnemyTeam);
    // The ray meets the plank 1.5 from its middle. The plank reaches 2 to each side, so it is
    // still hit after the small turn.
    ASSERT_TRUE(Physics::Raycast({21.5f, 0, 0}, {0, 0, 1}, 100, mask, hit));
    const float square = hit.distance;
    plank->GetTransform().SetLocalEulerAngles({0, 10, 0});
    ASSERT_TRUE(Physics::Raycast({21.5f, 0, 0}, {0, 0, 1}, 100, mask, hit));
    // 1.5 off the middle, a 10-degree turn brings the face about 0.26 nearer or farther.
    EXPECT_GT(std::abs(hit.distance - square), 0.2f) << "a small turn counts at once";
}

TEST_F(PhysicsTest, CollidersLeftAfterOthersGoAreStillFoundEverywhere) {
    // Crowded cells where colliders go from the middle of the lists: every one left must still
    // be hit where it is and touch a trigger there, and none that went.
    std::vector<GameObject*> balls;
    for (int i = 0; i < 30; ++i) {
        // Rows of ten, 1.5 apart. i / 10 is meant as an integer division and gives the row: ball
        // 23 stands at x = 4.5, z = 3. With a radius of 0.5 the balls don't touch one another.
        balls.push_back(Ball("ball " + std::to_string(i), {(i % 10) * 1.5f, 0, (i / 10) * 1.5f}, 0.5f, kMyTeam));
    }
    // Placed before the others go: the ones left stand still, so they are not placed again and
    // must be found by what the search kept of them.
    Step();
    // Takes away balls 0, 3, 6 and so on up to 27, ten in all, spread over the whole grid. With
    // ball 4 disabled below, 19 are left.
    for (int i = 0; i < 30; i += 3) {
        GameObject::DestroyNow(balls[i]);
    }
    balls[4]->GetComponent<SphereCollider>()->SetEnabled(false);
    // A radius of 20 covers the whole grid, as the farthest ball is less than 8 away. The zone is
    // on another layer than the balls, so the rays below pass it by.
    GameObject* zone = Ball("zone", {6, 0, 1.5f}, 20, kEnemyTeam, true);
    auto* log = zone->AddComponent<EnterLog>();
    Step();
    std::vector<std::string> expected;
    for (int i = 0; i < 30; ++i) {
        // Five above the ball's place, looking straight down, so no neighbour can be hit in its
        // stead.
        const Vector3 above((i % 10) * 1.5f, 5, (i / 10) * 1.5f);
        RaycastHit hit;
        const bool found = Physics::Raycast(above, {0, -1, 0}, 10, Layers::MaskOf({"MyTeam"}), hit);
        if (i % 3 == 0 || i == 4) {
            EXPECT_FALSE(found) << "ball " << i << " is gone";
            // For destroyed balls the pointers in the list are no longer valid, so the loop must
            // go on before it reads the object.
            continue;
        }
        EXPECT_TRUE(found && hit.Object() == balls[i]) << "ball " << i;
        expected.push_back(balls[i]->Name());
    }
    // Both lists are sorted, since this test is about who is reported and not in which order;
    // \"ball 10\" also sorts before \"ball 2\".
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> entered = log->entered;
    std::sort(entered.begin(), entered.end());
    EXPECT_EQ(entered, expected);
}

TEST_F(PhysicsTest, ALayerChangeCountsForTheNextQuery) {
    GameObject* hitVolume = Ball("hit volume", {0, 0, 10}, 0.5f, kEnemyTeam, true);
    ASSERT_EQ(CastForward(Layers::MaskOf({"EnemyTeam"})), hitVolume);
    // No step is run between the change and the two queries: the volume must be gone from the old
    // layer as well as present on the new one.
    hitVolume->SetLayer(Layers::NameToLayer("Default"));
    EXPECT_EQ(CastForward(Layers::MaskOf({"EnemyTeam"})), nullptr);
    EXPECT_EQ(CastForward(Layers::MaskOf({"Default"})), hitVolume);
}

TEST_F(PhysicsTest, DisabledInactiveAndDestroyedCollidersAreNotHit) {
    GameObject* wall = Box("wall", {0, 0, 10}, {2, 2, 2}, kWall);
    auto* box = wall->GetComponent<BoxCollider>();
    // Each switch is checked by a query straight after it, without a step, and is switched back to
    // show that the collider returns.
    box->SetEnabled(false);
    EXPECT_EQ(CastForward(Layers::kAll), nullptr);
    box->SetEnabled(true);
    EXPECT_EQ(CastForward(Layers::kAll), wall);
    wall->SetActive(false);
    EXPECT_EQ(CastForward(Layers::kAll), nullptr);
    wall->SetActive(true);
    EXPECT_EQ(CastForward(Layers::kAll), wall);
    // Destroy, unlike DestroyNow, leaves the object in place until the end of the frame, so the
    // query itself has to pass over objects that are marked.
    GameObject::Destroy(wall);
    EXPECT_EQ(CastForward(Layers::kAll), nullptr) << "an object on its way out is out of the world already";
}

TEST_F(PhysicsTest, AFreshWorldStartsWithoutColliders) {
    // A listener that clears the world during the step leaves the physics state empty while the
    // World walks its systems; it must still go with that World.
    struct Sweeper : engine::Component, engine::TriggerListener {
        void OnTriggerEnter(Collider& other) override {
            // The other object goes first and the listener's own last, because after the second
            // call the component itself is gone and nothing in it may be used.
            GameObject::DestroyNow(&other.Owner());
            GameObject::DestroyNow(&Owner());
        }
    };
    std::optional<engine::World> slot;  // both Worlds at one address, as tests in a row often are
    slot.emplace();
    // The trigger reaches from z = 9 to 11 and the tank from 10 to 11, so they touch and one step
    // clears both away.
    Ball("mine", {0, 0, 10}, 1, kDefault, true)->AddComponent<Sweeper>();
    Ball("tank", {0, 0, 10.5f}, 0.5f, kDefault);
    ASSERT_NE(CastForward(Layers::kAll), nullptr);
    slot->StepFrame(engine::Time::FixedDeltaTime());
    ASSERT_EQ(CastForward(Layers::kAll), nullptr);
    slot.reset();

    slot.emplace();
    EXPECT_EQ(CastForward(Layers::kAll), nullptr);
    GameObject* zone = Ball("zone", {0, 0, 10}, 2, kDefault, true);
    auto* log = zone->AddComponent<EnterLog>();
    Ball("ball", {0, 0, 10}, 1, kDefault);
    // The zone's surface is at z = 8 and the ball's at 9, so the ray meets the zone first.
    EXPECT_EQ(CastForward(Layers::kAll), zone);
    slot->StepFrame(engine::Time::FixedDeltaTime());
    EXPECT_EQ(log->entered, std::vector<std::string>{"ball"}) << "the new World checks its own triggers";
    slot.reset();
    // With the second World gone, queries go to the fixture's World again, which has been empty
    // all along.
    EXPECT_EQ(CastForward(Layers::kAll), nullptr) << "the fixture's world has none of them";
}

TEST_F(PhysicsTest, TriggerReportsAnEnteringColliderOnce) {
    GameObject* hitVolume = Ball("hit volume", {0, 0, 0}, 1, kEnemyTeam, true);
    auto* log = hitVolume->AddComponent<EnterLog>();
    GameObject* tank = Box("tank", {5, 0, 0}, {1, 1, 1}, kMyTeam);
    Step();
    EXPECT_TRUE(log->entered.empty());

    // The volume has a radius of 1 and the near face of the tank is now at 1.2 - 0.5 = 0.7, so
    // they overlap.
    tank->GetTransform().SetLocalPosition({1.2f, 0, 0});
    Step();
    Step();
    Step();
    EXPECT_EQ(log->entered, std::vector<std::string>{"tank"}) << "once, not again while it stays";

    tank->GetTransform().SetLocalPosition({5, 0, 0});
    // This step is needed: a contact ends when a step finds the two apart. Moving away and back
    // between two steps would not be reported as a new entry.
    Step();
    tank->GetTransform().SetLocalPosition({0, 0, 0});
    Step();
    EXPECT_EQ(log->entered, (std::vector<std::string>{"tank", "tank"}))
        << "leaving and coming back reports again";

    // The tank stays at the origin, inside the volume, so the third report comes from the enabled
    // flag alone.
    tank->GetComponent<BoxCollider>()->SetEnabled(false);
    Step();
    tank->GetComponent<BoxCollider>()->SetEnabled(true);
    Step();
    EXPECT_EQ(log->entered.size(), 3u) << "a collider disabled for a step has left";
}

TEST_F(PhysicsTest, TriggersTouchEachShapeExactly) {
    using Build = std::function<void(GameObject&)>;
    auto sphere = [](float radius) {
        // The values are captured by copy, because the builder runs later, in the loop, when the
        // parameters of this call no longer exist.
        return Build([=](GameObject& o) { o.AddComponent<SphereCollider>()->SetRadius(radius); });
    };
    auto box = [](Vector3 size, float yaw = 0) {
        return Build([=](GameObject& o) {
            o.GetTransform().SetLocalEulerAngles({0, yaw, 0});
            o.AddComponent<BoxCollider>()->SetSize(size);
        });
    };
    // The direction picks the axis, 0 for x, 1 for y and 2 for z, and the turn is applied on top.
    // The height includes the round ends: radius 0.5 and height 3 leave a straight middle part of
    // 2.
    auto capsule = [](float radius, float height, int direction, Vector3 turn = {0, 0, 0}) {
        return Build([=](GameObject& o) {
            o.GetTransform().SetLocalEulerAngles(turn);
            auto* c = o.AddComponent<CapsuleCollider>();
            c->SetRadius(radius);
            c->SetHeight(height);
            c->SetDirection(direction);
        });
    };
    struct Case {
        const char* what;
        Build trigger;  // at the origin
        Build other;
        Vector3 otherAt;
        bool touching;
    };
    // Half the diagonal of a 2 by 2 face, which is how far the corner of such a box reaches along
    // x once it is turned by 45 degrees.
    const float diagonal = std::sqrt(2.0f);
    // Pairs of cases sit on both sides of the limit; touching exactly counts as contact, as for
    // the spheres at 2 = 1 + 1. The tilted capsule's inner end is 1.75 from its centre and drops
    // 1.75 * sin 30 = 0.875; with the radius that is 1.125, so over a box top at 1 the limit is
    // 2.125. For the capsule at the upright edge the gap is (x - 1) * sqrt(2): 0.48 at 1.34 and
    // 0.52 at 1.37, against a radius of 0.5.
    const std::vector<Case> cases = {
        {"spheres just touching", sphere(1), sphere(1), {2, 0, 0}, true},
        {"spheres a little apart", sphere(1), sphere(1), {2.01f, 0, 0}, false},
        {"sphere at the corner of a turned box",
         box({2, 2, 2}, 45),
         sphere(0.5f),
         {diagonal + 0.45f, 0, 0},
         true},
        {"sphere off the corner of a turned box",
         box({2, 2, 2}, 45),
         sphere(0.5f),
         {diagonal + 0.55f, 0, 0},
         false},
        {"box corner into a box face",
         box({2, 2, 2}),
         box({2, 2, 2}, 45),
         {1 + diagonal - 0.01f, 0, 0},
         true},
        {"box corner short of a box face",
         box({2, 2, 2}),
         box({2, 2, 2}, 45),
         {1 + diagonal + 0.01f, 0, 0},
         false},
        {"upright capsule against a box face", box({2, 2, 2}), capsule(0.5f, 3, 1), {1.49f, 0, 0}, true},
        {"upright capsule beside a box", box({2, 2, 2}), capsule(0.5f, 3, 1), {1.51f, 0, 0}, false},
        {"tilted capsule's lower end on a box top",
         box({2, 2, 2}),
         capsule(0.25f, 4, 0, {0, 0, 30}),
         {1, 2.12f, 0},
         true},
        {"tilted capsule's lower end above a box top",
         box({2, 2, 2}),
         capsule(0.25f, 4, 0, {0, 0, 30}),
         {1, 2.13f, 0},
         false},
        {"capsule's middle at a box's upright edge",
         box({2, 2, 2}),
         capsule(0.5f, 4, 0, {0, 45, 0}),
         {1.34f, 0, 1.34f},
         true},
        {"capsule's middle just past a box's upright edge",
         box({2, 2, 2}),
         capsule(0.5f, 4, 0, {0, 45, 0}),
         {1.37f, 0, 1.37f},
         false},
        {"crossing capsules", capsule(0.5f, 4, 0), capsule(0.5f, 4, 2), {0, 0.99f, 0}, true},
        {"crossing capsules one above the other",
         capsule(0.5f, 4, 0),
         capsule(0.5f, 4, 2),
         {0, 1.01f, 0},
         false},
        {"sphere on a capsule's round end", capsule(0.5f, 3, 1), sphere(0.5f), {0, 1.99f, 0}, true},
        {"sphere above a capsule's round end", capsule(0.5f, 3, 1), sphere(0.5f), {0, 2.01f, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::World caseWorld;
        GameObject* trigger = Place("trigger", {0, 0, 0}, kDefault);
        c.trigger(*trigger);
        // Set through the base class, so one line serves all three shapes. The other object stays
        // solid, and a trigger reports solid colliders too.
        trigger->GetComponent<Collider>()->SetIsTrigger(true);
        auto* log = trigger->AddComponent<EnterLog>();
        c.other(*Place("other", c.otherAt, kDefault));
        caseWorld.StepFrame(engine::Time::FixedDeltaTime());
        EXPECT_EQ(!log->entered.empty(), c.touching);
    }
}

TEST_F(PhysicsTest, EachTriggerOfAPairIsToldOnItsOwnObject) {
    GameObject* unit = Place("unit", {0, 0, 0}, kDefault);
    auto* unitLog = unit->AddComponent<EnterLog>();
    GameObject* wreck = Place("wreck", {0, 0, 0}, kDefault, unit);
    auto* wreckVolume = wreck->AddComponent<SphereCollider>();
    wreckVolume->SetRadius(1);
    wreckVolume->SetIsTrigger(true);
    auto* wreckLog = wreck->AddComponent<EnterLog>();
    // The vehicle reaches from x = 0.6 to 2.6. It overlaps the wreck, which ends at 1, but not the
    // wall, which ends at 0.5, so the wall is missing from its list.
    GameObject* vehicle = Ball("vehicle", {1.6f, 0, 0}, 1, kMyTeam, true);
    auto* vehicleLog = vehicle->AddComponent<EnterLog>();
    GameObject* wall = Box("wall", {0, 0, 0}, {1, 1, 1}, kWall);
    auto* wallLog = wall->AddComponent<EnterLog>();
    Step();
    // The order is checked as well: the vehicle was made before the wall.
    EXPECT_EQ(wreckLog->entered, (std::vector<std::string>{"vehicle", "wall"}));
    EXPECT_EQ(vehicleLog->entered, std::vector<std::string>{"wreck"}) << "two triggers tell each other";
    EXPECT_TRUE(wallLog->entered.empty()) << "a solid collider is told nothing";
    EXPECT_TRUE(unitLog->entered.empty()) << "nor is the parent of a trigger";
}

TEST_F(PhysicsTest, ATriggerFlagChangeCountsForTheNextStep) {
    GameObject* zone = Ball("zone", {0, 0, 0}, 1, kDefault);
    auto* log = zone->AddComponent<EnterLog>();
    auto* volume = zone->GetComponent<SphereCollider>();
    Ball("tank", {0.5f, 0, 0}, 0.5f, kMyTeam);
    Step();
    EXPECT_TRUE(log->entered.empty());
    // The flag is the only change, so a step that looks again at moved colliders alone would miss
    // it.
    volume->SetIsTrigger(true);
    Step();
    EXPECT_EQ(log->entered, std::vector<std::string>{"tank"}) << "nothing moved, yet it is a trigger now";
    volume->SetIsTrigger(false);
    // Without this step the flag would be off and on again before anyone looked, and the contact
    // would simply go on.
    Step();
    volume->SetIsTrigger(true);
    Step();
    EXPECT_EQ(log->entered.size(), 2u) << "a step as a solid collider ended the contact";
}

TEST_F(PhysicsTest, ContactsAreTheSameWhicheverLayerLooksForThem) {
    // Of two layers that touch, the one with fewer bodies looks for the other's: three hit
    // volumes on one layer against a rock and a wreck on another, with no, then many far-away
    // bodies added to the second; a layer outside 0..31, which touches every layer; and all on
    // one layer.
    struct Case {
        const char* what;
        int fewLayer;
        int farBodies;
    };
    const Case cases[] = {
        {"the rock and the wreck look", kDefault, 0},
        {"the hit volumes look", kDefault, 5},
        {"a layer outside 0..31", 40, 0},
        {"all on the hit volumes' layer", kMyTeam, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::World caseWorld;
        std::vector<std::string> heard;
        auto listen = [&heard](GameObject* object) {
            // The object pointer is captured by copy, as the parameter is gone when the callback
            // runs. All listeners of a case write into one list, which is what makes the order
            // between objects visible.
            object->AddComponent<EnterLog>()->onEnter = [&heard, object](Collider& other) {
                heard.push_back(object->Name() + " < " + other.Owner().Name());
            };
        };
        // The rock covers x 0.5 to 2.5. h1 reaches up to 1 and h2 starts at 2, so both touch it;
        // h3 starts at 5 and doesn't.
        Box("rock", {1.5f, 0, 0}, {2, 1, 1}, c.fewLayer);  // between h1 and h2
        for (int i = 0; i < 3; ++i) {
            listen(Ball("h" + std::to_string(i + 1), {3.0f * i, 0, 0}, 1, kMyTeam, true));
        }
        // The wreck covers 3.5 to 5.5, while h2 ends at 4 and h3 starts at 5. It is a trigger like
        // them, so those contacts are told on both sides.
        listen(Ball("wreck", {4.5f, 0, 0}, 1, c.fewLayer, true));  // between h2 and h3
        for (int i = 0; i < c.farBodies; ++i) {
            // These bodies serve to tip the count: the second layer has 2 bodies against 3 hit
            // volumes without them and 7 with five of them. They are 5 apart with a radius of 1,
            // so they touch nothing.
            Ball("far", {100.0f + 5 * i, 0, 0}, 1, c.fewLayer);
        }
        caseWorld.StepFrame(engine::Time::FixedDeltaTime());
        // For the two pairs of triggers the hit volume is told first, since it was enabled before
        // the wreck. The list must come out the same whichever side did the searching.
        EXPECT_EQ(heard, (std::vector<std::string>{"h1 < rock", "h2 < rock", "h2 < wreck", "wreck < h2",
                                                   "h3 < wreck", "wreck < h3"}))
            << "in the order the colliders were enabled";
    }
}

TEST_F(PhysicsTest, ContactsOfStillCollidersLastUntilOneOfThemChanges) {
    // Four hit volumes, each reaching into a rock: once all stand still, only what changed is
    // looked at again. Each change lasts one step, so the contacts it touches end and begin again.
    struct Case {
        const char* what;
        std::function<void(GameObject& rock, GameObject& hitVolume)> change;
        std::function<void(GameObject& rock, GameObject& hitVolume)> undo;
        std::vector<size_t> enteredAgain;  ///< of the hit volumes
    };
    const auto setSize = [](GameObject& object, float edge) {
        object.GetComponent<BoxCollider>()->SetSize({edge, edge, edge});
    };
    const auto drive = [](GameObject& object, float distance) {
        engine::Transform& transform = object.GetTransform();
        // Moves relative to the present place, so driving by 40 and then by -40 brings the rock
        // back to where it was.
        transform.SetLocalPosition(transform.LocalPosition() + Vector3(0, 0, distance));
    };
    // The matrix outlasts the World of a case, so the undo also cleans up for what follows.
    const auto ignoreRocks = [](bool ignore) { Physics::IgnoreLayerCollision(kDefault, kMyTeam, ignore); };
    const Case cases[] = {
        {"a rock drives away and back",
         [&](GameObject& rock, GameObject&) { drive(rock, 40); },
         [&](GameObject& rock, GameObject&) { drive(rock, -40); },
         {1}},
        {"a hit volume shrinks and grows back",
         [&](GameObject&, GameObject& volume) { setSize(volume, 0.1f); },
         [&](GameObject&, GameObject& volume) { setSize(volume, 2); },
         {1}},
        {"a hit volume is solid for a step",
         [](GameObject&, GameObject& volume) { volume.GetComponent<BoxCollider>()->SetIsTrigger(false); },
         [](GameObject&, GameObject& volume) { volume.GetComponent<BoxCollider>()->SetIsTrigger(true); },
         {1}},
        {"a rock is disabled for a step",
         [](GameObject& rock, GameObject&) { rock.GetComponent<BoxCollider>()->SetEnabled(false); },
         [](GameObject& rock, GameObject&) { rock.GetComponent<BoxCollider>()->SetEnabled(true); },
         {1}},
        {"the layers do not touch for a step",
         [&](GameObject&, GameObject&) { ignoreRocks(true); },
         [&](GameObject&, GameObject&) { ignoreRocks(false); },
         {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::World caseWorld;
        const auto step = [&caseWorld] { caseWorld.StepFrame(engine::Time::FixedDeltaTime()); };
        std::vector<GameObject*> rocks;
        std::vector<GameObject*> volumes;
        std::vector<EnterLog*> logs;
        for (int i = 0; i < 4; ++i) {
            // The groups are 9 apart. In each, the hit volume ends 1 from its middle and the rock
            // begins at 1.2 - 0.5 = 0.7, so every volume reaches its own rock and no other.
            const Vector3 place(9.0f * i, 0, 0);
            rocks.push_back(Box("rock", place + Vector3(1.2f, 0, 0), {1, 1, 1}, kDefault));
            volumes.push_back(Box("hit volume", place, {2, 2, 2}, kMyTeam, true));
            logs.push_back(volumes.back()->AddComponent<EnterLog>());
        }
        step();
        // The first step reports the contacts; in this second one nothing has moved, so the change
        // below meets colliders that are at rest.
        step();
        // Just the second group is handed over, so the other three must keep their contacts
        // without a new report. The layer change is the exception: it ends all four.
        c.change(*rocks[1], *volumes[1]);
        step();
        c.undo(*rocks[1], *volumes[1]);
        step();
        // One more step after the contacts are back, to show that they aren't reported a second
        // time.
        step();
        for (size_t i = 0; i < logs.size(); ++i) {
            const bool again = std::count(c.enteredAgain.begin(), c.enteredAgain.end(), i) > 0;
            // One "rock" from the first step, and a second one where the contact ended and began
            // again.
            EXPECT_EQ(logs[i]->entered, std::vector<std::string>(again ? 2 : 1, "rock"))
                << "hit volume " << i;
        }
    }
}

TEST_F(PhysicsTest, TwoSolidCollidersOrOneObjectReportNothing) {
    GameObject* a = Box("a", {0, 0, 0}, {2, 2, 2}, kWall);
    a->AddComponent<SphereCollider>()->SetIsTrigger(true);  // inside a's own box only
    auto* logA = a->AddComponent<EnterLog>();
    // This box covers x 0.9 to 2.9 and the other ends at 1, so they do overlap; nothing is told
    // because both are solid. The trigger on the first object overlaps only the box beside it, and
    // colliders of one object don't report each other.
    GameObject* b = Box("b", {1.9f, 0, 0}, {2, 2, 2}, kWall);  // overlaps a's box
    auto* logB = b->AddComponent<EnterLog>();
    Step();
    EXPECT_TRUE(logA->entered.empty());
    EXPECT_TRUE(logB->entered.empty());
}

TEST_F(PhysicsTest, IgnoredLayerPairsNeverTouch) {
    // Set with the bullet layer first and read back the other way round. The shell below lies
    // wholly inside the hit volume, so without the ignored pair the step would report it.
    Physics::IgnoreLayerCollision(kMyBullet, kEnemyTeam);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(kEnemyTeam, kMyBullet)) << "the matrix is symmetric";
    GameObject* hitVolume = Ball("hit volume", {0, 0, 0}, 1, kEnemyTeam, true);
    auto* log = hitVolume->AddComponent<EnterLog>();
    GameObject* shell = Ball("shell", {0.5f, 0, 0}, 0.1f, kMyBullet);
    Step();
    EXPECT_TRUE(log->entered.empty());
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, 10, Layers::MaskOf({"EnemyTeam"}), hit))
        << "the matrix is not for ray casts";

    // The shell doesn't move; changing to a layer that isn't ignored is enough to start the
    // contact.
    shell->SetLayer(kDefault);
    Step();
    EXPECT_EQ(log->entered, std::vector<std::string>{"shell"}) << "a layer change counts at the next step";

    engine::LogCapture errors;
    Physics::IgnoreLayerCollision(32, 0);
    EXPECT_TRUE(errors.Contains("Physics::IgnoreLayerCollision: layers must be 0..31, got 32 and 0"));
    // A layer out of range reads as not ignored, which fits with such layers touching every other.
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(-1, 0));
}

TEST_F(PhysicsTest, ATriggerWakesWhenSomethingItTouchesAppears) {
    // The game's kind of matrix: hit volumes touch only Default (wrecks), nothing else here is
    // on it, so their checks can rest until something is.
    for (int layer = 0; layer < 32; ++layer) {
        if (layer != kDefault) {
            Physics::IgnoreLayerCollision(kEnemyTeam, layer);
        }
    }
    GameObject* hitVolume = Ball("hit volume", {0, 0, 0}, 1, kEnemyTeam, true);
    auto* log = hitVolume->AddComponent<EnterLog>();
    // The tank overlaps the volume from the start, so the later report can come from the layer
    // change alone.
    GameObject* tank = Ball("tank", {0.5f, 0, 0}, 0.5f, kMyTeam);
    Step();
    EXPECT_TRUE(log->entered.empty());
    tank->SetLayer(kDefault);
    Step();
    EXPECT_EQ(log->entered, std::vector<std::string>{"tank"}) << "a wreck on Default is noticed at the next step";
}

TEST_F(PhysicsTest, DestroyedCollidersAreNeverReported) {
    GameObject* hitVolume = Ball("hit volume", {0, 0, 0}, 1, kEnemyTeam, true);
    auto* log = hitVolume->AddComponent<EnterLog>();
    GameObject* first = Ball("first", {0.5f, 0, 0}, 0.2f, kMyTeam);
    GameObject* second = Ball("second", {-0.5f, 0, 0}, 0.2f, kMyTeam);
    // All three balls are inside the volume when the step begins, so the contact with the second
    // may already be found when this callback destroys it. The step must check again before each
    // call and not pass on a collider that is gone.
    log->onEnter = [first, second](Collider& other) {
        if (&other.Owner() == first) {
            GameObject::DestroyNow(second);
        }
    };
    GameObject* doomed = Ball("doomed", {0, 0.5f, 0}, 0.2f, kMyTeam);
    GameObject::Destroy(doomed);  // swept at the end of the frame, after the fixed step
    Step();
    EXPECT_EQ(log->entered, std::vector<std::string>{"first"})
        << "one destroyed by an earlier call of the step, one already on its way out";
}

TEST_F(PhysicsTest, AListenerMayDestroyItsOwnTrigger) {
    struct SelfDestroyer : engine::Component, engine::TriggerListener {
        void OnTriggerEnter(Collider&) override { GameObject::DestroyNow(&Owner()); }
    };
    GameObject* mine = Ball("mine", {0, 0, 0}, 1, kDefault, true);
    // Added before the EnterLog, so it is called first and the object is gone before the log's
    // turn.
    mine->AddComponent<SelfDestroyer>();
    // Kept outside the component, because the EnterLog on the mine is destroyed with it and can't
    // be read after the step.
    std::vector<std::string> heardByMine;
    mine->AddComponent<EnterLog>()->onEnter = [&](Collider& other) {
        heardByMine.push_back(other.Owner().Name());
    };
    Ball("tank A", {0.5f, 0, 0}, 0.2f, kMyTeam);
    Ball("tank B", {-0.5f, 0, 0}, 0.2f, kMyTeam);
    // The observer lies inside both the mine and tank B. It hears of tank B alone, since the mine
    // was destroyed at its first contact, before their pair came up.
    auto* observer = Ball("observer", {-0.5f, 0, 0}, 0.1f, kDefault, true)->AddComponent<EnterLog>();
    Step();
    EXPECT_TRUE(heardByMine.empty()) << "the listeners after the destroyer are not called";
    EXPECT_EQ(observer->entered, std::vector<std::string>{"tank B"})
        << "the other pairs of the step still report";
}

TEST_F(PhysicsTest, CollidersLoadFromTemplates) {
    // Has to come before Instantiate, so that the type names in the template can be turned into
    // components.
    engine::RegisterPhysicsComponents();
    const auto source = std::make_shared<engine::Template>("test/unit", nlohmann::json::parse(R"({
        "name": "unit", "layer": "EnemyTeam",
        "components": [
            {"type": "BoxCollider", "center": [0, 0, 1], "size": [2, 1, 3], "isTrigger": true},
            {"type": "SphereCollider", "center": [0, 1, 0], "radius": 0.25},
            {"type": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.3, "height": 1.5, "direction": 2}
        ]})"));
    GameObject* unit = engine::Templates::Instantiate(source);
    ASSERT_NE(unit, nullptr);
    auto* box = unit->GetComponent<BoxCollider>();
    auto* sphere = unit->GetComponent<SphereCollider>();
    auto* capsule = unit->GetComponent<CapsuleCollider>();
    // Stops the test if a component is missing, before the pointers are used below.
    ASSERT_TRUE(box && sphere && capsule);
    EXPECT_TRUE(Near(box->Center(), {0, 0, 1}));
    EXPECT_TRUE(Near(box->Size(), {2, 1, 3}));
    EXPECT_TRUE(box->IsTrigger());
    EXPECT_FALSE(sphere->IsTrigger());
    EXPECT_EQ(sphere->Radius(), 0.25f);
    EXPECT_EQ(capsule->Height(), 1.5f);
    EXPECT_EQ(capsule->Direction(), 2);
    RaycastHit hit;
    // The ray runs at y = 0.25, inside the box, which spans -0.5 to 0.5, and below the sphere and
    // the capsule, whose lowest points are at 0.75 and 0.7. Casting on EnemyTeam also shows that
    // the template's layer was set.
    ASSERT_TRUE(Physics::Raycast({0, 0.25f, -10}, {0, 0, 1}, 100, Layers::MaskOf({"EnemyTeam"}), hit));
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f) << "the box reaches from z -0.5 to 2.5";
}

// Each bad value is refused on its own and its field keeps the default, so one mistake in a
// template doesn't stop the rest from loading. The messages name the component, the object, the
// key and the value found.
TEST_F(PhysicsTest, BadColliderValuesAreLoggedAndKeepTheirDefaults) {
    GameObject* object = GameObject::Create("crate");
    auto* box = object->AddComponent<BoxCollider>();
    auto* capsule = object->AddComponent<CapsuleCollider>();
    engine::LogCapture log;
    box->Load(nlohmann::json::parse(R"({"size": [1, -2, 1], "center": "middle", "isTrigger": 1})"));
    capsule->Load(nlohmann::json::parse(R"({"radius": -1, "height": "tall", "direction": 3})"));
    // One negative number rejects the whole size; the good components of [1, -2, 1] are not taken
    // over.
    EXPECT_TRUE(Near(box->Size(), {1, 1, 1}));
    EXPECT_TRUE(Near(box->Center(), {0, 0, 0}));
    // A number is not accepted in place of true or false, so 1 leaves the flag off.
    EXPECT_FALSE(box->IsTrigger());
    EXPECT_EQ(capsule->Radius(), 0.5f);
    EXPECT_EQ(capsule->Height(), 2.0f);
    // The default direction is 1, the y axis, so a capsule stands upright unless told otherwise.
    EXPECT_EQ(capsule->Direction(), 1);
    EXPECT_TRUE(log.Contains(
        "BoxCollider on \"crate\": \"size\" must be an array of 3 non-negative numbers, got [1,-2,1]"));
    EXPECT_TRUE(
        log.Contains("BoxCollider on \"crate\": \"center\" must be an array of 3 numbers, got \"middle\""));
    EXPECT_TRUE(log.Contains("BoxCollider on \"crate\": \"isTrigger\" must be true or false, got 1"));
    EXPECT_TRUE(
        log.Contains("CapsuleCollider on \"crate\": \"radius\" must be a non-negative number, got -1"));
    EXPECT_TRUE(
        log.Contains("CapsuleCollider on \"crate\": \"height\" must be a non-negative number, got \"tall\""));
    EXPECT_TRUE(log.Contains("CapsuleCollider on \"crate\": direction must be 0 (x), 1 (y) or 2 (z), got 3"));
}
