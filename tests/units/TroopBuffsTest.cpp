// Restoration with its carried fraction, attack boosts, invulnerability, experience thresholds
// and upgrades.

#include "units/TroopFixture.h"

namespace units_test {
namespace {

// Times in these tests are counted in fixed steps of 0.02 s, so Steps(50) advances the battle by
// one second and Steps(100) by two.
class TroopBuffsTest : public TroopFixture {
protected:
    TroopEntity* Unit(int recordId = kGunner) { return MakeUnit(Record(recordId), true, {-10, 0, -20}); }
    /// A record of its own: a copy of the gunner at `star` with `change` applied.
    template <class Change>
    const TroopInfo& OwnRecord(int star, Change change) {
        TroopInfo info = Gunner(200 + tables->AllTroopDic.Count(), 200 + tables->AllTroopDic.Count(), star);
        change(info);
        return AddRecord(info);
    }
    float Clock() const { return battle->GetBattlePass(); }
};

TEST_F(TroopBuffsTest, RestorationAddsWholePointsEvenlyAndStopsAtFull) {
    TroopEntity* unit = Unit();
    unit->SetHp(80);
    unit->KeepRestore(0.5f, 10);  // 50 points over 10 s: 5 per second
    // Two seconds at 5 points per second lift the unit from 80 to 90; the tolerance of 1 allows
    // for a whole point that falls just before or after the check.
    Steps(100);
    EXPECT_NEAR(unit->GetCurrentHP(), 90, 1);
    StepUntil([&] { return unit->GetCurrentHP() == 100; }, 200);
    EXPECT_NEAR(Clock(), 4, 0.1f);
    // Six of the ten seconds are still left here, worth 30 more points, so this wait shows that
    // the running restoration is capped at full hit points.
    Steps(100);
    EXPECT_EQ(unit->GetCurrentHP(), 100);
}

TEST_F(TroopBuffsTest, FractionsOfAPointAreCarriedFromStepToStep) {
    TroopEntity* unit = Unit();
    unit->SetHp(10);
    unit->KeepRestore(0.5f, 4);  // 100 x 0.5 / 4 = 12.5 per second, 0.25 per step
    std::vector<int> hp;
    for (int step = 0; step < 8; ++step) {
        Steps(1);
        hp.push_back(unit->GetCurrentHP());
    }
    // Four steps of 0.25 make one whole point, hence 11 at the fourth step and 12 at the eighth.
    // If the fraction were dropped in each step, the value would stay at 10.
    EXPECT_EQ(hp, (std::vector<int>{10, 10, 10, 11, 11, 11, 11, 12}));
}

TEST_F(TroopBuffsTest, RestorationEndsAfterItsTimeAndIsRefusedForTheDead) {
    TroopEntity* unit = Unit();
    unit->SetHp(50);
    unit->KeepRestore(0.1f, 1);  // 10 points in 1 s
    // The wait is twice the duration: a restoration that did not end would have added 20 points
    // and reached 70.
    Steps(100);
    EXPECT_NEAR(unit->GetCurrentHP(), 60, 1);

    TroopEntity* dead = Unit();
    dead->SetHp(0);
    dead->Dead();
    // At this rate a living unit would gain 100 points per second, about 40 in the 20 steps below,
    // so a result of 0 can't come from rounding.
    dead->KeepRestore(1, 1);
    Steps(20);
    EXPECT_EQ(dead->GetCurrentHP(), 0);
}

TEST_F(TroopBuffsTest, TheAttackBoostExpiresAtItsEnd) {
    TroopEntity* unit = Unit();
    // The factor of 1.5 in the expected values comes from the pairing with the current target, so
    // a target has to be set before the damage is read.
    unit->SetFireTarget(MakeUnit(Record(kTarget), false, {-10, 0, -10}));
    unit->AttackAddition(0.5f, 1);
    EXPECT_EQ(unit->GetFireDamageValue(0), 22);  // 1.5 x (10 + 5) = 22.5 -> 22
    // 51 steps are 1.02 s, just past the boost's one second; the value then falls back to 1.5 x 10
    // = 15.
    Steps(51);
    EXPECT_EQ(unit->GetFireDamageValue(0), 15);
}

TEST_F(TroopBuffsTest, InvulnerabilityDropsDamageAndTheFirstGrantEndsIt) {
    TroopEntity* unit = Unit();
    unit->IgnoreDamage(10);
    unit->Damage(30, nullptr);
    EXPECT_EQ(unit->GetCurrentHP(), 100);
    EXPECT_TRUE(unit->IsIgnoreDamage());
    Steps(250);  // t = 5
    unit->IgnoreDamage(10);
    // Counted from its own start, the second grant would last until t = 15. The limit of 1000
    // steps reaches far beyond that, so the clock check below can tell the two ends apart.
    StepUntil([&] { return !unit->IsIgnoreDamage(); }, 1000);
    EXPECT_NEAR(Clock(), 10, 0.05f) << "the first grant's routine ends both";
    unit->Damage(30, nullptr);
    EXPECT_EQ(unit->GetCurrentHP(), 70);
}

TEST_F(TroopBuffsTest, ExperienceThresholds) {
    struct Case {
        int space;
        // Multiplied by the space, this gives the threshold. The value -1 that switches level-ups
        // off is compared with the product: 1 x -1 is off, while 2 x -1 = -2 is reached by any
        // kill.
        int autoLevelUp;
        std::vector<int> kills;  ///< experience of each kill
        int expectedStar;
        int expectedExperience;
    };
    for (const Case& test : {
             Case{2, 3, {5}, 0, 5},     // threshold 6
             Case{2, 3, {6}, 1, 0},     // reached: level-up, experience restarts
             Case{2, 3, {5, 4}, 1, 0},  // 9 >= 6: the surplus 3 is lost
             Case{1, -1, {50}, 0, 50},  // -1 switches level-ups off
             Case{2, -1, {1}, 1, 0},    // -2 is a threshold like any other
             Case{2, 0, {0}, 1, 0},     // 0 too
         }) {
        // Two records are added per case, so the table's count moves on by two and the ids of
        // successive cases don't collide.
        int id = 300 + tables->AllTroopDic.Count();
        TroopInfo low = Gunner(id, id, 0);
        low.Space = test.space;
        low.AutoLevelUp = test.autoLevelUp;
        AddRecord(low);
        // The next star's record shares the second argument with the first one and gives the
        // level-up somewhere to go; without a next record a unit can't be upgraded.
        AddRecord(Gunner(id + 1, id, 1));
        TroopEntity* unit = MakeUnit(Record(id), true, {-10, 0, -20});
        for (int kill : test.kills) {
            unit->AddExperience(kill);
        }
        EXPECT_EQ(unit->GetStarCount(), test.expectedStar) << test.space << " x " << test.autoLevelUp;
        EXPECT_EQ(unit->GetCurrentExperience(), test.expectedExperience)
            << test.space << " x " << test.autoLevelUp;
    }
}

TEST_F(TroopBuffsTest, TheTopStarGainsNoExperience) {
    TroopEntity* unit = Unit(kTarget);  // star 3
    EXPECT_EQ(unit->GetUpdateExperience(), -1);
    EXPECT_FALSE(unit->CanUpdate());
    unit->AddExperience(10);
    EXPECT_EQ(unit->GetCurrentExperience(), 0);
}

TEST_F(TroopBuffsTest, ALevelUpBindsTheNextRecordAndHealsToItsHitPoints) {
    EditRecord(kGunnerStar1).HP = 150;
    EditRecord(kGunnerStar1).Range = 20;
    EditRecord(kGunnerStar1).EffectID = -1;  // keeps the effect record of the level below
    TroopEntity* unit = Unit();
    // Starting from 10 shows that the level-up fills the unit to the new record's 150 instead of
    // adding the difference or keeping the old proportion.
    unit->SetHp(10);
    ASSERT_TRUE(unit->CanUpdate());
    unit->UpdateSuccess();
    EXPECT_EQ(unit->GetID(), kGunnerStar1);
    EXPECT_EQ(unit->GetCurrentHP(), 150);
    EXPECT_EQ(unit->GetRange(), 20);
    EXPECT_NE(unit->GetEffectInfo(), nullptr);
    EXPECT_TRUE(unit->CanUpdate()) << "star 2 exists";
    unit->UpdateSuccess();
    EXPECT_FALSE(unit->CanUpdate()) << "no record for star 3";
    // A missing next record does not turn the threshold into -1: at star 2 it is still space times
    // AutoLevelUp, unlike at star 3.
    EXPECT_EQ(unit->GetUpdateExperience(), unit->GetSpace() * unit->GetInfo()->AutoLevelUp);
}

TEST_F(TroopBuffsTest, APaidUpgradeEndsByTimeUnlessTheUnitIsSelected) {
    // The duration is read from the record being upgraded to, not from the unit's current one.
    EditRecord(kGunnerStar1).Traning = 2;
    TroopEntity* unit = Unit();
    Steps(5);
    unit->StartUpdate();
    EXPECT_TRUE(unit->IsUpdating());
    EXPECT_NEAR(unit->GetUpdateEndTime(), Clock() + 2, 1e-4f);
    float end = unit->GetUpdateEndTime();
    unit->StartUpdate();  // a running upgrade is not restarted
    EXPECT_EQ(unit->GetUpdateEndTime(), end);

    unit->Selected();
    hud->StopAllRoutines();  // the HUD's own upgrade clock is not under test here
    // Three seconds pass, one more than the upgrade needs, so the selection is what holds it back.
    // Once that is cancelled, a single step finds the end time behind it and finishes.
    Steps(150);
    EXPECT_EQ(unit->GetStarCount(), 0) << "the unit's own step leaves a selected unit's upgrade to the HUD";
    unit->CancelSelect();
    Steps(1);
    EXPECT_EQ(unit->GetStarCount(), 1);
    EXPECT_FALSE(unit->IsUpdating());
    EXPECT_EQ(unit->GetUpdateEndTime(), 0);
}

TEST_F(TroopBuffsTest, ALevelUpByExperienceCompletesARunningUpgrade) {
    // A minute is far longer than the test runs, so the level-up can't come from the upgrade's own
    // clock.
    EditRecord(kGunnerStar1).Traning = 60;
    EditRecord(kGunner).AutoLevelUp = 1;  // threshold 2 (space 2)
    TroopEntity* unit = Unit();
    Steps(5);
    unit->StartUpdate();
    unit->AddExperience(2);
    EXPECT_EQ(unit->GetStarCount(), 1);
    EXPECT_FALSE(unit->IsUpdating());
}

TEST_F(TroopBuffsTest, ADeadUnitOnlyEndsItsUpgradeClock) {
    EditRecord(kGunnerStar1).Traning = 1;
    TroopEntity* unit = Unit();
    Steps(5);
    unit->StartUpdate();
    unit->Dead();
    unit->UpdateSuccess();
    EXPECT_EQ(unit->GetStarCount(), 0);
    EXPECT_FALSE(unit->IsUpdating());
}

}  // namespace
}  // namespace units_test
