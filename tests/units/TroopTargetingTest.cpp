// Acquisition in list order with the range bounds and line of sight, keeping a target, ordered
// targets.

#include "engine_interfaces/Physics.h"
#include "units/TroopFixture.h"

namespace units_test {
namespace {

class TroopTargetingTest : public TroopFixture {
protected:
    /// The player's gunner at the south-west of the yard, well clear of the wall (z = 0).
    TroopEntity* Gunner() { return MakeUnit(Record(kGunner), true, {-10, 0, -20}); }
    TroopEntity* Enemy(const engine::Vector3& position) { return MakeUnit(Record(kTarget), false, position); }
    /// Out of every ray's way.
    static void Park(TroopEntity& unit) { unit.Owner().GetTransform().SetPosition({500, 0, 500}); }
};

TEST_F(TroopTargetingTest, TakesTheFirstEnemyInListOrderNotTheNearest) {
    TroopEntity* gunner = Gunner();
    TroopEntity* outOfRange = Enemy({-10, 0, -40});
    TroopEntity* far = Enemy({2, 0, -20});
    TroopEntity* near = Enemy({-10, 0, -16});
    (void)outOfRange;
    (void)near;
    EXPECT_TRUE(gunner->AcquireFireTarget());
    EXPECT_EQ(gunner->GetFireTarget(), far);
}

TEST_F(TroopTargetingTest, RangeBoundsForTakingAndKeeping) {
    // Range 15, Ignore 2: taking needs 2 < d < 15, keeping 2 < d <= 15.
    struct Case {
        float distance;
        bool taken;
        bool kept;
    };
    for (Case test : {Case{15, false, true}, Case{14.5f, true, true}, Case{2, false, false},
                      Case{1, false, false}, Case{2.5f, true, true}, Case{15.5f, false, false}}) {
        TroopEntity* gunner = Gunner();
        TroopEntity* enemy = Enemy(gunner->GetPosition() + engine::Vector3(test.distance, 0, 0));
        EXPECT_EQ(gunner->AcquireFireTarget(), test.taken) << test.distance;
        gunner->SetFireTarget(enemy);
        EXPECT_EQ(gunner->FireTargetStillInRange(), test.kept) << test.distance;
        // Leave the next case a clean field.
        gunner->RemoveFireTarget();
        Park(*gunner);
        Park(*enemy);
        battle->GetBarracksManager()->Troops.clear();
    }
}

TEST_F(TroopTargetingTest, WallsAndUnitsOfTheTargetsSideBlockTheView) {
    // Sight rays run at ground height, so a wall must reach into the ground to block them.
    engine::GameObject* wall = engine::GameObject::Create("Barrier");
    wall->SetLayer(GameController::WallLayer);
    wall->GetTransform().SetPosition({0, 1, 2});
    wall->AddComponent<engine::BoxCollider>()->SetSize({6, 4, 1});
    TroopEntity* gunner = MakeUnit(Record(kGunner), true, {0, 0, -5});
    TroopEntity* behindWall = Enemy({0, 0, 6});
    EXPECT_FALSE(gunner->AcquireFireTarget());
    EXPECT_FALSE(gunner->InSight(*behindWall, 11));

    // An enemy standing in front of another hides it; the one in front is then taken, though it
    // comes later in the list.
    TroopEntity* hidden = Enemy({-8, 0, -5});
    TroopEntity* screen = Enemy({-4, 0, -5});
    EXPECT_TRUE(gunner->AcquireFireTarget());
    EXPECT_EQ(gunner->GetFireTarget(), screen);
    EXPECT_FALSE(gunner->InSight(*hidden, 8));

    // A unit of the gunner's own side does not hide an enemy.
    gunner->RemoveFireTarget();
    Park(*screen);
    battle->GetBarracksManager()->Troops = {hidden};
    MakeUnit(Record(kGunner), true, {-4, 0, -5});
    EXPECT_TRUE(gunner->AcquireFireTarget());
    EXPECT_EQ(gunner->GetFireTarget(), hidden);
}

TEST_F(TroopTargetingTest, TheViewIsBlockedByWhicheverLayerIsNamedWallNow) {
    constexpr int kOtherWallLayer = 20;
    engine::GameObject* wall = engine::GameObject::Create("Barrier");
    wall->SetLayer(kOtherWallLayer);
    wall->GetTransform().SetPosition({0, 1, 2});
    wall->AddComponent<engine::BoxCollider>()->SetSize({6, 4, 1});
    TroopEntity* gunner = MakeUnit(Record(kGunner), true, {0, 0, -5});
    TroopEntity* behindWall = Enemy({0, 0, 6});
    ASSERT_TRUE(gunner->InSight(*behindWall, 11)) << "layer 20 is no wall yet";

    engine::Layers::Define(GameController::WallLayer, "");
    engine::Layers::Define(kOtherWallLayer, GameController::WallLayerName);
    EXPECT_FALSE(gunner->InSight(*behindWall, 11)) << "layer 20 is the wall layer now";
    wall->SetLayer(GameController::WallLayer);
    EXPECT_TRUE(gunner->InSight(*behindWall, 11)) << "the old wall layer has no name";

    engine::Layers::Define(kOtherWallLayer, "");
    GameController::DefineLayers();
}

TEST_F(TroopTargetingTest, EnemyUnitsLookAtThePlayersList) {
    TroopEntity* mine = MakeUnit(Record(kTarget), true, {-10, 0, -20});
    TroopEntity* enemy = MakeUnit(Record(kGunner), false, {-10, 0, -12});
    EXPECT_TRUE(enemy->AcquireFireTarget());
    EXPECT_EQ(enemy->GetFireTarget(), mine);
    // With nobody on the other side there is nothing to take.
    EXPECT_FALSE(mine->AcquireFireTarget(std::vector<TroopEntity*>{}));
}

TEST_F(TroopTargetingTest, AnOrderedTargetIsTheOnlyOneTaken) {
    TroopEntity* gunner = Gunner();
    TroopEntity* near = Enemy({-10, 0, -15});
    TroopEntity* ordered = Enemy({-10, 0, -40});
    gunner->SetManualFireTarget(ordered);
    EXPECT_FALSE(gunner->AcquireFireTarget()) << "the nearer enemy must be passed over";
    EXPECT_EQ(gunner->GetFireTarget(), nullptr);

    ordered->Owner().GetTransform().SetPosition({-10, 0, -30});
    world.StepFrame(0.02);
    EXPECT_TRUE(gunner->AcquireFireTarget());
    EXPECT_EQ(gunner->GetFireTarget(), ordered);
    EXPECT_EQ(gunner->GetManualFireTarget(), ordered)
        << "the base class keeps the order; movable units drop it";
    (void)near;
}

TEST_F(TroopTargetingTest, AnOrderedTargetThatDiedIsDroppedAndTheUnitFightsOn) {
    TroopEntity* gunner = Gunner();
    TroopEntity* near = Enemy({-10, 0, -15});
    TroopEntity* ordered = Enemy({-10, 0, -40});
    gunner->SetManualFireTarget(ordered);
    ordered->Dead();
    EXPECT_TRUE(gunner->AcquireFireTarget());
    EXPECT_EQ(gunner->GetManualFireTarget(), nullptr);
    EXPECT_EQ(gunner->GetFireTarget(), near);
}

TEST_F(TroopTargetingTest, TheDeathOfTheFireTargetClearsItEverywhere) {
    TroopEntity* first = Gunner();
    TroopEntity* second = MakeUnit(Record(kGunner), true, {-12, 0, -20});
    TroopEntity* enemy = Enemy({-10, 0, -12});
    ASSERT_TRUE(first->AcquireFireTarget());
    ASSERT_TRUE(second->AcquireFireTarget());
    enemy->Dead();
    EXPECT_EQ(first->GetFireTarget(), nullptr);
    EXPECT_EQ(second->GetFireTarget(), nullptr);
    EXPECT_FALSE(first->AcquireFireTarget()) << "the dead have left the enemy's list";
}

}  // namespace
}  // namespace units_test
