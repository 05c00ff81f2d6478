// The enemy barracks of a normal battle: when waves are due, how a wave spends the budget, the
// delivery of its troops one by one, and the final wave behind its story.

#include "battle/BarracksManager.h"
#include "battle/BattleController.h"
#include "engine_interfaces/Time.h"
#include "game_flow/GameController.h"
#include "support/BattleFixture.h"
#include "units/TroopEntity.h"

namespace battle_test {
namespace {

/// The fixture stage: budget 20, start delay 10, normal waves every 30 s of 6, raids every
/// 15 s of 4, final wave at 5 left; the production list offers populations 3 and 5.
class BarracksTest : public BattleFixture {
protected:
    void SetUp() override {
        StartBattle();
        barracks = BattleController::One->GetBarracksManager();
        ASSERT_NE(barracks, nullptr);
    }

    BarracksManager* barracks = nullptr;
};

TEST_F(BarracksTest, WavesAreDueAfterTheStartDelayAndTheirIntervals) {
    EXPECT_EQ(barracks->GetRemainSpace(), 20);
    EXPECT_TRUE(barracks->CanProduce());
    EXPECT_FALSE(barracks->NeedShowHand());
    RunSeconds(24.9f);
    EXPECT_FALSE(barracks->NeedRaidProduce());
    RunSeconds(0.2f);
    EXPECT_TRUE(barracks->NeedRaidProduce()) << "after 10 + 15 s";
    EXPECT_FALSE(barracks->NeedNormalProduce());
    RunSeconds(39.9f - 25.1f);
    EXPECT_FALSE(barracks->NeedNormalProduce());
    RunSeconds(0.2f);
    EXPECT_TRUE(barracks->NeedNormalProduce()) << "after 10 + 30 s";

    barracks->ProduceNormalTroops();
    EXPECT_FALSE(barracks->NeedNormalProduce()) << "the interval counts from the wave";
    EXPECT_EQ(log.CountStartingWith("prodiuce space = 6 , troops = "), 1) << "equal bounds ask for 6";
    barracks->ProduceRaidTroops();
    EXPECT_FALSE(barracks->NeedRaidProduce());
    EXPECT_EQ(log.CountStartingWith("prodiuce space = 4 , troops = 1"), 1);
}

TEST_F(BarracksTest, TroopsArriveOneByOneAndSpendTheBudgetAsTheyCome) {
    // Asked for 4 from populations 3 and 5: after either pick the rest is below 3.
    barracks->ProduceToops(4);
    ASSERT_EQ(barracks->GetTroopCount(), 1) << "the first troop comes at once";
    TroopEntity* troop = barracks->GetTroopEntities().front();
    EXPECT_FALSE(troop->IsMy());
    EXPECT_TRUE(troop->GetID() == kEnemySmall || troop->GetID() == kEnemyLarge);
    EXPECT_EQ(barracks->GetRemainSpace(), 20 - troop->GetSpace());
    EXPECT_TRUE(log.Contains("barrack produce...id = " + std::to_string(troop->GetID())));
    EXPECT_EQ(BattleController::One->GetAllToops().back(), troop) << "registered with the battle";

    barracks->SpaceRemain = 20;
    barracks->ProduceToops(20);  // at least 4 troops
    EXPECT_EQ(barracks->GetTroopCount(), 2);
    Steps(9);
    EXPECT_EQ(barracks->GetTroopCount(), 2);
    Steps(1);
    EXPECT_EQ(barracks->GetTroopCount(), 3) << "one troop every 0.2 s of game time";
    RunSeconds(2);
    int delivered = 0;
    for (size_t i = 1; i < barracks->GetTroopEntities().size(); ++i) {
        delivered += barracks->GetTroopEntities()[i]->GetSpace();
    }
    EXPECT_EQ(barracks->GetRemainSpace(), 20 - delivered) << "spent per delivered troop";
    EXPECT_GT(delivered, 20 - 3) << "picked until the rest is below the smallest population";

    // A wave is at least one troop, so a small rest drives the budget below 0.
    barracks->SpaceRemain = 1;
    barracks->ProduceToops(1);
    EXPECT_LT(barracks->GetRemainSpace(), 0);
    EXPECT_FALSE(barracks->CanProduce());
    const int remain = barracks->GetRemainSpace();
    barracks->ProduceToops(remain);
    RunSeconds(1);
    EXPECT_EQ(barracks->GetRemainSpace(), remain) << "nothing is ordered for no space";

    troop->Dead();
    EXPECT_NE(barracks->GetTroopEntities().front(), troop) << "a dead troop leaves the list";
}

TEST_F(BarracksTest, TheFinalWaveComesOnceWithItsStoryAndFirstWhileItPauses) {
    barracks->SpaceRemain = 9;
    EXPECT_FALSE(barracks->NeedShowHand());
    barracks->SpaceRemain = 5;
    ASSERT_TRUE(barracks->NeedShowHand());
    barracks->ProduceShowHandTroops();
    EXPECT_FALSE(barracks->NeedShowHand()) << "announced once";

    ASSERT_TRUE(world.RunUntil([] { return engine::Time::TimeScale() == 0; }, 200)) << "the story pauses";
    EXPECT_TRUE(log.Contains(" show hand troop "));
    EXPECT_EQ(barracks->GetTroopCount(), 1) << "the first troop comes while the story shows";
    Steps(50);
    EXPECT_EQ(barracks->GetTroopCount(), 1) << "the others wait for the story to close";

    EXPECT_EQ(log.CountStartingWith("prodiuce space = 5 , troops = "), 1) << "all that was left";
    BattleController::One->BattleMoveOn();
    RunSeconds(1);
    EXPECT_LT(barracks->GetRemainSpace(), 3) << "the whole remaining budget came";
}

}  // namespace
}  // namespace battle_test
