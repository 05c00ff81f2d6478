// The built-in player in the first stage of the shipped game, with the enemy's waves held back
// and one enemy planted out in the field, standing where it was put instead of coming on.

#include "app/AutoPlayer.h"
#include "app/BattleReporter.h"
#include "app/HeadlessBattle.h"
#include "battle/BarracksManager.h"
#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "battle_ui/BattleUIController.h"
#include "engine_interfaces/GameObject.h"
#include "platform/TempDirectory.h"
#include "tables/InfoManager.h"
#include "tables/TroopProduceInfo.h"
#include "units/TroopEntity.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

namespace {

class AutoPlayerTest : public ::testing::Test {
protected:
    AutoPlayerTest() : game(Options()), battle(game, "test") {}

    GameOptions Options() const {
        GameOptions options;
        options.dataDirectory = data.Path();
        options.seed = 3;
        return options;
    }

    /// The first stage under way with no waves to come and one enemy standing at `where`,
    /// which the HUD counts as still to come unless `allSent`.
    TroopEntity* StartWithAStraggler(const engine::Vector3& where, bool allSent) {
        EXPECT_TRUE(battle.ReachHome());
        EXPECT_TRUE(HeadlessBattle::Request(0, false));
        EXPECT_TRUE(battle.AwaitStart());
        BarracksManager& barracks = *BattleController::One->GetBarracksManager();
        const int stageSpace = barracks.SpaceRemain;
        barracks.SpaceRemain = 0;
        const TroopInfo& record = InfoManager::One->AllTroopDic.At(barracks.ProduceInfo->AllIds.front());
        TroopEntity* enemy = BattleController::One->LoadTroopEntity(record, false);
        enemy->Owner().GetTransform().SetPosition(where);
        barracks.Troops.push_back(enemy);
        BattleController::One->AddTroops(enemy);
        BattleUIController::One->DecEnemySpace(allSent ? stageSpace : stageSpace - 1);
        return enemy;
    }

    /// Lets the built-in player play until the battle ends or `seconds` of battle time pass.
    void Play(float seconds) {
        AutoPlayer player;
        game.RunHeadlessUntil(
            [&] {
                if (BattleReporter::BattleEnded() || BattleController::One->GetBattlePass() >= seconds) {
                    return true;
                }
                HeadlessBattle::CloseOpenStory();
                player.Frame();
                return false;
            },
            HeadlessBattle::kMaxRealSeconds);
    }

    testing_support::TempDirectory data;
    GameApp game;
    HeadlessBattle battle;
};

// Far up the map, out of reach of the base, its defence and the forts.
const engine::Vector3 kOutInTheField(0, 0, 40);

TEST_F(AutoPlayerTest, OnceEverythingIsSentTheLastEnemyIsHuntedDown) {
    StartWithAStraggler(kOutInTheField, true);
    Play(240);
    EXPECT_TRUE(BattleReporter::BattleEnded())
        << "still standing after " << BattleController::One->GetBattlePass() << " s";
}

TEST_F(AutoPlayerTest, WhileTheEnemyIsStillToComeTheArmyStaysHome) {
    const TroopEntity* enemy = StartWithAStraggler(kOutInTheField, false);
    Play(240);
    EXPECT_FALSE(BattleReporter::BattleEnded());
    EXPECT_FALSE(enemy->IsDead());
    const engine::Vector3 standing = enemy->GetPosition();
    EXPECT_LT(glm::distance(engine::Vector3(standing.x, 0, standing.z), kOutInTheField), 0.01f)
        << "left alone where it stood";
}

}  // namespace
