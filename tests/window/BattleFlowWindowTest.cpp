// The battle's flow in the real window, played with the pointer and the keyboard: a card under
// the opening briefing does not train; the pause menu holds the battle, doubles its pace,
// restarts it, opens when the window goes away and quits to the stage selection with the
// progress kept; a won and a lost battle say so in words on the result panel's header; the
// base's bar under the top counters falls as the enemy hits the base.

#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "battle_ui/TroopItem.h"
#include "battle_ui/TroopListController.h"
#include "engine_interfaces/Scene.h"
#include "engine_interfaces/UI.h"
#include "game_flow/GameController.h"
#include "game_flow/PlayerData.h"
#include "shell/PauseMenu.h"
#include "shell/StoryController.h"
#include "tables/StageInfo.h"
#include "units/TroopEntity.h"
#include "window/GameWindowFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <string>

namespace {

using window_test::GameWindowFixture;

// Columns of the stage table.
constexpr int kStageSpaceColumn = 16;
constexpr int kPrepareStoryColumn = 29;

bool StoryOpen() {
    return StoryController::One && StoryController::One->IsOpen();
}
bool MenuOpen() {
    return PauseMenu::One->IsOpen();
}
float BattleClock() {
    return BattleController::One->GetBattlePass();
}
bool InState(RunState state) {
    return GameController::One->CurrentState == state;
}

class BattleFlowWindowTest : public GameWindowFixture {
protected:
    /// [s] battle time that passes in one second of the game's real clock.
    float BattlePace() {
        const float before = BattleClock();
        const double start = RealTime();
        RunFor(1);
        return static_cast<float>((BattleClock() - before) / (RealTime() - start));
    }
};

TEST_F(BattleFlowWindowTest, ThePauseMenuHoldsTheBattleDoublesItsPaceRestartsAndQuitsWithTheProgressKept) {
    StartGame();
    EnterBattle();
    const StageInfo* stage = BattleController::One->GetStageInfo();
    ASSERT_TRUE(RunUntil(StoryOpen, kFastPace)) << "the first stage opens with its briefing";

    TroopItem* card = TroopListController::One->AllItems().front();
    const int funds = BaseManager::One->GetResource();
    ASSERT_TRUE(RunWhile(ClickOn(&card->Owner()) + "sleep 0.3 " + ClickOn("StoryPanel/Box/Close"),
                         [] { return !StoryOpen(); }));
    EXPECT_FALSE(card->IsProducing()) << "the card behind the briefing did not train";
    EXPECT_EQ(BaseManager::One->GetResource(), funds);

    ASSERT_TRUE(RunWhile(ClickOn("RunningPanel/PauseButton"), MenuOpen));
    EXPECT_FLOAT_EQ(BattlePace(), 0) << "the battle time stands";
    ASSERT_TRUE(RunWhile(ClickOn("PauseMenu/Box/Speed/Fast") + "sleep 0.2 " + ClickOn("PauseMenu/Box/Resume"),
                         [] { return !MenuOpen(); }));
    EXPECT_NEAR(BattlePace(), 2, 0.1) << "x2 doubles the battle time per real second";

    ASSERT_TRUE(RunWhile("key Escape", MenuOpen));
    ASSERT_TRUE(
        RunWhile(ClickOn("PauseMenu/Box/Restart"), [] { return InState(RunState::LoadNormalBattle); }));
    ASSERT_TRUE(RunUntil([] { return InState(RunState::NormalBattleStart); }, kFastPace));
    EXPECT_EQ(BattleController::One->GetStageInfo(), stage) << "the same stage again";
    EXPECT_LT(BattleClock(), 1);

    // Hiding the window (as minimising it does) opens the menu; the player resumes later.
    ASSERT_TRUE(RunWhile("windowunmap --sync %1 sleep 0.3 windowmap --sync %1", MenuOpen));
    EXPECT_TRUE(BattleController::One->IsPaused());
    ASSERT_TRUE(RunWhile(ClickOn("PauseMenu/Box/Quit"), [scene = stage->Scene] {
        return InState(RunState::BattleStage) && engine::SceneManager::FindScene(scene) == nullptr;
    }));
    EXPECT_TRUE(Shown("StageSelectPanel"));
    EXPECT_EQ(PlayerData::One->GetCurrentStageIndex(), 0) << "no progress from a battle left";
}

TEST_F(BattleFlowWindowTest, AWonAndALostBattleSayItInWordsOnTheResultPanelsHeader) {
    // The first stage is won at once (the enemy has nothing to send); the second is lost when
    // its base falls. Neither opens with a briefing.
    EditTable("stage", 1, kStageSpaceColumn, "0");
    EditTable("stage", 1, kPrepareStoryColumn, "-1");
    EditTable("stage", 2, kPrepareStoryColumn, "-1");
    StartGame();
    captureFrames = true;

    struct Outcome {
        const char* sprite;
        const char* title;
        bool crimson;  ///< the header's ribbon in colour (victory) or in grey (defeat)
    };
    const std::array<Outcome, 2> outcomes{
        {{"Result_Victory", "胜利", true}, {"Result_Failed", "失败", false}}};
    for (const Outcome& outcome : outcomes) {
        EnterBattle();
        if (!outcome.crimson) {
            TroopEntity* base = BaseManager::One->GetBase()->GetComponent<TroopEntity>();
            base->Damage(base->GetCurrentHP(), nullptr);
        }
        ASSERT_TRUE(RunUntil([] { return Shown("GameResultPanel"); }, kFastPace)) << outcome.title;
        RunFor(0.1);  // a frame drawn with the panel in place
        EXPECT_EQ(Widget("GameResultPanel/ResultImage")->GetComponent<engine::Image>()->GetSprite()->Path(),
                  std::string("Prefabs/Running/UI/") + outcome.sprite);
        EXPECT_EQ(Widget("GameResultPanel/Header/Title")->GetComponent<engine::Text>()->GetText(),
                  outcome.title);

        // The header as drawn: its ribbon crimson or grey, and the title's glyphs over it.
        const engine::Rect header =
            Widget("GameResultPanel/Header")->GetComponent<engine::LayoutRect>()->ScreenRect();
        int crimson = 0;
        int grey = 0;
        int glyph = 0;
        for (int y = static_cast<int>(header.min.y) + 4; y < static_cast<int>(header.max.y) - 4; ++y) {
            for (int x = static_cast<int>(header.Center().x) - 120;
                 x < static_cast<int>(header.Center().x) + 120; ++x) {
                const uint8_t* rgb = &lastFrame[(static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 3];
                const int r = rgb[0], g = rgb[1], b = rgb[2];
                crimson += r > 120 && r > g + 60 && r > b + 60;
                grey += std::abs(r - g) < 16 && std::abs(g - b) < 16 && r < 200;
                glyph += r > 200 && g > 200;
            }
        }
        const int area = (static_cast<int>(header.Size().y) - 8) * 240;
        EXPECT_GT(glyph, area / 50) << outcome.title << ": the title's glyphs are drawn";
        if (outcome.crimson) {
            EXPECT_GT(crimson, area / 3) << "a crimson ribbon for the victory";
        } else {
            EXPECT_EQ(crimson, 0) << "no crimson in a defeat";
            EXPECT_GT(grey, area / 3) << "a grey ribbon for the defeat";
        }
        ASSERT_TRUE(RunWhile(ClickOn("GameResultPanel/ContinueButton"),
                             [] { return InState(RunState::BattleStage); }));
    }
    EXPECT_EQ(PlayerData::One->GetCurrentStageIndex(), 1) << "the win moved on, the defeat did not";
}

TEST_F(BattleFlowWindowTest, TheBasesBarFallsWhenTheBaseIsHit) {
    // The first stage's enemy comes at once, in waves two seconds apart, from barracks just in
    // front of the base (0, -50), and no briefing holds the battle.
    for (const auto& [column, value] :
         std::map<int, std::string>{{17, "0"}, {18, "2"}, {20, "12"}, {21, "13"}, {29, "-1"}, {30, "-1"}}) {
        EditTable("stage", 1, column, value);
    }
    for (int barracks = 0; barracks < 5; ++barracks) {
        EditTable("attachment", 1, 10 + 2 * barracks, std::to_string(-800 + 400 * barracks));
        EditTable("attachment", 1, 11 + 2 * barracks, "-2600");
    }
    StartGame();
    captureFrames = true;
    EnterBattle();
    const BaseManager* base = BaseManager::One;
    const auto standing = [base] {
        return static_cast<double>(base->GetCurrentHP()) / base->GetBaseFullHP();
    };
    ASSERT_TRUE(RunUntil([&] { return standing() < 0.8; }, kFastPace)) << "the enemy never hit the base";
    ASSERT_GT(standing(), 0) << "the base fell before its bar could be read";
    RunFor(0.2);  // frames drawn at the wall clock's pace, so the bar moves little after the last

    // The bar's coloured handle fills the share of hit points left, against its dark back.
    const engine::Rect bar =
        Widget("RunningPanel/BaseHealth/Bar")->GetComponent<engine::LayoutRect>()->ScreenRect();
    const int y = static_cast<int>(bar.Center().y);
    int filled = 0;
    for (int x = static_cast<int>(bar.min.x) + 2; x < static_cast<int>(bar.max.x) - 2; ++x) {
        const uint8_t* rgb = &lastFrame[(static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 3];
        filled += std::max(rgb[0], rgb[1]) > 150;  // green, yellow or red
    }
    const double share = filled / (bar.Size().x - 4);
    EXPECT_NEAR(share, standing(), 0.05) << "the bar shows the hit points left";
    EXPECT_EQ(Widget("RunningPanel/BaseHealth/Value")->GetComponent<engine::Text>()->GetText(),
              std::to_string(base->GetCurrentHP()) + "/" + std::to_string(base->GetBaseFullHP()));
}

}  // namespace
