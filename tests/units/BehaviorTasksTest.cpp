// The behaviour leaves one by one, each run as the only node of a probe tree on a unit: what
// it answers and what it does; then the unit trees' duties as a whole (firing at the interval,
// reloading, dying).

#include "units/UnitsFixture.h"

#include "engine_interfaces/BehaviorTree.h"
#include "engine_interfaces/PathFollower.h"
#include "engine_interfaces/Time.h"
#include "units/TankEntity.h"
#include "units/TroopIndex.h"
#include "units/behavior/MovementTasks.h"

#include <glm/geometric.hpp>

#include <functional>
#include <string>

namespace units_test {
namespace {

using engine::TaskStatus;
using engine::Vector3;

// Puts a single behaviour leaf on a unit, lets one frame pass and compares the status it answers
// with what has changed on the unit. Tick does this by writing a one-leaf tree into the test
// assets and hanging it on the object as a further BehaviorTree component. The whole world moves
// on with each probe, so a probe also costs 0.02 s of turning, driving and reloading. QuietUnit
// stops the unit's own tree first, since it would otherwise act in that same frame. MovingTaskTest
// adds units already on a leg, and the two tests at the end leave the unit's own tree running.
class BehaviorTasksTest : public UnitsFixture {
protected:
    BehaviorTasksTest() {
        TroopInfo tank = MobileRecord(1);
        tank.Prefab1 = "Turret";
        // The pointer leads into the tables and is used after tests have added further records, so
        // AddRecord must not move the records that are already there.
        tankRecord = &AddRecord(tank);
    }

    /// A unit whose own tree is stopped, so that only probes act on it.
    TroopEntity* QuietUnit(const Vector3& position, bool my) {
        TroopEntity* unit = Spawn(*tankRecord, position, my);
        unit->Owner().GetComponent<engine::BehaviorTree>()->DisableBehavior();
        return unit;
    }

    /// Ticks a tree made of the single leaf `leaf` (with the attributes `ports`) on `object`
    /// once and answers its status.
    TaskStatus Tick(engine::GameObject& object, const std::string& leaf, const std::string& ports = "") {
        // The hash of the ports is part of the name, so KindCheck with two different kinds gets
        // two files instead of writing over one. A leaf without ports uses its bare name.
        const std::string path =
            "Behaviors/Probe" + leaf + (ports.empty() ? "" : std::to_string(std::hash<std::string>()(ports)));
        YardAssets().Write(path + ".xml", "<root BTCPP_format=\"4\"><BehaviorTree ID=\"Probe\"><" + leaf +
                                              " " + ports + "/></BehaviorTree></root>");
        auto* probe = object.AddComponent<engine::BehaviorTree>();
        // Set before the tree is loaded, so that the probe starts with EnableBehavior below and
        // not by itself.
        probe->startWhenEnabled = false;
        EXPECT_TRUE(probe->SetExternalBehavior(path)) << leaf;
        probe->EnableBehavior();
        world.StepFrame(0.02);
        const TaskStatus status = probe->ExecutionStatus();
        // The component stays on the object after the probe. Without this stop a leaf that
        // answered Running, such as MovingTask, would go on acting in the frames of later probes
        // and steps.
        probe->DisableBehavior();
        return status;
    }
    TaskStatus Tick(TroopEntity& unit, const std::string& leaf, const std::string& ports = "") {
        return Tick(unit.Owner(), leaf, ports);
    }

