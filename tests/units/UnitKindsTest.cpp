// The unit kinds: how one-part units and turrets aim, the turret's way back, the construction
// of a defence building, and the looks and fall of the headquarters.

#include "units/UnitsFixture.h"

#include "battle_ui/TroopCircle.h"
#include "engine_interfaces/BehaviorTree.h"
#include "engine_interfaces/Templates.h"
#include "engine_interfaces/Tween.h"
#include "tables/TroopEffectInfo.h"
#include "units/ArmoredEntity.h"
#include "units/BaseEntity.h"
#include "units/DefenderEntity.h"
#include "units/TankEntity.h"

#include <algorithm>

namespace units_test {
namespace {

using engine::Vector3;

// Fixture for the aiming tests, holding the three records they spawn from. Units get behaviour
// trees on spawning, so a test that drives one by hand first calls Quiet, and targets come from
// Dummy. Otherwise the tree would also act during Steps and blur what caused a turn. DefenderTest
// builds on it.
class UnitKindsTest : public UnitsFixture {
protected:
    UnitKindsTest() {
        TroopInfo tank = MobileRecord(1);
        tank.Prefab1 = "Turret";
        tank.Interval = 1e6f;  // aiming is watched here, not firing
        tankRecord = &AddRecord(tank);
        TroopInfo armored = MobileRecord(2, TroopEntity::BIDArmored);
        armored.Interval = 1e6f;
        armoredRecord = &AddRecord(armored);
        TroopInfo dummy = MobileRecord(3);
        dummy.Prefab1 = "Turret";
        dummyRecord = &AddRecord(dummy);
    }

    /// An enemy that stands and does nothing.
    TroopEntity* Dummy(const Vector3& position) {
        // Spawned with false, so it stands on the enemy side. With its tree disabled it neither
        // moves nor fires, which keeps the bearing to it constant during a turn.
        TroopEntity* dummy = Spawn(*dummyRecord, position, false);
        dummy->Owner().GetComponent<engine::BehaviorTree>()->DisableBehavior();
        return dummy;
    }
    /// Stops a unit's own tree so that only the test acts on it.
    static void Quiet(TroopEntity& unit) {
        unit.Owner().GetComponent<engine::BehaviorTree>()->DisableBehavior();
    }

    // Yaw of part 0, the part that turns on a tank, read relative to its parent. A turn of the
    // whole unit would therefore not show up here and has to be checked on the owner's transform.
    static float TurretYaw(const TroopEntity& unit) {
        return unit.GetGo(0)->GetTransform().LocalEulerAngles().y;
    }

