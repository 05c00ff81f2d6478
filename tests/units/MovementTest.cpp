// Movement of units on the yard: legs along waypoints around the wall, the turn before a short
// leg, new orders during a turn, halting for a fight and driving on, chasing an ordered target,
// the stop command and death.

#include "units/UnitsFixture.h"

#include "engine_interfaces/BehaviorTree.h"
#include "engine_interfaces/LocalAvoidance.h"
#include "engine_interfaces/PathFollower.h"
#include "engine_interfaces/PathRequester.h"
#include "units/ArmoredEntity.h"
#include "units/TankEntity.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <limits>
#include <tuple>
#include <utility>

namespace units_test {
namespace {

using engine::Vector3;

// Gives orders to units whose own trees are running and follows them frame by frame until they
// halt, arrive or change target. Orders go in as a single leg through MoveTo, as a queue through
// Add2Path and MoveInPath, or as a target to chase through SetManualFireTarget. A move target of
// infinity means that no leg is left, so many tests wait for that value. Units that only serve as
// targets or obstacles have their trees disabled, which keeps them in place and passive. Distances
// are compared on the ground, with the height left out.
float Flat(const Vector3& a, const Vector3& b) {
    return glm::distance(Vector3(a.x, 0, a.z), Vector3(b.x, 0, b.z));
}

class MovementTest : public UnitsFixture {
protected:
    MovementTest() {
        TroopInfo tank = MobileRecord(1);
        tank.Prefab1 = "Turret";
        tankRecord = &AddRecord(tank);
        armoredRecord = &AddRecord(MobileRecord(2, TroopEntity::BIDArmored));
        TroopInfo enemy = MobileRecord(3);
        enemy.Prefab1 = "Turret";
        enemy.Interval = 1e6f;  // holds its fire: these tests are about moving
        enemyRecord = &AddRecord(enemy);
    }

    /// A quiet unit of the player's, and an enemy that has taken it as its target on its way
    /// east to `enemyLegEnd`.
    std::pair<TroopEntity*, MovableEntity*> EnemyInAFight() {
        auto* defender = Spawn(*tankRecord, {0, 0, -20}, true);
        defender->Owner().GetComponent<engine::BehaviorTree>()->DisableBehavior();
        // The enemy starts about 15.6 from the defender and passes it at 12 when its leg along z =
        // -8 reaches x = 0, so it meets its target while it still has a good part of the leg
        // ahead.
        auto* enemy = Spawn<MovableEntity>(*enemyRecord, {-10, 0, -8}, false);
        enemy->MoveTo(enemyLegEnd);
        // EXPECT, as googletest's ASSERT macros do not compile in a function with a return value.
        // Callers check the halted state for themselves.
        EXPECT_TRUE(StepUntil([&] { return enemy->GetFireTarget() == defender; }, 600));
        return {defender, enemy};
    }