    const TroopInfo* tankRecord = nullptr;
};

// The cases share two units and run in order, one frame each, so the sixteen of them span 0.32 s.
// None may leave behind a state that a later one reads: ChangeArrivedTask, for instance, runs on a
// unit that has not arrived, and no case gives the unit a target.
TEST_F(BehaviorTasksTest, SimpleLeavesAnswerByTheirUnit) {
    TroopEntity* mine = QuietUnit({-10, 0, -20}, true);
    TroopEntity* theirs = QuietUnit({10, 0, -20}, false);
    struct Case {
        TroopEntity* unit;
        const char* leaf;
        TaskStatus expected;
    };
    const Case cases[] = {
        {mine, "MyCheck", TaskStatus::Success},
        {theirs, "MyCheck", TaskStatus::Failure},
        {mine, "EnemyCheck", TaskStatus::Failure},
        {theirs, "EnemyCheck", TaskStatus::Success},
        {mine, "DeathCheck", TaskStatus::Failure},
        {mine, "HasMoveTargetCheck", TaskStatus::Failure},
        {mine, "HasArrivedCheck", TaskStatus::Failure},
        {mine, "WaitingTask", TaskStatus::Running},
        {mine, "ChangeArrivedTask", TaskStatus::Success},         // even when it has not arrived
        {mine, "DefenderProduceOverCheck", TaskStatus::Failure},  // not a defence building
        {mine, "NeedReloadCheck", TaskStatus::Failure},
        {mine, "NeedFireGapCheck", TaskStatus::Failure},
        {mine, "AimReadyCheck", TaskStatus::Success},
        {mine, "NeedAimCheck", TaskStatus::Failure},    // no target
        {mine, "FireTargetTask", TaskStatus::Failure},  // no target
        {mine, "MoveTask", TaskStatus::Success},        // an empty queue does nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Tick(*c.unit, c.leaf), c.expected) << c.leaf << (c.unit == mine ? " (mine)" : " (enemy)");
    }
}

TEST_F(BehaviorTasksTest, KindCheckMatchesTheUnitsKindByNumberOrName) {
    TroopEntity* unit = QuietUnit({-10, 0, -20}, true);
    // Taken from the unit instead of written as a number, so the test holds for whatever kind
    // MobileRecord gives by default.
    const std::string kind = std::to_string(unit->GetBID());
    EXPECT_EQ(Tick(*unit, "KindCheck", "kind=\"" + kind + "\""), TaskStatus::Success);
    EXPECT_EQ(Tick(*unit, "KindCheck", "kind=\"BIDDefender\""), TaskStatus::Failure);
    // The _skipIf script runs before the leaf and is used here to fill the blackboard entry that
    // the port then reads. Its last expression is false, so the leaf is not skipped. The sum
    // matches the unit's kind only if the name BIDSolider resolves to 0 in the script.
    EXPECT_EQ(
        Tick(*unit, "KindCheck", "kind=\"{kind}\" _skipIf=\"kind := BIDSolider + " + kind + "; false\""),
        TaskStatus::Success)
        << "the name in a script, the entry in the port";
}

// The leaves fall into two groups when there is no unit. Checks and the leaves that fire or move
// answer Failure, while the four in the second loop answer Success, which lets a sequence holding
// them carry on to its next child.
TEST_F(BehaviorTasksTest, LeavesOnAnObjectWithoutAUnitNeverAct) {
    engine::GameObject* bare = engine::GameObject::Create("Bare");
    for (const char* leaf : {"DeathCheck", "FireTargetTask", "MoveTask", "MovingTask", "EnemyInRangeCheck",
                             "HasArrivedCheck", "MyCheck", "DefenderProduceOverCheck"}) {
        EXPECT_EQ(Tick(*bare, leaf), TaskStatus::Failure) << leaf;
    }
    for (const char* leaf : {"DeathTask", "ReloadTask", "FireGapTask", "ChangeArrivedTask"}) {
        EXPECT_EQ(Tick(*bare, leaf), TaskStatus::Success) << leaf;
    }
}

TEST_F(BehaviorTasksTest, DeathCheckSucceedsAtExactlyZeroAndDeathTaskKillsOnce) {
    TroopEntity* unit = QuietUnit({-10, 0, -20}, true);
    // Leaves exactly 1 point, the smallest health at which DeathCheck must still fail; the next
    // Damage(1) takes it to 0.
    unit->Damage(unit->GetCurrentHP() - 1, nullptr);
    EXPECT_EQ(Tick(*unit, "DeathCheck"), TaskStatus::Failure);
    unit->Damage(1, nullptr);
    ASSERT_EQ(unit->GetCurrentHP(), 0);
    EXPECT_EQ(Tick(*unit, "DeathCheck"), TaskStatus::Success);

    // Counted while the unit already stands at zero health. The drop by one below therefore shows
    // that DeathTask takes it off the list, not the damage. With its own tree running, the unit
    // could have died in the frame of the DeathCheck probe.
    const int before = bases->GetTroopEntities().size();
    EXPECT_EQ(Tick(*unit, "DeathTask"), TaskStatus::Success);
    EXPECT_TRUE(unit->IsDead());
    EXPECT_EQ(static_cast<int>(bases->GetTroopEntities().size()), before - 1);
    EXPECT_EQ(Tick(*unit, "DeathTask"), TaskStatus::Success);
    EXPECT_EQ(static_cast<int>(bases->GetTroopEntities().size()), before - 1)
        << "a second death changes nothing";
}

TEST_F(BehaviorTasksTest, AimTargetTaskFailsEvenThoughItStartedATurn) {
    auto* tank = dynamic_cast<TankEntity*>(QuietUnit({0, 0, -20}, true));
    TroopEntity* enemy = QuietUnit({10, 0, -20}, false);
    tank->SetFireTarget(enemy);
    // 60 frames are 1.2 s. The turn has to be finished here, or the AimReady checks below could be
    // reading the first turn instead of the one that AimTargetTask starts.
    Steps(60);  // the first turn, from setting the target, is over
    // Turns the part back to its rest heading, away from the enemy standing to the east, so that
    // there is something to aim at again while the target stays the same.
    tank->GetGo(0)->GetTransform().SetLocalEulerAngles({0, 0, 0});
    EXPECT_EQ(Tick(*tank, "NeedAimCheck"), TaskStatus::Success);
    // Failure here does not mean that nothing happened: the leaf has started the turn. A tree that
    // needs to know when the aim is right has to ask AimReadyCheck.
    EXPECT_EQ(Tick(*tank, "AimTargetTask"), TaskStatus::Failure);
    EXPECT_FALSE(tank->AimReady()) << "the turn runs";
    EXPECT_EQ(Tick(*tank, "AimReadyCheck"), TaskStatus::Failure);
}

// Walks one unit through the three outcomes in order: it takes a target and halts, keeps the
// target on the next tick, then loses it and resumes the leg. The later steps depend on the
// earlier ones, because only a unit that was halted on a leg can show that it drives on.
TEST_F(BehaviorTasksTest, EnemyInRangeCheckTakesKeepsAndDropsTargets) {
    auto* unit = dynamic_cast<MovableEntity*>(QuietUnit({-10, 0, -20}, false));
    TroopEntity* near = QuietUnit({-10, 0, -10}, true);
    unit->MoveTo({10, 0, -20});
    // The leg of 20 to the east starts with a turn, so the unit is not moving right after MoveTo.
    // Probing before it drives would make the halt below pass without proof.
    ASSERT_TRUE(StepUntil([&] { return unit->IsMoving(); }, 100));
    EXPECT_EQ(Tick(*unit, "EnemyInRangeCheck"), TaskStatus::Success);
    EXPECT_EQ(unit->GetFireTarget(), near);
    EXPECT_FALSE(unit->IsMoving()) << "an enemy halts on its leg for its fight";
    EXPECT_EQ(Tick(*unit, "EnemyInRangeCheck"), TaskStatus::Success) << "a held target in range is kept";

    // It loses the target behind the wall and drives on.
    near->Owner().GetTransform().SetPosition({-10, 0, 10});
    Steps(1);
    EXPECT_EQ(Tick(*unit, "EnemyInRangeCheck"), TaskStatus::Failure);
    EXPECT_EQ(unit->GetFireTarget(), nullptr);
    EXPECT_TRUE(unit->IsMoving());
}

TEST_F(BehaviorTasksTest, FireIntervalCheckWaitsForTheIntervalOfRealTime) {
    TroopEntity* unit = QuietUnit({-10, 0, -20}, true);
    TroopEntity* enemy = QuietUnit({-10, 0, -12}, false);
    unit->SetFireTarget(enemy);
    EXPECT_EQ(Tick(*unit, "FireIntervalCheck"), TaskStatus::Failure)
        << "0.5 s of real time have not passed yet";
    // 25 frames make 0.5 s, and the probes before and after add a frame each, so about 0.54 s have
    // gone by when the check runs, just past the interval.
    Steps(25);
    EXPECT_EQ(Tick(*unit, "FireIntervalCheck"), TaskStatus::Success);
    EXPECT_EQ(Tick(*unit, "FireTargetTask"), TaskStatus::Success);
    // No frame has run since the probe that fired, so real time still reads the moment of the shot
    // and can be compared with the unit's own record of it.
    const double shot = engine::Time::RealTime();
    EXPECT_FLOAT_EQ(unit->GetLastFireTime(), static_cast<float>(shot));
    EXPECT_EQ(Tick(*unit, "FireIntervalCheck"), TaskStatus::Failure);
    // Runs on while the gap is 0.5 s or less, matching an interval that must be exceeded and not
    // merely reached. The probe after it adds one more frame.
    while (engine::Time::RealTime() - shot <= 0.5) {
        world.StepFrame(0.02);
    }
    EXPECT_EQ(Tick(*unit, "FireIntervalCheck"), TaskStatus::Success);
}

class MovingTaskTest : public BehaviorTasksTest {
protected:
    /// A quiet unit of the player's that is on its way to `destination` (turned and requested).
    MovableEntity* OnItsWay(const Vector3& destination) {
        auto* unit = dynamic_cast<MovableEntity*>(QuietUnit({-10, 0, -20}, true));
        unit->MoveTo(destination);
        // EXPECT, because googletest's ASSERT macros cannot be used in a function that returns a
        // value. The 200 frames are 4 s, enough for a half turn of 2 s before the unit sets off.
        EXPECT_TRUE(StepUntil([&] { return unit->IsMoving(); }, 200));
        return unit;
    }
};

TEST_F(MovingTaskTest, AFreeDestinationKeepsTheLeg) {
    MovableEntity* unit = OnItsWay({10, 0, -20});
    EXPECT_EQ(Tick(*unit, "MovingTask"), TaskStatus::Running);
    EXPECT_EQ(unit->GetMoveTarget(), Vector3(10, 0, -20));
}

// The unit heads for a point 0.5 from the occupant's centre, which counts as taken. The leaf
// replaces the destination with a point at twice the occupant's radius plus the gap, and the leg
// goes on as Running.
TEST_F(MovingTaskTest, AnOccupiedDestinationMovesBesideTheOccupant) {
    TroopEntity* occupant = QuietUnit({10, 0, -20}, true);
    MovableEntity* unit = OnItsWay({10.5f, 0, -20});
    EXPECT_EQ(Tick(*unit, "MovingTask"), TaskStatus::Running);
    const Vector3 spot = unit->GetMoveTarget();
    EXPECT_NEAR(glm::distance(spot, occupant->GetPosition()),
                2 * occupant->GetRadius() + MovingTask::kSpotGap, 0.01f);
    EXPECT_EQ(spot.y, 0);
    EXPECT_EQ(battle->CheckVacancy(spot), nullptr);
}

TEST_F(MovingTaskTest, TheGapBesideTheOccupantIsAPortOfTheTree) {
    TroopEntity* occupant = QuietUnit({10, 0, -20}, true);
    MovableEntity* unit = OnItsWay({10.5f, 0, -20});
    EXPECT_EQ(Tick(*unit, "MovingTask", "spot_gap=\"1.5\""), TaskStatus::Running);
    EXPECT_NEAR(glm::distance(unit->GetMoveTarget(), occupant->GetPosition()),
                2 * occupant->GetRadius() + 1.5f, 0.01f);
}

TEST_F(MovingTaskTest, TheVacancyTestReachesTheWidestUnitOfTheBattle) {
    // The tables in use can change without changing their size (another game in the same
    // process, a record edited as here): a check made before must not narrow the next one.
    TroopInfo record = MobileRecord(50);
    record.Prefab1 = "Turret";
    const TroopInfo& occupantRecord = AddRecord(record);
    TroopEntity* occupant = Spawn(occupantRecord, {10, 0, -20}, true);
    occupant->Owner().GetComponent<engine::BehaviorTree>()->DisableBehavior();
    // The figures below are measured from (10, 0, -20), so the occupant must not be steered off
    // that point when the other units come near.
    occupant->Owner().GetComponent<engine::PathFollower>()->SetEnabled(false);
    MovableEntity* first = OnItsWay({10.5f, 0, -20});
    EXPECT_EQ(Tick(*first, "MovingTask"), TaskStatus::Running);
    ASSERT_NE(first->GetMoveTarget(), Vector3(10.5f, 0, -20));

    // Edits the record inside the tables, so that the radius grows while the number of records
    // stays the same. The first probe has already run a vacancy test with the smaller radius.
    const_cast<TroopInfo&>(occupantRecord).Radius = 3;
    MovableEntity* second = OnItsWay({14, 0, -20});
    EXPECT_EQ(Tick(*second, "MovingTask"), TaskStatus::Running);
    // The distance is twice the occupant's radius, 2 * 3 = 6, plus the gap. The moving unit's own
    // radius does not enter into it.
    EXPECT_NEAR(glm::distance(second->GetMoveTarget(), occupant->GetPosition()), 6 + MovingTask::kSpotGap,
                0.01f)
        << "4 from a unit of radius 3 is taken";
}

TEST_F(MovingTaskTest, ALevelUpBetweenFixedStepsWidensTheVacancyTestAtOnce) {
    // The HUD completes upgrades outside the fixed step: the new record's wider radius must
    // reach the snapshot that the vacancy tests of that same frame read.
    TroopInfo recruit = MobileRecord(60);
    recruit.Star = 1;
    TroopInfo veteran = MobileRecord(61);
    veteran.TID = recruit.TID;
    veteran.Star = 2;
    veteran.Radius = 3;
    // The veteran shares the recruit's TID and is one star higher. It has to be in the tables
    // before UpdateSuccess, which moves the unit on to that record and its radius of 3.
    AddRecord(veteran);
    TroopEntity* unit = Spawn(AddRecord(recruit), {10, 0, -20}, true);
    world.StepFrame(0.02);
    const std::vector<TroopEntity*>& troops = battle->GetAllToops();
    const Vector3 beside = unit->GetPosition() + Vector3(4, 0, 0);
    // These two lines also make the index build its grid with the old radius in this frame.
    // Without them the first GridOf call could come after the level-up, and a grid that went stale
    // would not be noticed.
    ASSERT_LT(TroopIndex::Get().GridOf(troops).LargestRadius(), 3);
    ASSERT_EQ(TroopIndex::Get().GridOf(troops).FindStandingOn(beside), nullptr);
    unit->UpdateSuccess();
    ASSERT_EQ(unit->GetRadius(), 3);
    EXPECT_EQ(TroopIndex::Get().GridOf(troops).LargestRadius(), 3);
    EXPECT_EQ(TroopIndex::Get().GridOf(troops).FindStandingOn(beside), unit) << "4 from a radius of 3";
}

TEST_F(MovingTaskTest, AUnitMarkedDeadStopsTakingItsPlaceWithinTheSameFrame) {
    // The headquarters' own death marks it dead and leaves the lists a frame later: the
    // vacancy tests of the frame it falls in already see its place free.
    TroopEntity* unit = QuietUnit({10, 0, -20}, true);
    world.StepFrame(0.02);
    const std::vector<TroopEntity*>& troops = battle->GetAllToops();
    // Finding the unit first proves that it held the place and has the grid built before the
    // death. No frame is stepped between here and the checks below.
    ASSERT_EQ(TroopIndex::Get().GridOf(troops).FindStandingOn(unit->GetPosition()), unit);
    unit->SetDeadState();
    EXPECT_EQ(TroopIndex::Get().GridOf(troops).FindStandingOn(unit->GetPosition()), nullptr);
    EXPECT_EQ(battle->CheckVacancy(unit->GetPosition()), nullptr) << "as the walk over the list";
}

TEST_F(MovingTaskTest, TheSearchForAFreeSpotEndsAfterItsDrawsAndKeepsTheLastOne) {
    // Units of radius 1, 2, 3 ... stand stacked on one point: a spot beside one of them lies in
    // the reach of the next, so only a spot beside the widest would be free.
    const Vector3 crowd(10, 0, -20);
    // Four more units than the search has draws. Even if each draw gets past one radius, wider
    // units are left when the draws run out, so the loop must end by its limit and not by finding
    // a free spot.
    for (int radius = 1; radius <= MovingTask::kMaxSpotDraws + 4; ++radius) {
        TroopInfo ring = MobileRecord(100 + radius);
        ring.Prefab1 = "Turret";
        ring.Radius = static_cast<float>(radius);
        TroopEntity* member = Spawn(AddRecord(ring), crowd, true);
        member->Owner().GetComponent<engine::BehaviorTree>()->DisableBehavior();
        member->Owner().GetComponent<engine::PathFollower>()->SetEnabled(false);  // they stay stacked
    }
    MovableEntity* unit = OnItsWay(crowd);
    EXPECT_EQ(Tick(*unit, "MovingTask"), TaskStatus::Running) << "the tick ends";
    const Vector3 spot = unit->GetMoveTarget();
    EXPECT_NE(spot, crowd);
    EXPECT_NE(battle->CheckVacancy(spot), nullptr) << "the last draw is kept, taken as it is";
}

TEST_F(MovingTaskTest, ArrivalEndsTheLegWithSuccess) {
    auto* unit = dynamic_cast<MovableEntity*>(QuietUnit({-10, 0, -20}, true));
    unit->MoveTo({-10, 0, -14});
    // With the unit's own tree stopped, nothing takes note of the arrival, and it stays pending
    // until the probe below. MovingTask then ends the leg: it clears the destination to infinity
    // and resets the arrival flag.
    ASSERT_TRUE(StepUntil([&] { return unit->IsMoveArrived(); }, 600));
    EXPECT_EQ(Tick(*unit, "MovingTask"), TaskStatus::Success);
    EXPECT_FALSE(unit->IsMoving());
    EXPECT_TRUE(engine::IsInfinity(unit->GetMoveTarget()));
    EXPECT_FALSE(unit->IsMoveArrived()) << "an ended leg is not reported again";
    EXPECT_EQ(Tick(*unit, "HasArrivedCheck"), TaskStatus::Failure);
}

TEST_F(BehaviorTasksTest, TheMoveEventRunsTheMoveLeaf) {
    auto* unit = Spawn<MovableEntity>(*tankRecord, {-10, 0, -20}, true);
    Steps(2);
    // Fills the queue without giving an order to move. The two frames after it give the running
    // tree the chance to start by itself, which it must not do.
    unit->SetNextTarget({-10, 0, -14});
    Steps(2);
    EXPECT_TRUE(engine::IsInfinity(unit->GetMoveTarget())) << "a refilled queue alone starts nothing";
    unit->FireMoveEvent();
    ASSERT_TRUE(StepUntil([&] { return !engine::IsInfinity(unit->GetMoveTarget()); }, 100));
    EXPECT_TRUE(unit->GetTargetPath().empty());
    ASSERT_TRUE(StepUntil([&] { return engine::IsInfinity(unit->GetMoveTarget()); }, 600))
        << "arrival is reported";
}

TEST_F(BehaviorTasksTest, TheUnitTreeFiresAtItsIntervalAndReloadsAfterItsLoad) {
    TroopInfo gunner = MobileRecord(20);
    gunner.Prefab1 = "Turret";
    gunner.Interval = 0.3f;
    gunner.Bullet = 2;  // a load holds 3 shots
    gunner.Charge = 1;
    gunner.EffectID = 1;
    const TroopInfo& gunnerRecord = AddRecord(gunner);
    TroopEffectInfo effects;
    effects.ID = 1;
    effects.Attack = effects.Move = effects.Dead = effects.Destroy = effects.Broken = -1;
    effects.BulletName = "Dust";
    tables->TroopEffectDic.TryAdd(1, effects);

    TroopEntity* target = QuietUnit({0, 0, -12}, false);
    TroopEntity* unit = Spawn(gunnerRecord, {0, 0, -20}, true);
    int shots = 0;
    // Starts from the unit's present value, so that the time it was spawned with is not counted as
    // a shot.
    float last = unit->GetLastFireTime();
    for (int frame = 0; frame < 100; ++frame) {  // 2 s
        // One frame at a time, since a shot is seen only as a change of the last fire time.
        // Stepping further at once could merge two shots into one.
        Steps(1);
        if (unit->GetLastFireTime() != last) {
            ++shots;
            last = unit->GetLastFireTime();
        }
    }
    // Shots at 0.32 s steps (the interval is strict on 0.02 s frames): 3 shots, then a reload of
    // no length (the record names no reload sound), then on.
    EXPECT_GE(shots, 5);
    // At 0.32 s a shot, 2 s hold about 6, and the bounds allow one either way. The lower bound
    // also proves the reload, because a single load would end the count at 3.
    EXPECT_LE(shots, 7);
    EXPECT_EQ(unit->GetFireTarget(), target);
    EXPECT_FALSE(unit->NeedReload()) << "the reload came when it was due";
}

}  // namespace
}  // namespace units_test
