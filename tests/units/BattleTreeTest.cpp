// The battle tree on a fixture battle: a fallen base loses the battle and a spent, beaten
// enemy wins it, each exactly once; the endless enemy is never beaten; the enemy's production
// is ordered by the tree.

#include "support/BattleFixture.h"

#include "battle/BarracksManager.h"
#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "engine_interfaces/BehaviorTree.h"
#include "game_flow/GameController.h"
#include "game_flow/PlayerData.h"
#include "units/BaseEntity.h"

#include <filesystem>

namespace battle_test {
namespace {

class BattleTreeTest : public BattleFixture {
protected:
    BattleTreeTest() {
        // The game's trees, for the battle and for the units the enemy sends, in this test's own
        // asset root: the other tests' units keep the fixture's idle trees.
        const std::filesystem::path shipped = std::filesystem::path(ARMORFRONT_SOURCE_ASSETS) / "Behaviors";
        std::filesystem::copy(
            shipped, OwnAssetRoot() / "Behaviors",
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        battleTree = BattleController::One->Owner().GetComponent<engine::BehaviorTree>();
        battleTree->restartWhenComplete = true;
        EXPECT_TRUE(battleTree->SetExternalBehavior("Behaviors/BattleBehavior"));
    }

    void KillBase() {
        auto* base = BaseManager::One->GetBase()->GetComponent<BaseEntity>();
        base->Damage(base->GetCurrentHP(), nullptr);
    }
    void BeatEnemy() {
        BarracksManager* barracks = BattleController::One->GetBarracksManager();
        barracks->SpaceRemain = 0;
        barracks->Troops.clear();
    }
    int Endings() const {
        return log.CountStartingWith("BattleFailure") + log.CountStartingWith("BattleSuccess");
    }

    engine::BehaviorTree* battleTree = nullptr;
};

TEST_F(BattleTreeTest, AFallenBaseLosesTheBattleOnce) {
    PlayerData::One->SetCurrentStageIndex(1);  // not the first stage: a defeat that reset it would show
    StartBattle();
    ASSERT_TRUE(battleTree->IsBehaviorEnabled()) << "the start enables the battle tree";
    Steps(50);
    EXPECT_EQ(Endings(), 0);
    KillBase();
    Steps(100);
    EXPECT_EQ(log.CountStartingWith("BattleFailure....."), 1);
    EXPECT_EQ(Endings(), 1);
    EXPECT_EQ(GameController::One->CurrentState, RunState::NormalBattleResult);
    EXPECT_EQ(PlayerData::One->GetCurrentStageIndex(), 1);
}

TEST_F(BattleTreeTest, ASpentAndBeatenEnemyWinsTheBattleOnce) {
    StartBattle();
    Steps(5);
    BeatEnemy();
    Steps(100);
    EXPECT_EQ(log.CountStartingWith("BattleSuccess....."), 1);
    EXPECT_EQ(Endings(), 1);
    EXPECT_EQ(PlayerData::One->GetCurrentStageIndex(), 1);
    PlayerData::One->SetCurrentStageIndex(0);  // the stored progress outlives the test
}

TEST_F(BattleTreeTest, WhenBothComeTogetherOnlyTheDefeatCounts) {
    StartBattle();
    Steps(5);
    KillBase();
    Steps(1);  // the base falls in this frame's fixed step, after the tree's tick
    ASSERT_TRUE(BaseManager::One->IsBaseDead());
    BeatEnemy();
    Steps(100);
    EXPECT_EQ(log.CountStartingWith("BattleFailure....."), 1);
    EXPECT_EQ(Endings(), 1);
}

TEST_F(BattleTreeTest, TheEnemyKeepsTroopsOrBudgetTheBattleGoesOn) {
    StartBattle();
    BarracksManager* barracks = BattleController::One->GetBarracksManager();
    barracks->SpaceRemain = 0;
    Spawn(kEnemySmall, false, kBarrackPoint);
    Steps(100);
    EXPECT_EQ(Endings(), 0) << "a living troop";
    barracks->Troops.clear();
    barracks->SpaceRemain = 1;
    Steps(100);
    EXPECT_EQ(Endings(), 0) << "budget left";
}

TEST_F(BattleTreeTest, TheEndlessEnemyIsNeverBeatenAndSendsItsWavesWhenDue) {
    StartBattle(RunState::LoadEndlessBattle);
    BeatEnemy();
    RunSeconds(9.5f);
    EXPECT_EQ(log.CountStartingWith("prodiuce space = "), 0);
    RunSeconds(1);  // the first wave is due 10 s into the battle
    EXPECT_EQ(log.CountStartingWith("prodiuce space = 3 ,"), 1);
    EXPECT_EQ(Endings(), 0);
    EXPECT_EQ(GameController::One->CurrentState, RunState::EndlessBattleStart);
}

TEST_F(BattleTreeTest, ANormalEnemyRaidsAndSendsWavesOnItsClocks) {
    StartBattle();
    RunSeconds(24.5f);
    EXPECT_EQ(log.CountStartingWith("prodiuce space = "), 0);
    RunSeconds(1);  // a raid is due once StartDelay 10 + RaidCD 15 have passed
    EXPECT_EQ(log.CountStartingWith("prodiuce space = 4 ,"), 1);
    RunSeconds(15);  // a normal wave after 10 + 30; a second raid after 25 + 15
    EXPECT_EQ(log.CountStartingWith("prodiuce space = 6 ,"), 1);
    EXPECT_EQ(log.CountStartingWith("prodiuce space = "), 3);
}

}  // namespace
}  // namespace battle_test
