// Where the player stands, on the screens: the home card and the stage list show the next
// stage, the cleared stages and the coins; a tap on a cleared tile chooses its replay, one on
// a locked tile says what opens it; the battle's loading screen shows the stage and its tip.

#include "battle/BattleController.h"
#include "battle_ui/ScreensFixture.h"
#include "engine_interfaces/Gestures.h"
#include "game_flow/GameController.h"
#include "game_flow/PlayerData.h"
#include "shell/GameTips.h"
#include "shell/StageSelectList.h"
#include "shell/UIController.h"
#include "tables/InfoManager.h"
#include "tables/StageInfo.h"

#include <gtest/gtest.h>

namespace battle_ui_test {
namespace {

// Checks the same progress on several screens. The tests change PlayerData first and open the
// panel afterwards, as the panels are read for what they show on opening.
class StageProgressScreensTest : public ScreensFixture {
protected:
    StageProgressScreensTest() {
        // The stored progress outlives a test: each starts from a fresh one.
        PlayerData::One->SetCurrentStageIndex(0);
        // The texts and bonuses differ between the two stages (40 and 80), so a screen that reads
        // the wrong row fails.
        for (const int id : {1, 2}) {
            StageInfo& stage = const_cast<StageInfo&>(Stage(id));
            stage.Desc = "desc" + std::to_string(id);
            stage.Loading = "tip" + std::to_string(id);
            stage.War = "chapter" + std::to_string(id);
            stage.Bonus = 40 * id;
        }
    }