    const TroopInfo* tankRecord = nullptr;
    const TroopInfo* armoredRecord = nullptr;
    const TroopInfo* enemyRecord = nullptr;
    const Vector3 enemyLegEnd{16, 0, -8};
};

TEST_F(MovementTest, WaypointsLeadAroundTheWallOneLegAfterTheOther) {
    auto* unit = Spawn<MovableEntity>(*tankRecord, {-10, 0, -15}, true);
    // The leg back starts with a turn, during which the follower still stands on the end of
    // the first leg's path: that arrival must not be taken for the leg back's.
    const Vector3 first(-10, 0, -8), back(-14, 0, -11), last(-10, 0, 15);
    unit->Add2Path(first);
    unit->Add2Path(back);
    unit->Add2Path(last);
    unit->MoveInPath();
    // MoveInPath takes the first of the three waypoints out of the queue as the current leg, which
    // leaves two waiting.
    EXPECT_EQ(unit->GetTargetPath().size(), 2u);

    float eastmost = -std::numeric_limits<float>::infinity();
    bool wentBack = false;
    bool lastLegStarted = false;
    const bool arrived = StepUntil(
        [&] {
            // The unit starts and ends at x = -10, so the detour shows only in the greatest x seen
            // on the way. The flags are latched for the same reason: a waypoint is passed in a few
            // frames and cannot be seen from the end state.
            eastmost = std::max(eastmost, unit->GetPosition().x);
            wentBack = wentBack || Flat(unit->GetPosition(), back) < 0.5f;
            lastLegStarted = lastLegStarted || unit->GetMoveTarget() == last;
            // Between two legs the unit can also stand still without a move target. Requiring that
            // the last leg has been seen keeps such a pause from ending the wait early.
            return lastLegStarted && !unit->IsMoving() && engine::IsInfinity(unit->GetMoveTarget());
        },
        3000);
    ASSERT_TRUE(arrived);
    EXPECT_TRUE(wentBack) << "every queued leg is travelled";
    EXPECT_LT(Flat(unit->GetPosition(), last), 1.0f);
    EXPECT_GT(eastmost, 12.0f) << "the only way north is the gap at the east end of the wall";
    EXPECT_TRUE(unit->GetTargetPath().empty());
}

TEST_F(MovementTest, ShortLegsTurnFirstLongLegsRequestAtOnce) {
    struct Case {
        Vector3 destination;  // from a unit at the origin facing +z
        bool turnsFirst;
    };
    // The last case tells flat distance from full distance: 30 to the side is within the limit,
    // while with the height of 7 it would be about 30.8 and count as far. The first two cases lie
    // on either side of the limit, and 30 itself still turns.
    const Case cases[] = {
        {{0, 0, -30.5f}, false},  // behind, but far: no turn
        {{0, 0, -30}, true},      // behind at exactly 30: turn, then request
        {{0, 0, 30}, false},      // straight ahead: nothing to turn
        {{30, 7, 0}, true},       // to the side, given with a height
    };
    for (const Case& c : cases) {
        auto* unit = Spawn<MovableEntity>(*tankRecord, {0, 0, -15}, true);
        // The table is written for a unit at the origin, so the offset of the spawn point is added
        // here.
        const Vector3 destination = c.destination + Vector3(0, 0, -15);
        unit->MoveTo(destination);
        EXPECT_EQ(unit->IsRotationing(), c.turnsFirst) << destination.z;
        auto* requester = unit->Owner().GetComponent<engine::PathRequester>();
        // Read right after MoveTo, with no frame between. A requester that is done has nothing
        // pending, which is the state during a turn; one that is not done has been asked for a
        // path already.
        EXPECT_EQ(requester->IsDone(), c.turnsFirst) << "the path is requested after the turn";
        if (c.turnsFirst) {
            // 90 or 180 degrees at 90 degrees per second.
            ASSERT_TRUE(StepUntil([&] { return !unit->IsRotationing(); }, 150));
        }
        EXPECT_EQ(unit->GetMoveTarget(), Vector3(destination.x, 0, destination.z)) << "travelled at height 0";
        // Each case spawns another unit on the same spot and the earlier ones remain in the world.
        // Stopping them keeps their legs from running on into the next case.
        unit->MoveingStop();
    }
}

TEST_F(MovementTest, ANewOrderDuringATurnStartsOverFromTheCurrentHeading) {
    auto* unit = Spawn<MovableEntity>(*tankRecord, {0, 0, -15}, true);
    unit->MoveTo({0, 0, -25});  // behind: a 2 s turn
    // 25 frames are 0.5 s, or 45 degrees of the half turn, so the new order arrives with the unit
    // at a heading between the old one and the ordered one.
    Steps(25);
    ASSERT_TRUE(unit->IsRotationing());
    const Vector3 east(8, 0, -15);
    unit->MoveTo(east);
    EXPECT_EQ(unit->GetMoveTarget(), east);
    ASSERT_TRUE(StepUntil([&] { return !unit->IsRotationing(); }, 150));
    // Had the first turn gone on to its end, it would have set off for (0, 0, -25). The heading
    // checked next shows that the new turn was measured from where the first one was broken off.
    EXPECT_EQ(unit->GetMoveTarget(), east) << "the first turn never completes its request";
    EXPECT_LT(engine::AngleBetween(unit->Owner().GetTransform().Forward(), Vector3(1, 0, 0)), 1.0f);
}

TEST_F(MovementTest, AShortOrderOnTheWayTurnsInPlaceAndLeavesTheOldLegBehind) {
    auto* unit = Spawn<MovableEntity>(*tankRecord, {-10, 0, -15}, true);
    const Vector3 oldDestination(10, 0, -15);
    unit->MoveTo(oldDestination);
    ASSERT_TRUE(StepUntil([&] { return unit->IsMoving(); }, 100));
    Steps(30);
    const Vector3 turnedAt = unit->GetPosition();
    const Vector3 destination = turnedAt + Vector3(-8, 0, 0);  // behind it: a 2 s turn
    unit->MoveTo(destination);
    ASSERT_TRUE(unit->IsRotationing());
    // While it turns, a unit comes to stand on the old destination, and a target the unit
    // was given is lost (too far): its tree drops it and lets a halted unit drive on.
    Spawn(*tankRecord, oldDestination, true)->Owner().GetComponent<engine::BehaviorTree>()->DisableBehavior();
    auto* farAway = Spawn(*enemyRecord, {-15, 0, 25}, false);
    farAway->Owner().GetComponent<engine::BehaviorTree>()->DisableBehavior();
    unit->SetFireTarget(farAway);
    // 50 frames are 1 s, half of the 2 s turn. That gives the tree time to drop the lost target
    // while the unit is still turning, which is the moment when driving on would wrongly pick up
    // the old leg.
    Steps(50);
    ASSERT_TRUE(unit->IsRotationing());
    EXPECT_EQ(unit->GetFireTarget(), nullptr);
    EXPECT_LT(Flat(unit->GetPosition(), turnedAt), 0.05f) << "it turns in place, not on along the old leg";
    ASSERT_TRUE(StepUntil([&] { return engine::IsInfinity(unit->GetMoveTarget()); }, 600));
    EXPECT_LT(Flat(unit->GetPosition(), destination), 1.0f) << "the order stands";
}

TEST_F(MovementTest, AnEnemyWhosePathComesDuringAFightDrivesOnWithItsTarget) {
    TroopEntity* defender = nullptr;
    MovableEntity* enemy = nullptr;
    std::tie(defender, enemy) = EnemyInAFight();
    ASSERT_FALSE(enemy->IsMoving());
    // The enemy stands near z = -8, so the new destination is at least 33 away whatever its x.
    // Beyond 30 there is no turn, and the path can arrive within the few frames allowed below.
    enemy->MoveTo({16, 0, 25});  // far: the path is asked for at once
    ASSERT_TRUE(StepUntil([&] { return enemy->IsMoving(); }, 10)) << "a path that comes sets it going";
    EXPECT_EQ(enemy->GetFireTarget(), defender);
}

TEST_F(MovementTest, AShortLegToATakenPlaceEndsBesideTheOccupant) {
    auto* occupant = Spawn(*tankRecord, {0, 0, -10}, true);
    occupant->Owner().GetComponent<engine::BehaviorTree>()->DisableBehavior();
    auto* unit = Spawn<MovableEntity>(*tankRecord, {-10, 0, -20}, true);
    // The occupant is about 14 away and 45 degrees off the unit's heading.
    unit->MoveTo(occupant->GetPosition());  // within 30 and off its heading: it turns first
    ASSERT_TRUE(StepUntil([&] { return engine::IsInfinity(unit->GetMoveTarget()); }, 1000))
        << "its tree moves the leg to a free spot once, and the unit gets there";
    // Expects the unit beside the occupant at twice its radius and a small gap. The tolerance of
    // 0.6 leaves room for how exactly a unit comes to rest on its spot.
    EXPECT_NEAR(Flat(unit->GetPosition(), occupant->GetPosition()), 2 * occupant->GetRadius() + 0.1f, 0.6f);
}

TEST_F(MovementTest, AnEnemyHaltsForAFightAndDrivesOnAfterItsTargetDies) {
    TroopEntity* defender = nullptr;
    MovableEntity* enemy = nullptr;
    std::tie(defender, enemy) = EnemyInAFight();
    const Vector3 halted = enemy->GetPosition();
    EXPECT_FALSE(enemy->IsMoving());
    Steps(50);
    EXPECT_LT(Flat(enemy->GetPosition(), halted), 0.2f) << "it stands while it fights";

    defender->Damage(defender->GetCurrentHP(), nullptr);
    // Called by hand because the defender's tree is disabled and would not act on zero health. The
    // checks that follow come without a frame between, so the death itself must release the
    // attacker and set it driving again.
    defender->Dead();
    EXPECT_EQ(enemy->GetFireTarget(), nullptr);
    EXPECT_TRUE(enemy->IsMoving()) << "it drives on toward the same destination";
    // Halting for the fight keeps the destination, so no new order is needed to finish the leg.
    EXPECT_EQ(enemy->GetMoveTarget(), enemyLegEnd);
    ASSERT_TRUE(StepUntil([&] { return engine::IsInfinity(enemy->GetMoveTarget()); }, 1200));
    EXPECT_LT(Flat(enemy->GetPosition(), enemyLegEnd), 2.5f);
}

TEST_F(MovementTest, APlayersUnitKeepsDrivingWhileItFires) {
    auto* target = Spawn(*enemyRecord, {0, 0, -20}, false);
    target->Owner().GetComponent<engine::BehaviorTree>()->DisableBehavior();
    auto* unit = Spawn<MovableEntity>(*tankRecord, {-10, 0, -8}, true);
    unit->MoveTo({16, 0, -8});
    ASSERT_TRUE(StepUntil([&] { return unit->GetFireTarget() == target; }, 600));
    const Vector3 start = unit->GetPosition();
    // The counterpart to the enemy's halt: in half a second the unit must cover more than 1, so
    // taking a target has not stopped it.
    Steps(25);
    EXPECT_TRUE(unit->IsMoving());
    EXPECT_GT(Flat(unit->GetPosition(), start), 1.0f);
}

TEST_F(MovementTest, AnOrderedTargetIsChasedAndTakenOnceInRangeAndInSight) {
    auto* quarry = Spawn(*enemyRecord, {-12, 0, 14}, false);
    auto* bystander = Spawn(*enemyRecord, {0, 0, -14}, false);  // in range at the start
    for (TroopEntity* enemy : {quarry, bystander}) {
        enemy->Owner().GetComponent<engine::BehaviorTree>()->DisableBehavior();
    }
    auto* hunter = Spawn<MovableEntity>(*tankRecord, {-6, 0, -14}, true);
    hunter->SetManualFireTarget(quarry);
    // The order to attack is held apart from the move target, which stays empty.
    EXPECT_TRUE(engine::IsInfinity(hunter->GetMoveTarget()));

    bool ignoredTheBystander = true;
    const bool engaged = StepUntil(
        [&] {
            // Checked in each frame and latched, since a short spell of firing at the bystander
            // would be gone by the time the quarry is reached.
            ignoredTheBystander = ignoredTheBystander && hunter->GetFireTarget() != bystander;
            return hunter->GetFireTarget() == quarry;
        },
        3000);
    ASSERT_TRUE(engaged);
    EXPECT_TRUE(ignoredTheBystander);
    // Once in range the ordered target becomes the ordinary fire target and the order is cleared,
    // so from here on the unit is no longer bound to it.
    EXPECT_EQ(hunter->GetManualFireTarget(), nullptr);
    EXPECT_FALSE(hunter->IsMoving()) << "the chase ends where the target came into range";
    EXPECT_LT(Flat(hunter->GetPosition(), quarry->GetPosition()), hunter->GetRange());
    EXPECT_TRUE(engine::IsInfinity(hunter->Owner().GetComponent<engine::PathFollower>()->destination));
}

TEST_F(MovementTest, AnOrderedTargetThatDiesBeforeItIsReachedIsDroppedAndTheUnitFightsOn) {
    auto* quarry = Spawn(*enemyRecord, {-12, 0, 14}, false);
    auto* bystander = Spawn(*enemyRecord, {0, 0, -14}, false);
    for (TroopEntity* enemy : {quarry, bystander}) {
        enemy->Owner().GetComponent<engine::BehaviorTree>()->DisableBehavior();
    }
    auto* hunter = Spawn<MovableEntity>(*tankRecord, {-6, 0, -14}, true);
    hunter->SetManualFireTarget(quarry);
    ASSERT_TRUE(StepUntil([&] { return hunter->IsMoving(); }, 100));
    // The bystander is only 6 away, yet the order keeps the hunter from taking it. This makes the
    // switch at the end a result of the quarry's death.
    ASSERT_EQ(hunter->GetFireTarget(), nullptr);

    ASSERT_TRUE(hunter->IsMoving()) << "on its way to the quarry";
    quarry->Damage(quarry->GetCurrentHP(), nullptr);
    quarry->Dead();
    // The order is looked at after one frame, which gives the hunter's tree a tick in which to
    // drop it and halt.
    Steps(1);
    EXPECT_EQ(hunter->GetManualFireTarget(), nullptr);
    EXPECT_FALSE(hunter->IsMoving()) << "it no longer heads for the wreck";
    EXPECT_TRUE(engine::IsInfinity(hunter->Owner().GetComponent<engine::PathFollower>()->destination));
    ASSERT_TRUE(StepUntil([&] { return hunter->GetFireTarget() == bystander; }, 100));
}

TEST_F(MovementTest, TheStopCommandClearsTheQueueAndAStoppedUnitStaysPut) {
    auto* unit = Spawn<MovableEntity>(*tankRecord, {-10, 0, -15}, true);
    unit->Add2Path({10, 0, -15});
    // A second leg has to be waiting in the queue, or the stop could not be seen to clear it.
    unit->Add2Path({10, 0, -25});
    unit->MoveInPath();
    ASSERT_TRUE(StepUntil([&] { return unit->IsMoving(); }, 100));
    Steps(30);
    unit->MoveingStop();
    const Vector3 stopped = unit->GetPosition();
    EXPECT_TRUE(unit->GetTargetPath().empty());
    EXPECT_FALSE(unit->IsMoving());

    unit->ContinueMove();  // what losing a fire target asks of a unit
    Steps(100);
    EXPECT_FALSE(unit->IsMoving());
    // The leeway of 0.3 is for coming to rest. Two seconds of driving on either leg would take the
    // unit well beyond it.
    EXPECT_LT(Flat(unit->GetPosition(), stopped), 0.3f) << "no queued leg, and no resuming the stopped one";
}

TEST_F(MovementTest, ADeadUnitLeavesNavigationAndStopsDeciding) {
    auto* unit = Spawn<MovableEntity>(*tankRecord, {-10, 0, -15}, true);
    unit->MoveTo({10, 0, -15});
    ASSERT_TRUE(StepUntil([&] { return unit->IsMoving(); }, 100));
    // Takes the health to zero and leaves the rest to the unit's own tree, unlike the tests that
    // call Dead themselves.
    unit->Damage(unit->GetCurrentHP(), nullptr);
    Steps(1);  // its tree's death branch runs the death

    EXPECT_TRUE(unit->IsDead());
    EXPECT_FALSE(unit->IsMoving());
    // The object outlives the unit's death, so its components can still be read here. Each has to
    // be switched off, or the wreck would go on deciding, following a path or pushing others
    // aside.
    engine::GameObject& object = unit->Owner();
    EXPECT_FALSE(object.GetComponent<engine::BehaviorTree>()->IsBehaviorEnabled());
    EXPECT_FALSE(object.GetComponent<engine::PathFollower>()->Enabled());
    EXPECT_FALSE(object.GetComponent<engine::LocalAvoidance>()->Enabled());
    EXPECT_TRUE(std::find(battle->GetAllToops().begin(), battle->GetAllToops().end(), unit) ==
                battle->GetAllToops().end());
}

}  // namespace
}  // namespace units_test