    const TroopInfo* tankRecord = nullptr;
    const TroopInfo* armoredRecord = nullptr;
    const TroopInfo* dummyRecord = nullptr;
};

TEST_F(UnitKindsTest, ATurretTurnsAtItsAimingSpeedAndBackWhenTheTargetGoes) {
    auto* tank = Spawn<TankEntity>(*tankRecord, {0, 0, -15}, true);
    Quiet(*tank);
    TroopEntity* dummy = Dummy({10, 0, -15});  // 90 degrees to the right
    // No AimTarget call follows: SetFireTarget starts the turn on its own, and NeedAim then
    // answers false so that a tree would not start it again.
    tank->SetFireTarget(dummy);
    EXPECT_FALSE(tank->AimReady()) << "setting a target starts the turn";
    EXPECT_FALSE(tank->NeedAim()) << "no second turn while one runs";
    // A step is 0.02 s, so 48 steps make 0.96 s and about 86 of the 90 degrees. The four steps
    // below bring it to 1.04 s, just past the end of the turn.
    Steps(48);
    EXPECT_FALSE(tank->AimReady());
    Steps(4);  // 1 s at 90 degrees per second
    EXPECT_TRUE(tank->AimReady());
    EXPECT_NEAR(TurretYaw(*tank), 90, 0.5f);
    EXPECT_NEAR(tank->Owner().GetTransform().EulerAngles().y, 0, 0.01f) << "only the turret turned";
    EXPECT_FALSE(tank->NeedAim());

    tank->RemoveFireTarget();  // back to straight ahead over 90 / 360 x 10 = 2.5 s
    // 123 steps are 2.46 s, just short of the 2.5 s return, and four more make 2.54 s. The two
    // checks bracket the duration from both sides.
    Steps(123);
    EXPECT_TRUE(engine::Tweens::IsTweening(*tank->GetGo(0)));
    Steps(4);
    EXPECT_FALSE(engine::Tweens::IsTweening(*tank->GetGo(0)));
    // Straight ahead may read as slightly above 0 or slightly below 360, so the smaller distance
    // to either end is compared.
    EXPECT_NEAR(std::min(TurretYaw(*tank), 360 - TurretYaw(*tank)), 0, 0.01f);
}

TEST_F(UnitKindsTest, ATurretAlmostOnTargetDoesNotTurn) {
    auto* tank = Spawn<TankEntity>(*tankRecord, {0, 0, -15}, true);
    Quiet(*tank);
    // 0.5 degrees off: a turn of 0.0056 s is below the 0.01 s worth turning.
    tank->SetFireTarget(Dummy({20 * 0.0087265f, 0, 5}));
    EXPECT_TRUE(tank->AimReady());
    // NeedAim and AimReady use different thresholds. At 0.5 degrees the unit is over the 0.01
    // degrees that ask for aiming, yet under the 0.9 degrees (0.01 s at 90 degrees per second)
    // that would make it unready, so both are true at once.
    EXPECT_TRUE(tank->NeedAim()) << "off by 0.01 degrees or more";
    tank->AimTarget();
    EXPECT_TRUE(tank->AimReady()) << "and still ready: the tree may fire";
}

TEST_F(UnitKindsTest, AOnePartUnitAimsOnlyWhileStandingAndDropsItsTargetWhenOrderedAway) {
    auto* unit = Spawn<ArmoredEntity>(*armoredRecord, {-10, 0, -15}, true);
    Quiet(*unit);
    TroopEntity* dummy = Dummy({-10, 0, -25});  // behind it
    unit->MoveTo({10, 0, -15});
    ASSERT_TRUE(StepUntil([&] { return unit->IsMoving(); }, 200));
    unit->SetFireTarget(dummy);
    unit->AimTarget();
    EXPECT_FALSE(unit->IsRotationing()) << "no turn while it travels";
    EXPECT_FALSE(unit->AimReady());

    // Stopping keeps the fire target, so the same AimTarget call that did nothing during travel
    // now starts a turn.
    unit->MoveingStop();  // standing now
    unit->AimTarget();
    EXPECT_TRUE(unit->IsRotationing());
    EXPECT_FALSE(unit->AimReady());
    // 0.6 s covers at most 54 degrees at 90 degrees per second, which leaves the turn unfinished
    // when the order arrives.
    Steps(30);
    unit->MoveTo({-10, 0, -5});  // an order in the middle of the turn
    // The move order clears the target, and without one there is nothing to aim at. The last check
    // then makes sure the interrupted turn does not hold the unit in place.
    EXPECT_EQ(unit->GetFireTarget(), nullptr);
    EXPECT_FALSE(unit->NeedAim());
    ASSERT_TRUE(StepUntil([&] { return unit->IsMoving(); }, 200)) << "it sets off";
}

TEST_F(UnitKindsTest, AHaltedOnePartEnemyTurnsAndBecomesReadyToFire) {
    auto* enemy = Spawn<ArmoredEntity>(*armoredRecord, {-10, 0, -15}, false);
    // The enemy's path along z = -15 starts about 22 units from this target and passes it at 13
    // units when x = 8. The enemy's tree stays on, since it has to find the target, halt and turn
    // by itself.
    auto* target = Spawn(*dummyRecord, {8, 0, -28}, true);  // comes into range on the way
    Quiet(*target);
    enemy->MoveTo({10, 0, -15});
    ASSERT_TRUE(StepUntil([&] { return enemy->GetFireTarget() == target; }, 600));
    EXPECT_FALSE(enemy->IsMoving()) << "an enemy halts for its fight";
    ASSERT_TRUE(StepUntil([&] { return enemy->IsRotationing(); }, 50))
        << "its tree turns it toward the target";
    EXPECT_FALSE(enemy->AimReady());
    ASSERT_TRUE(StepUntil([&] { return enemy->AimReady(); }, 300));
    // Within what a turn of 0.01 s would cover at 90 degrees per second.
    const engine::Transform& body = enemy->Owner().GetTransform();
    EXPECT_LT(engine::AngleBetween(body.Forward(), target->GetPosition() - body.Position()), 0.9f);
    EXPECT_FALSE(enemy->IsMoving());
}

// Adds a defence building record with a turret, a construction site prefab and 10 s of training
// time.
class DefenderTest : public UnitKindsTest {
protected:
    DefenderTest() {
        TroopInfo tower = MobileRecord(10, TroopEntity::BIDDefender);
        tower.Prefab1 = "Turret";
        tower.ProducePrefab = "Site";
        tower.Traning = 10;
        tower.ProduceIgnoreHit = true;
        towerRecord = &AddRecord(tower);
    }
    DefenderEntity* Place(const Vector3& position) {
        // Placed as the player's placement does: built, but not yet in a troop list.
        auto* tower = dynamic_cast<DefenderEntity*>(battle->LoadTroopEntity(*towerRecord, true));
        tower->Owner().GetTransform().SetPosition(position);
        return tower;
    }
    const TroopInfo* towerRecord = nullptr;
};

TEST_F(DefenderTest, ConstructionHidesThePartsBehindASiteForItsTrainingTime) {
    DefenderEntity* tower = Place({0, 0, -15});
    auto* tree = tower->Owner().GetComponent<engine::BehaviorTree>();
    EXPECT_FALSE(tree->IsBehaviorEnabled()) << "no tree while placing";
    EXPECT_TRUE(tower->RangeCircle->Owner().ActiveSelf()) << "the reach shows while placing";
    // -1 means that no construction is running, both before it starts and after it ends.
    EXPECT_EQ(tower->GetProgressValue(), -1);

    // BuildingStart switches the tree on and hides the reach circle; joining the troop list is a
    // separate step that the test does itself.
    tower->BuildingStart();
    bases->_addTroop(tower);
    EXPECT_TRUE(tower->IsBuilding());
    EXPECT_TRUE(tree->IsBehaviorEnabled());
    EXPECT_FALSE(tower->RangeCircle->Owner().ActiveSelf());
    EXPECT_FALSE(tower->GetGo(0)->ActiveSelf());
    EXPECT_FALSE(tower->GetGo(1)->ActiveSelf());
    EXPECT_TRUE(tower->IgnoreAim()) << "its record keeps enemies off it while it builds";

    // 250 steps of 0.02 s are 5 s, half of the 10 s. The 252 below bring the total to 10.04 s,
    // just past completion.
    Steps(250);
    EXPECT_NEAR(tower->GetProgressValue(), 0.5f, 0.01f);
    Steps(252);
    EXPECT_FALSE(tower->IsBuilding());
    EXPECT_TRUE(tower->GetGo(0)->ActiveSelf());
    EXPECT_TRUE(tower->GetGo(1)->ActiveSelf());
    EXPECT_EQ(tower->GetProgressValue(), -1);
    EXPECT_FALSE(tower->IgnoreAim());
}

TEST_F(DefenderTest, ABuildingThatDiesUnderConstructionLeavesNoFinishedBuilding) {
    DefenderEntity* tower = Place({0, 0, -15});
    tower->BuildingStart();
    bases->_addTroop(tower);
    Steps(50);
    // Taking all hit points does not kill at once. The tree carries out the death on the next
    // step, which works only because BuildingStart enabled it.
    tower->Damage(tower->GetCurrentHP(), nullptr);
    Steps(1);  // its tree runs the death
    ASSERT_TRUE(tower->IsDead());
    EXPECT_FALSE(tower->IsBuilding());
    // Together with the 51 steps before, this is 11.02 s, beyond the 10 s of construction. A build
    // timer that survived the death would have finished by now and shown itself in the checks
    // below.
    Steps(500);
    EXPECT_EQ(tower->GetProgressValue(), -1);
    EXPECT_FALSE(tower->Owner().GetComponent<engine::BehaviorTree>()->IsBehaviorEnabled());
}

// Fixture for the headquarters, whose record names one prefab for each look: HQ intact, HQWeak
// damaged and HQSmash destroyed. Tests tell the looks apart by the name of part 0.
class HeadquartersTest : public UnitsFixture {
protected:
    HeadquartersTest() {
        TroopInfo record = MobileRecord(TroopEntity::SpecialTroop_Base, 100);
        record.Prefab = "HQ";
        record.WeakPrefab = "HQWeak";
        record.Smash = "HQSmash";
        record.EffectID = 1;
        baseRecord = &AddRecord(record);
        TroopEffectInfo effects;
        effects.ID = 1;
        // Of the slots set here, only Weak and Destroy carry an effect; the others are set to -1.
        effects.Attack = effects.Move = effects.Dead = effects.Broken = effects.Update = effects.ProduceOver =
            -1;
        effects.Weak = 7;
        effects.WeakName = "Smoke";
        effects.Destroy = 8;
        effects.DestroyName = "Blast";
        tables->TroopEffectDic.TryAdd(1, effects);
    }
    /// A headquarters set up as the player's base sets it up.
    BaseEntity* Headquarters(int fullHP) {
        engine::GameObject* wrapper = battle->LoadEntityWraper();
        auto* base = wrapper->AddComponent<BaseEntity>();
        base->SetMy();
        // The full hit points come from this call and not from the record, so one record serves
        // headquarters of different strength.
        base->SetStageInfo(nullptr, fullHP);
        base->Init(baseRecord);
        // The part is created under the wrapper, so the zero local position set below puts it
        // exactly on the unit.
        base->SetGo({engine::Templates::Instantiate(
            battle->GetTroopAsset("HQ", BattleController::kSceneAssets), wrapper)});
        base->SetGoLocalPosition({0, 0, 0});
        bases->_addTroop(base);
        return base;
    }
    const TroopInfo* baseRecord = nullptr;
};

TEST_F(HeadquartersTest, TurnsDamagedBelowHalfItsFullHitPoints) {
    struct Case {
        int fullHP;
        int damage;
        int look;
    };
    const Case cases[] = {
        {100, 50, BaseEntity::kIntact},   // at 50: still intact
        {100, 51, BaseEntity::kDamaged},  // at 49
        {1, 1, BaseEntity::kIntact},      // 0 is not below 1 / 2 = 0
    };
    for (const Case& c : cases) {
        // Each case gets its own headquarters. Earlier ones stay in the player's list, but the
        // checks only look at the new one.
        BaseEntity* base = Headquarters(c.fullHP);
        EXPECT_EQ(base->GetCurrentHP(), c.fullHP);
        base->Damage(c.damage, nullptr);
        EXPECT_EQ(base->GetLookState(), c.look) << c.fullHP << " - " << c.damage;
        const std::string look = c.look == BaseEntity::kIntact ? "HQ" : "HQWeak";
        EXPECT_EQ(base->GetGo(0)->Name(), look);
    }
}

TEST_F(HeadquartersTest, FallsByItselfAtZeroAndLooksDestroyed) {
    BaseEntity* base = Headquarters(100);
    // 0 is below half of 100, so the look becomes damaged. The destroyed look belongs to the
    // death, which only the Heart call below brings about.
    base->Damage(100, nullptr);  // straight from intact to 0
    EXPECT_EQ(base->GetLookState(), BaseEntity::kDamaged);
    EXPECT_FALSE(base->IsDead()) << "damage never kills by itself";
    base->Heart(0.02f);
    EXPECT_TRUE(base->IsDead());
    EXPECT_EQ(base->GetLookState(), BaseEntity::kDestroyed);
    EXPECT_EQ(base->GetGo(0)->Name(), "HQSmash");
    // Held by reference, so that the second search sees the list after the removal.
    auto& mine = bases->GetTroopEntities();
    EXPECT_NE(std::find(mine.begin(), mine.end(), base), mine.end()) << "it leaves the lists a frame later";
    world.StepFrame(0.02);
    world.StepFrame(0.02);
    EXPECT_EQ(std::find(mine.begin(), mine.end(), base), mine.end());
    EXPECT_EQ(base->GetSpace(), 0);
}

TEST_F(HeadquartersTest, DamageDuringInvulnerabilityChangesNothing) {
    BaseEntity* base = Headquarters(100);
    base->IgnoreDamage(5);
    // Without the protection 20 hit points would remain, below half, and the look would change
    // too. No step runs in between, so the protection cannot have run out.
    base->Damage(80, nullptr);
    EXPECT_EQ(base->GetCurrentHP(), 100);
    EXPECT_EQ(base->GetLookState(), BaseEntity::kIntact);
}

}  // namespace
}  // namespace units_test
