// Forts: captured by a unit of the player that stays near, lost again when none stays; the
// bar carries its progress over a change of direction; a held fort raises income and limit.

#include "battle/BaseManager.h"
#include "battle/FortEntity.h"
#include "battle_ui/BattleUIController.h"
#include "support/BattleFixture.h"
#include "units/TroopEntity.h"

namespace battle_test {
namespace {

/// The fixture fort: capture area 5, 2 s to take, 3 s to lose, +4 income, +6 limit.
class FortTest : public BattleFixture {
protected:
    void SetUp() override {
        StartBattle();
        fort = BaseManager::One->GetForts().front();
    }

    static void MoveTo(TroopEntity* unit, const engine::Vector3& position) {
        unit->Owner().GetTransform().SetPosition(position);
    }

    const engine::Vector3 near = kFortPosition + engine::Vector3(2, 0, 0);
    const engine::Vector3 away = engine::Vector3(0, 0, 0);
    FortEntity* fort = nullptr;
};

TEST_F(FortTest, CaptureRaisesIncomeAndLimitOnceAndLossTakesThemBack) {
    const BaseManager& base = *BaseManager::One;
    TroopEntity* unit = Spawn(kInfantry, true, near);
    RunSeconds(1.95f);
    EXPECT_TRUE(fort->IsPrepareHold());
    EXPECT_FALSE(fort->IsHold()) << "a capture takes a little over its 2 s";
    RunSeconds(0.2f);
    ASSERT_TRUE(fort->IsHold());
    EXPECT_EQ(base.GetEarning(), 5 + 4);
    EXPECT_EQ(base.GetTotalSpace(), 25 + 6);
    EXPECT_EQ(BattleUIController::One->FortBarCount(), 0) << "the completed bar is gone";
    RunSeconds(2);
    EXPECT_EQ(base.GetEarning(), 9) << "raised once per capture";

    MoveTo(unit, away);
    RunSeconds(2.9f);
    EXPECT_TRUE(fort->IsHold());
    EXPECT_TRUE(fort->IsPrepareLost());
    EXPECT_TRUE(log.Contains("Lost..."));
    RunSeconds(0.2f);
    EXPECT_FALSE(fort->IsHold());
    EXPECT_EQ(base.GetEarning(), 5);
    EXPECT_EQ(base.GetTotalSpace(), 25);
}

TEST_F(FortTest, LeavingAndComingBackReversesTheBarFromWhereItStands) {
    TroopEntity* unit = Spawn(kInfantry, true, near);
    RunSeconds(1.2f);  // 60 % captured
    MoveTo(unit, away);
    RunSeconds(0.6f);  // back down to 40 % at 1/3 per second
    EXPECT_TRUE(fort->IsPrepareLost());
    MoveTo(unit, near);
    RunSeconds(1.0f);
    EXPECT_FALSE(fort->IsHold());
    RunSeconds(0.3f);
    EXPECT_TRUE(fort->IsHold()) << "the remaining 60 % take 1.2 s, not a fresh 2 s";

    // Leaving the held fort for a moment and coming back keeps it held.
    MoveTo(unit, away);
    RunSeconds(1);
    EXPECT_TRUE(fort->IsPrepareLost());
    MoveTo(unit, near);
    RunSeconds(1);
    EXPECT_TRUE(fort->IsHold());
    EXPECT_FALSE(fort->IsPrepareLost());
    EXPECT_EQ(BattleUIController::One->FortBarCount(), 0) << "the reversed loss ran out";
    EXPECT_EQ(BaseManager::One->GetEarning(), 9) << "still raised once";
}

TEST_F(FortTest, AnAbandonedCaptureRunsDownAndChangesNothing) {
    TroopEntity* unit = Spawn(kInfantry, true, near);
    RunSeconds(1);
    MoveTo(unit, away);
    RunSeconds(1.6f);
    EXPECT_FALSE(fort->IsHold());
    EXPECT_EQ(BattleUIController::One->FortBarCount(), 0) << "the bar ran out";
    EXPECT_EQ(BaseManager::One->GetEarning(), 5);
    EXPECT_EQ(BaseManager::One->GetTotalSpace(), 25);
    MoveTo(unit, near);
    RunSeconds(2.1f);
    EXPECT_TRUE(fort->IsHold()) << "a new capture starts from an empty bar";
}

TEST_F(FortTest, OnlyThePlayersMobileUnitsStrictlyInsideTheAreaCount) {
    Spawn(kInfantry, true, kFortPosition + engine::Vector3(5, 0, 0));  // exactly at the edge
    Spawn(kTower, true, kFortPosition);
    Spawn(kInfantry, false, kFortPosition);
    RunSeconds(3);
    EXPECT_FALSE(fort->IsPrepareHold());
    EXPECT_FALSE(fort->IsHold());
    EXPECT_EQ(BattleUIController::One->FortBarCount(), 0);
}

}  // namespace
}  // namespace battle_test
