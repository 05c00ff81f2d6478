// A whole battle of the shipped game, from the home screen through the first stage's loading,
// its battle tree and enemy waves to defeat and victory, the result and the stage selection,
// and the music over all of it.

#include "app/GameApp.h"
#include "battle/BarracksManager.h"
#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "battle_ui/TroopListController.h"
#include "engine_interfaces/AudioSource.h"
#include "engine_interfaces/Scene.h"
#include "engine_interfaces/Time.h"
#include "game_flow/AssetPaths.h"
#include "game_flow/GameController.h"
#include "game_flow/PlayerData.h"
#include "platform/TempDirectory.h"
#include "shell/AudioController.h"
#include "shell/UIController.h"
#include "tables/InfoManager.h"
#include "units/TroopEntity.h"

#include <gtest/gtest.h>

namespace {

class ShippedBattleTest : public ::testing::Test {
protected:
    ShippedBattleTest() : game(Options()) {}

    GameOptions Options() const {
        GameOptions options;
        options.dataDirectory = data.Path();
        options.seed = 11;
        return options;
    }

    static RunState State() { return GameController::One->CurrentState; }

    /// The clip the music source plays, by its resource path; "" while it is silent.
    static std::string Music() {
        const engine::AudioSource* music = AudioController::One->Music.Get();
        return music != nullptr && music->IsPlaying() && music->Clip() ? music->Clip()->Path() : "";
    }

    /// Runs frames until `done`; a story box that pauses the battle is closed as the player would.
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        return game.RunHeadlessUntil(
            [&done] {
                if (engine::Time::TimeScale() == 0) {
                    BattleController::One->BattleMoveOn();
                    UIController::One->CloseStoryPanel();
                }
                return done();
            },
            seconds);
    }

    void StartFirstStage() {
        ASSERT_TRUE(game.BuildMainScene());
        ASSERT_TRUE(RunUntil([] { return UIController::One->HomePanel->ActiveSelf(); }, 60));
        GameController::One->BattleStageSelect();
        GameController::One->LoadNormalBattle();
        ASSERT_TRUE(RunUntil([] { return State() == RunState::NormalBattleStart; }, 60));
    }

    testing_support::TempDirectory data;
    GameApp game;
};

TEST_F(ShippedBattleTest, TheFirstStageIsFoughtLostAndLeft) {
    StartFirstStage();
    const StageInfo& stage = *InfoManager::One->NormalStageList[0];
    const RankInfo& rank = InfoManager::One->RankDic.At(0);
    ASSERT_EQ(BattleController::One->GetStageInfo(), &stage);
    EXPECT_EQ(BaseManager::One->GetResource(), stage.Resources + rank.Resources);
    EXPECT_FALSE(TroopListController::One->AllItems().empty());
    EXPECT_NE(engine::SceneManager::FindScene(stage.Scene), nullptr);

    // The battle tree sends the enemy once the start delay is over.
    BarracksManager* barracks = BattleController::One->GetBarracksManager();
    ASSERT_NE(barracks, nullptr);
    ASSERT_TRUE(RunUntil([barracks] { return barracks->GetTroopCount() > 0; }, 120));
    EXPECT_GT(BattleController::One->GetBattlePass(), static_cast<float>(stage.StartDelay));

    BaseManager::One->GetTroopEntities().front()->Damage(1000000, nullptr);
    ASSERT_TRUE(RunUntil([] { return State() == RunState::NormalBattleResult; }, 30));
    EXPECT_EQ(PlayerData::One->GetCurrentStageIndex(), 0) << "a defeat keeps the stage";

    BattleController::One->BattleOver();
    ASSERT_TRUE(RunUntil([&stage] { return engine::SceneManager::FindScene(stage.Scene) == nullptr; }, 30));
    EXPECT_EQ(State(), RunState::BattleStage);
    EXPECT_TRUE(BattleController::One->TroopsParent->Children().empty());
}

TEST_F(ShippedBattleTest, HomeMusicPlaysFromTheLoadingOnStopsForABattleAndComesBackAfterIt) {
    const std::string home = AssetPaths::AudioClips + AssetPaths::HomeMusic;
    ASSERT_TRUE(game.BuildMainScene());
    EXPECT_EQ(Music(), "") << "the logo is silent";
    ASSERT_TRUE(RunUntil([] { return State() == RunState::GameLoading; }, 10));
    EXPECT_EQ(Music(), home) << "the table loading starts it";
    ASSERT_TRUE(RunUntil([] { return UIController::One->HomePanel->ActiveSelf(); }, 60));
    EXPECT_EQ(Music(), home);

    GameController::One->LoadNormalBattle();
    game.StepFrame(0.02);
    EXPECT_EQ(Music(), "") << "silent while the stage loads";
    ASSERT_TRUE(RunUntil([] { return State() == RunState::NormalBattleStart; }, 60));
    EXPECT_EQ(Music(), AssetPaths::AudioClips + InfoManager::One->NormalStageList[0]->BattleMusicClips);

    BattleController::One->BattleFailure();
    BattleController::One->BattleOver();
    EXPECT_EQ(Music(), home) << "leaving the battle brings it back";
}

TEST_F(ShippedBattleTest, BeatingTheEnemyWinsAndAdvancesTheStage) {
    StartFirstStage();
    BarracksManager* barracks = BattleController::One->GetBarracksManager();
    ASSERT_TRUE(RunUntil([barracks] { return barracks->GetTroopCount() > 0; }, 120));
    // The enemy's budget is spent at once (the troops of the wave under way still come), then
    // all its troops fall: the tree declares the victory.
    barracks->SpaceRemain = 0;
    const float waveOver = BattleController::One->GetBattlePass() + 5;
    ASSERT_TRUE(RunUntil([waveOver] { return BattleController::One->GetBattlePass() > waveOver; }, 30));
    EXPECT_EQ(State(), RunState::NormalBattleStart) << "troops are left";
    const std::vector<TroopEntity*> enemies = barracks->GetTroopEntities();
    for (TroopEntity* enemy : enemies) {
        enemy->Damage(1000000, nullptr);
    }
    ASSERT_TRUE(RunUntil([] { return State() == RunState::NormalBattleResult; }, 30));
    EXPECT_EQ(PlayerData::One->GetCurrentStageIndex(), 1);
    EXPECT_GE(
        BattleController::One->GetDestroyTankCount() + BattleController::One->GetDestroyDenfenderCount(),
        static_cast<int>(enemies.size()));
}

}  // namespace