    static StageSelectList& List() { return *Widget("StageSelectPanel")->GetComponent<StageSelectList>(); }
    /// A finger's tap on the middle of stage `index`'s tile.
    static void TapTile(int index) {
        // Goes through the gesture layer at a screen position rather than calling the list, so the
        // tile must really lie in view where the finger lands.
        engine::Gestures::Tap(List().Tile(index)->GetComponent<engine::LayoutRect>()->ScreenRect().Center());
    }
    static bool TilePartShown(int index, const char* part) {
        return List().Tile(index)->FindByPath(part)->ActiveInHierarchy();
    }
    static std::string TileSprite(int index) {
        return List().Tile(index)->GetComponent<engine::Image>()->GetSprite()->Path();
    }
    static std::string LastTip() {
        // Tips stand in the order they were made, so the last active child is the newest. With no
        // tip showing, the text stays empty.
        std::string text;
        for (const auto& child : Widget("TipsLayer")->Children()) {
            if (child->ActiveSelf()) {
                text = child->GetComponent<GameTips>()->Content->GetText();
            }
        }
        return text;
    }
};

TEST_F(StageProgressScreensTest, HomeAndTheStageListShowTheNextStageTheClearedOnesAndTheCoins) {
    // A victory on index 0 moves the next stage to index 1, which the screens number from 1 as
    // stage 2. The 40 coins are those of stage 1's bonus.
    PlayerData::One->RecordVictory(0, 2, 40);
    UIController::One->OpenHomePanel();
    EXPECT_EQ(TextOf("HomePanel/ProgressCard/Stage"), "下一关  第 2 关 · stage2");
    EXPECT_EQ(TextOf("HomePanel/ProgressCard/Desc"), "desc2");
    EXPECT_EQ(TextOf("HomePanel/ProgressCard/Progress"), "已通关 1 / 2");
    EXPECT_EQ(TextOf("HomePanel/ProgressCard/Coins"), "40");

    GameController::One->BattleStageSelect();
    EXPECT_EQ(TextOf("StageSelectPanel/Progress"), "已通关 1 / 2");
    EXPECT_EQ(TextOf("StageSelectPanel/Coins"), "40");
    EXPECT_TRUE(TilePartShown(0, "Mark")) << "the cleared stage is checked";
    EXPECT_EQ(TileSprite(0), UiSprite("Stage_Tile"));
    EXPECT_EQ(TileSprite(1), UiSprite("Stage_Tile_Next"));
    EXPECT_FALSE(TilePartShown(1, "Mark"));
    EXPECT_TRUE(TilePartShown(1, "Frame")) << "the next stage is chosen as the panel opens";
    EXPECT_EQ(TextOf("StageSelectPanel/StageDetail/Title"), "第 2 关 · stage2");
    EXPECT_EQ(TextOf("StageSelectPanel/StageDetail/Chapter"), "chapter2");
    // The detail belongs to the chosen tile, stage 2, so its reward is 40 x 2 = 80 and not the 40
    // already earned.
    EXPECT_EQ(TextOf("StageSelectPanel/StageDetail/Reward"), "胜利奖励 80");
}

TEST_F(StageProgressScreensTest, ATapOnAClearedTileChoosesItsReplayAndOneOnALockedTileSaysWhatOpensIt) {
    GameController::One->BattleStageSelect();
    EXPECT_EQ(TileSprite(1), UiSprite("Stage_Tile_Locked"));
    // With nothing cleared, index 1 is locked. The tap may only bring up the tip: the selection
    // and the stage to play must both stay at 0.
    TapTile(1);
    EXPECT_EQ(LastTip(), "通关第 1 关后解锁");
    EXPECT_EQ(List().Selected(), 0);
    EXPECT_EQ(PlayerData::One->GetPlayStageIndex(), 0);

    PlayerData::One->RecordVictory(0, 2, 40);
    // The panel is opened a second time because opening is what chooses the next stage; the
    // selection was still 0 from before the victory.
    GameController::One->BattleStageSelect();
    EXPECT_EQ(List().Selected(), 1) << "opening the panel again chooses the new next stage";
    TapTile(0);
    EXPECT_EQ(List().Selected(), 0);
    EXPECT_TRUE(TilePartShown(0, "Frame"));
    EXPECT_FALSE(TilePartShown(1, "Frame"));
    EXPECT_EQ(TextOf("StageSelectPanel/StageDetail/Status"), "已通关 · 重玩");
    Click("StageSelectPanel/StageSelect");
    // The start button leads through a load, so the battle is waited for before its stage is read.
    ASSERT_TRUE(world.RunUntil([] { return GameController::One->IsInBattle(); }, 400));
    EXPECT_EQ(BattleController::One->GetStageInfo(), &Stage(1)) << "the start button plays the chosen stage";
    // The stage to play and the next stage are kept apart: replaying index 0 must not set the
    // player's progress back from 1.
    EXPECT_EQ(PlayerData::One->GetCurrentStageIndex(), 1) << "choosing a replay leaves the next stage";
}

TEST_F(StageProgressScreensTest, AListLongerThanTheViewSlidesSoThatTheChosenTileShows) {
    // The list must be lengthened before the panel opens. Rows of four put index 3 at the end of
    // the first row and index 4 at the start of the second, so the two tiles lie at opposite ends
    // of the slide.
    auto& stages = Tables().NormalStageList;
    stages.resize(
        13, &Stage(1));  // four rows of four columns, filled row by row; the fourth lies beyond the view
    PlayerData::One->RecordVictory(12, 13, 0);
    // Recording a victory moves the next stage on, so the index is set after it; the other order
    // would lose the 3 this test opens on.
    PlayerData::One->SetCurrentStageIndex(3);
    GameController::One->BattleStageSelect();
    // The view's rectangle is taken once because only the tiles slide beneath it; each tile's own
    // rectangle is read anew at every check.
    const engine::Rect view = Widget<engine::LayoutRect>("StageSelectPanel/StageList")->ScreenRect();
    const auto inView = [&view](int index) {
        return view.Contains(List().Tile(index)->GetComponent<engine::LayoutRect>()->ScreenRect().Center());
    };
    EXPECT_TRUE(inView(3)) << "the next stage, in the fourth column, is slid into view";
    EXPECT_FALSE(inView(0));
    // Tapping works here only because the list has slid: the tap goes to the tile's place on the
    // screen.
    TapTile(3);
    EXPECT_EQ(List().Selected(), 3);
    ASSERT_TRUE(List().Select(4));
    EXPECT_TRUE(inView(4)) << "and back for one in the first column";
    EXPECT_FALSE(inView(3));
}

TEST_F(StageProgressScreensTest, TheLoadingScreenShowsTheStageAndItsTipAndAtStartUpOnlyThatItLoads) {
    UIController::One->OpenLoadingPanel(false, &Stage(2));
    EXPECT_TRUE(Shown("LoadingPanel/TipBand/StageTitle"));
    EXPECT_EQ(TextOf("LoadingPanel/TipBand/StageTitle"), "第 2 关 · stage2");
    EXPECT_EQ(TextOf("LoadingPanel/TipBand/Tip"), "tip2");

    // The endless stage is titled by its mode instead of a number. The fixture gives tips to
    // stages 1 and 2 only, so this one falls back to the general loading text.
    UIController::One->OpenLoadingPanel(false, &Stage(battle_test::kEndlessStage));
    EXPECT_EQ(TextOf("LoadingPanel/TipBand/StageTitle"), "无尽模式 · stage13");
    EXPECT_EQ(TextOf("LoadingPanel/TipBand/Tip"), "正在加载……") << "a stage without a tip";

    // The start-up load has no stage to name, so null is passed; the title must disappear even
    // though the load before it showed one.
    UIController::One->OpenLoadingPanel(true, nullptr);
    EXPECT_FALSE(Shown("LoadingPanel/TipBand/StageTitle"));
    EXPECT_EQ(TextOf("LoadingPanel/TipBand/Tip"), "正在加载……");
}

}  // namespace
}  // namespace battle_ui_test
