// Supports: cool-downs on the battle clock, the effects by type, and the bombardment of a
// tapped point with its shells, craters and damage to both sides.

#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "battle/SupportController.h"
#include "battle/TimeSequenceController.h"
#include "battle_ui/TroopItem.h"
#include "support/BattleFixture.h"
#include "tables/InfoManager.h"
#include "tables/SupportInfo.h"
#include "units/TroopEntity.h"

namespace battle_test {
namespace {

// Every test begins in a running battle. A test that needs altered values copies a fixture record,
// gives the copy an ID of its own and registers it, so the shared records keep their values.
// Supports are then called through SupportController, and their effects are read back from
// BaseManager, the units' hit points and the log. Bombard joins the call, the tap and the wait, so
// the checks after it see the finished bombardment.
class SupportTest : public BattleFixture {
protected:
    void SetUp() override { StartBattle(); }

    /// A support record added for one test (the fixture's records are shared by all).
    const SupportInfo& AddSupport(SupportInfo support) {
        // The reference returned is to the record held by the table, not to the parameter, so it
        // stays usable after this call. The tests in this class pass a different ID each time they
        // add a record.
        return *Tables().SupportDic.TryAdd(support.ID, std::move(support));
    }

    /// The bombardment of the fixture with `count` shells within `scope`.
    const SupportInfo& Bombardment(int id, int count, float scope) {
        SupportInfo support = Support(kBombardment);
        support.ID = id;
        support.BulletCount = count;
        support.Scope = scope;
        return AddSupport(support);
    }

    /// Calls `support`, taps `target` and waits until every shell has fallen.
    void Bombard(const SupportInfo& support, const engine::Vector3& target) {
        // The call has to come before the tap: it only puts the bombardment into waiting, and the
        // tap then supplies the point. The null stands for "no button", so no button is given a
        // cool-down.
        SupportController::One->CallSupport(support, nullptr);
        Tap(target);
        // Waits the first delay plus one interval per shell. Three shells have only two gaps
        // between them, so this is a full interval more than the gaps need, and 0.1 s is added for
        // step rounding.
        RunSeconds(support.FirstBulletDelay +
                   support.BulletInterval * static_cast<float>(support.BulletCount) + 0.1f);
    }

    SupportController& supports() const { return *SupportController::One; }
};

// The exact boundary matters here: at the very moment the 20 s are up the support is still
// refused, and only a later clock value frees it.
TEST_F(SupportTest, CoolDownEndsStrictlyAfterItsEndOnTheBattleClock) {
    const SupportInfo& funds = Support(kFundsSupport);  // 20 s
    // Read just before the call with no step between, so this is also the battle time at which the
    // cool-down starts.
    const float called = BattleController::One->GetBattlePass();
    supports().CallSupport(funds);
    EXPECT_FALSE(supports().CanSupport(funds));
    const float end = called + 20;
    while (BattleController::One->GetBattlePass() < end + 0.1f) {
        const float now = BattleController::One->GetBattlePass();
        // Only the steps within 0.1 s of the end are compared, which covers both sides of the
        // boundary without repeating the check for the whole 20 s.
        if (now > end - 0.1f) {
            EXPECT_EQ(supports().CanSupport(funds), end < now) << "at " << now << ", end " << end;
        }
        Steps(1);
    }
    EXPECT_TRUE(supports().CanSupport(funds));
}

TEST_F(SupportTest, EffectsFollowTheType) {
    BaseManager& base = *BaseManager::One;
    // Both values are taken before any support is called, so the later checks can be written as
    // differences from them.
    const int funds = base.GetResource();
    const int limit = base.GetTotalSpace();
    supports().CallSupport(Support(kNoEffectSupport));
    EXPECT_FALSE(supports().CanSupport(Support(kNoEffectSupport)))
        << "a support without effect still cools down";
    EXPECT_EQ(base.GetResource(), funds);
    EXPECT_EQ(base.GetTotalSpace(), limit);

    SupportInfo space = Support(kSpaceSupport);
    // The changed copy goes in under an unused ID, because editing or replacing the shared record
    // would alter it for other tests.
    space.ID = 20;
    space.Space = 7;
    supports().CallSupport(AddSupport(space));
    EXPECT_EQ(base.GetTotalSpace(), limit + 7);
    SupportInfo money = Support(kFundsSupport);
    money.ID = 21;
    money.Resource = 80;
    supports().CallSupport(AddSupport(money));
    EXPECT_EQ(base.GetResource(), funds + 80);
    // This passes the local copy, a different object from the stored record but with the same ID
    // and values. The refusal therefore cannot depend on the address of the record.
    supports().CallSupport(money);
    EXPECT_EQ(base.GetResource(), funds + 80) << "refused while cooling down";

    SupportInfo shield = Support(kFundsSupport);
    shield.ID = 22;
    // The effect is chosen by TID, so a copy of the funds record becomes a shield for the base
    // once this field is changed.
    shield.TID = SupportController::STIDIgnoreBase;
    shield.IgnoreBase = 0;
    supports().CallSupport(AddSupport(shield));
    EXPECT_TRUE(log.Contains("error support info ignorebase value must equals 1"));
    // The corrected record gets a fresh ID instead of reusing 22, which has already been
    // registered and called.
    shield.ID = 23;
    shield.IgnoreBase = 1;
    shield.Duration = 5;
    supports().CallSupport(AddSupport(shield));
    TroopEntity* tank = Spawn(kTank, true, engine::Vector3(0, 0, 0));
    // The base and the tank take the same 50 points. The tank is the control: its drop from 100 to
    // 50 shows that the damage works, so the base's unchanged 600 must come from the shield.
    base.GetTroopEntities().front()->Damage(50, nullptr);
    tank->Damage(50, nullptr);
    EXPECT_EQ(base.GetCurrentHP(), 600) << "the base ignores damage";
    EXPECT_EQ(tank->GetCurrentHP(), 50) << "other units are not protected";
}

TEST_F(SupportTest, AWaitingBombardmentBlocksAnotherAndCanBeCalledOff) {
    const SupportInfo& bombardment = Support(kBombardment);
    // This record has never been called, so a refusal further down can only be due to the other
    // bombardment that is waiting, not to a cool-down of its own.
    const SupportInfo& other = Bombardment(30, 1, 0);
    ASSERT_TRUE(supports().CanSupport(bombardment));
    supports().CallSupport(bombardment, nullptr);
    // Compares addresses: the waiting entry is the very record that was passed in, so that record
    // has to live as long as the wait.
    EXPECT_EQ(BaseManager::One->GetPrepareSupportInfo(), &bombardment);
    EXPECT_FALSE(supports().CanSupport(other)) << "one bombardment waits for its target";
    EXPECT_TRUE(supports().CanSupport(Support(kFundsSupport))) << "other supports are not held up";

    supports().CallAttackCancel(bombardment);
    EXPECT_EQ(BaseManager::One->GetPrepareSupportInfo(), nullptr);
    // No step runs between the cancel and this check, so no cool-down may be left behind by the
    // call.
    EXPECT_TRUE(supports().CanSupport(bombardment)) << "a cancelled bombardment is ready at once";
}

TEST_F(SupportTest, ATapOnNothingFiresNoShellButStartsTheButtonsCoolDown) {
    const SupportInfo& bombardment = Support(kBombardment);
    TroopItem* button = engine::GameObject::Create("SupportButton")->AddComponent<TroopItem>();
    button->SetInfo(&bombardment);
    supports().CallSupport(bombardment, button);
    // With a bombardment the button's run does not start at the call. It starts when the tap ends
    // the waiting, even if that tap hits nothing.
    EXPECT_EQ(TimeSequenceController::One->Find(button), nullptr) << "no cool-down run while waiting";
    Tap(engine::Vector3(500, 0, 500));  // off the field: the ray meets nothing
    // Gives any shell time to reach the log. The button's cool-down has to outlast this wait for
    // the check on its timer to hold.
    RunSeconds(3);
    EXPECT_EQ(log.CountStartingWith("attackPos : "), 0);
    EXPECT_NE(TimeSequenceController::One->Find(button), nullptr);
    EXPECT_FALSE(supports().CanSupport(bombardment));
}

TEST_F(SupportTest, ShellsHurtEverySideWithinRange) {
    // 3 shells within 2 of the point, each 10 x the factor for the target's type, range 4.
    TroopEntity* infantry = Spawn(kInfantry, true, engine::Vector3(0, 0, 0));
    TroopEntity* enemyTank = Spawn(kTank, false, engine::Vector3(0.5f, 0, 0));
    // Shells land at most 2 from the origin, so this unit is at least 8 away from each of them,
    // outside the range of 4. The tank at 0.5 is at most 2.5 away and is hit by all three.
    TroopEntity* farAway = Spawn(kInfantry, true, engine::Vector3(10, 0, 0));
    const SupportInfo& bombardment = Support(kBombardment);
    Bombard(bombardment, engine::Vector3(0, 0, 0));
    EXPECT_EQ(log.CountStartingWith("attackPos : "), 3);
    EXPECT_EQ(infantry->GetCurrentHP(), 100 - 3 * 15) << "the player's own unit";
    // Rounding happens for each shell: three times 2 leaves 94. Rounding the sum of 7.5 instead
    // would take 8 and leave 92.
    EXPECT_EQ(enemyTank->GetCurrentHP(), 100 - 3 * 2) << "10 x 0.25 = 2.5 rounds to the even 2";
    EXPECT_EQ(farAway->GetCurrentHP(), 100);
    EXPECT_FALSE(supports().CanSupport(bombardment)) << "cooling down from the call";

    log.Clear();
    // A new ID is needed because the first bombardment is still cooling down. The base takes the
    // plain 10 per shell, so two shells leave 580.
    Bombard(Bombardment(31, 2, 2), kBasePosition);
    EXPECT_EQ(BaseManager::One->GetCurrentHP(), 600 - 2 * 10) << "the player's base too";
    const std::vector<engine::GameObject*> craters = [] {
        std::vector<engine::GameObject*> found;
        for (const auto& child : BattleController::One->TroopsParent->Children()) {
            // Objects already marked for destruction may still be listed as children, so they are
            // skipped.
            if (child->Name() == "Crater" && !child->IsDestroying()) {
                found.push_back(child.get());
            }
        }
        return found;
    }();
    // Three craters from the first bombardment and two from the second: the earlier ones must
    // still be there.
    EXPECT_EQ(craters.size(), 5u) << "one crater per shell";
}

TEST_F(SupportTest, OneShellOrNoScopeHitsTheTappedPoint) {
    // One shell ignores its scope of 3, and three shells with scope 0 have no room to scatter.
    // Both records are added before the first round, so the first pointer must survive the second
    // insertion.
    for (const SupportInfo* bombardment : {&Bombardment(40, 1, 3), &Bombardment(41, 3, 0)}) {
        log.Clear();
        // Each round spawns a fresh unit with 100 hit points, so damage from the round before does
        // not enter the sum: 85 are left after one shell and 55 after three.
        TroopEntity* target = Spawn(kInfantry, false, engine::Vector3(3, 0, 3));
        Bombard(*bombardment, engine::Vector3(3, 0, 3));
        std::vector<std::string> impacts;
        for (const auto& line : log.Lines()) {
            // Searching backwards from position 0 can only match at the start, which makes this a
            // prefix test.
            if (line.text.rfind("attackPos : ", 0) == 0) {
                impacts.push_back(line.text);
            }
        }
        // Checked first, because the loop below would pass without comparing anything if no impact
        // had been logged.
        ASSERT_EQ(static_cast<int>(impacts.size()), bombardment->BulletCount)
            << "support " << bombardment->ID;
        for (const std::string& impact : impacts) {
            EXPECT_EQ(impact, impacts.front()) << "every shell on the tapped point";
        }
        EXPECT_EQ(target->GetCurrentHP(), 100 - 15 * bombardment->BulletCount);
    }
}

TEST_F(SupportTest, CratersFadeAndGoAfterAMinute) {
    Bombard(Bombardment(50, 1, 0), engine::Vector3(0, 0, 0));
    auto craterCount = [] {
        int count = 0;
        for (const auto& child : BattleController::One->TroopsParent->Children()) {
            // Unlike the crater search in the shell test, this also counts objects marked for
            // destruction, so 0 means they have really left the parent.
            count += child->Name() == "Crater" ? 1 : 0;
        }
        return count;
    };
    EXPECT_EQ(craterCount(), 1);
    // After these 64 s the crater is still present, and 1.5 s later it is gone, so the end of the
    // fade is pinned between 64 and 65.5 s after the wait in Bombard.
    RunSeconds(60 + 4);
    EXPECT_EQ(craterCount(), 1) << "fading";
    RunSeconds(1.5f);
    EXPECT_EQ(craterCount(), 0);
}

}  // namespace
}  // namespace battle_test
