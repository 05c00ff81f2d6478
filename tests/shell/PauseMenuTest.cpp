// The pause menu on the real screens: what opens it and what closes it, the battle standing
// while it is open, the speed through stories, restarting and quitting with the progress kept,
// the music and sound switches; and the dialogs that keep taps, drags and the wheel from the
// battle under them.

#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "battle/TimeSequenceController.h"
#include "battle_ui/ScreensFixture.h"
#include "battle_ui/TroopItem.h"
#include "battle_ui/TroopListController.h"
#include "engine_interfaces/Camera.h"
#include "engine_interfaces/Gestures.h"
#include "engine_interfaces/Scene.h"
#include "engine_interfaces/Time.h"
#include "game_flow/GameController.h"
#include "game_flow/PlayerData.h"
#include "platform/settings/JsonSettings.h"
#include "shell/AudioController.h"
#include "shell/PauseMenu.h"
#include "shell/StoryController.h"
#include "shell/UIController.h"
#include "tables/StageInfo.h"

#include <gtest/gtest.h>

namespace battle_ui_test {
namespace {

using engine::Key;

class PauseMenuTest : public ScreensFixture {
protected:
    // Stage indices count from 0. A story would set the time scale to 0 and upset the tests that
    // measure the battle clock, so those that need one ask for it through OpenStoryStage.
    PauseMenuTest() { PlayerData::One->SetCurrentStageIndex(0); }  // stage 1 opens no story

    // Fetched anew on each call, so no test holds on to a controller across a restart or a new
    // battle.
    static BattleController& Battle() { return *BattleController::One; }
    static bool MenuOpen() { return Shown("PauseMenu"); }
    // Each frame is 0.02 seconds of real time, so 50 frames make one second whatever the time
    // scale is.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            world.StepFrame(0.02);
        }
    }
    /// Starts the fixture's stage 2 and runs until its opening story shows.
    void OpenStoryStage() {
        PlayerData::One->SetCurrentStageIndex(1);
        StartBattle();
        // The ASSERT macros need a function returning void, and a failure here leaves this helper
        // but not the test that called it.
        ASSERT_TRUE(world.RunUntil([] { return Shown("StoryPanel"); }, 200));
    }
    // Taken from the laid-out rectangle, so the taps still hit when the layout changes.
    static engine::Vector2 CentreOf(std::string_view path) {
        return Widget<engine::LayoutRect>(path)->ScreenRect().Center();
    }
    /// Where the panel `name` stands among the canvas's children: later ones are drawn over.
    static int PanelIndex(std::string_view name) {
        const auto& panels = UIController::One->Owner().Children();
        for (size_t i = 0; i < panels.size(); ++i) {
            if (panels[i]->Name() == name) {
                return static_cast<int>(i);
            }
        }
        // ASSERT cannot be used in a function that returns a value. The -1 would pass as a
        // position below the other panels, but the failure recorded here fails the test anyway.
        ADD_FAILURE() << "no panel " << name;
        return -1;
    }
};

TEST_F(PauseMenuTest, TheButtonTheKeysAndLosingTheWindowOpenItAndTheBattleStandsUntilItCloses) {
    StartBattle();
    Click("RunningPanel/PauseButton");
    ASSERT_TRUE(MenuOpen());
    EXPECT_EQ(TextOf("PauseMenu/Box/Stage"), Stage(1).Name);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0);
    // Read with the menu already open. The 50 frames that follow still run, but at time scale 0
    // they must add nothing to the battle clock.
    const float clock = Battle().GetBattlePass();
    Frames(50);
    EXPECT_FLOAT_EQ(Battle().GetBattlePass(), clock) << "the battle stands";
    Click("PauseMenu/Box/Resume");
    EXPECT_FALSE(MenuOpen());
    Frames(50);
    // 50 frames of 0.02 seconds are one second; the tolerance allows about one frame more or less.
    EXPECT_NEAR(Battle().GetBattlePass(), clock + 1, 0.03f);

    // Each key opens a closed menu and closes an open one.
    for (Key key : {Key::Escape, Key::P, Key::Space}) {
        // No frame is stepped between the key and the check: the menu has to open and close within
        // the notification.
        world.NotifyKey(key);
        EXPECT_TRUE(MenuOpen()) << static_cast<int>(key);
        world.NotifyKey(key);
        EXPECT_FALSE(MenuOpen()) << static_cast<int>(key);
    }
    world.NotifyFocus(false);
    EXPECT_TRUE(MenuOpen()) << "the window lost the focus";
    world.NotifyFocus(true);
    EXPECT_TRUE(MenuOpen()) << "coming back, the player resumes";
    // Closed again so that the notification of the pause, and not the lost focus, is what opens
    // the menu next.
    Click("PauseMenu/Box/Resume");
    world.NotifyPause(true);
    EXPECT_TRUE(MenuOpen()) << "the window was minimised";
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0);

    // Outside a battle nothing opens it.
    Click("PauseMenu/Box/Quit");
    // The battle scene goes away over some frames, so the test waits for that before it tries the
    // key and the focus again.
    ASSERT_TRUE(world.RunUntil([] { return engine::SceneManager::FindScene("TinyField") == nullptr; }, 100));
    world.NotifyKey(Key::Escape);
    world.NotifyFocus(false);
    EXPECT_FALSE(MenuOpen());
}

TEST_F(PauseMenuTest, TheChosenSpeedRunsTheBattleAndComesBackAfterAStoryButNotOutsideTheBattle) {
    OpenStoryStage();
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0);
    world.NotifyKey(Key::Escape);  // the menu over the story
    Click("PauseMenu/Box/Speed/Fast");
    EXPECT_EQ(SpriteOf("PauseMenu/Box/Speed/Fast"), UiSprite("Btn_Green"));
    EXPECT_EQ(SpriteOf("PauseMenu/Box/Speed/Normal"), UiSprite("Btn_Grey"));
    Click("PauseMenu/Box/Resume");
    // The menu and the story each hold the battle, and closing one must not release the other's
    // hold. The chosen speed waits until both are closed.
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0) << "the story still holds the battle";

    Click("StoryPanel/Box/Close");
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 2) << "closing the story restores the chosen speed";
    const float clock = Battle().GetBattlePass();
    Frames(50);
    // One second of frames at time scale 2 gives two seconds of battle.
    EXPECT_NEAR(Battle().GetBattlePass(), clock + 2, 0.05f) << "two battle seconds a second";

    // A story that opens while the menu holds the battle does not let it go when it closes.
    world.NotifyKey(Key::P);
    // Stop and move on are called directly, in place of a story opening and closing, while the
    // menu opened by P still holds the battle. Moving on must leave the scale at 0; closing the
    // menu then brings back 2.
    Battle().BattleStop();
    Battle().BattleMoveOn();
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0);
    world.NotifyKey(Key::P);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 2);

    Battle().BattleSuccess();
    // The choice of double speed is not lost here, just not applied: the scale stays 1 through the
    // result and after leaving, and the next battle takes up 2 again.
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1) << "the result comes at normal speed";
    LeaveBattle();
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1);
    StartBattle();
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 2) << "the speed is kept for the next battle";
}

TEST_F(PauseMenuTest, RestartingPlaysTheStageAfreshAndQuittingLeavesItAllWithTheProgressUnchanged) {
    StartBattle();
    const int funds = BaseManager::One->GetResource();
    // Spends funds and starts a production, so that the checks after the restart have something to
    // find undone. The 100 frames put two seconds on the battle clock for the same reason.
    TroopListController::One->AllItems().front()->Produce->Click();
    Frames(100);
    world.NotifyKey(Key::Escape);
    Click("PauseMenu/Box/Restart");
    EXPECT_FALSE(MenuOpen());
    EXPECT_EQ(GameController::One->CurrentState, RunState::LoadNormalBattle);
    // Restarting first goes to the loading state, and the battle runs again some frames later. The
    // battle's objects are read after that wait.
    ASSERT_TRUE(world.RunUntil(
        [] { return GameController::One->CurrentState == RunState::NormalBattleStart; }, 1000));
    EXPECT_EQ(Battle().GetStageInfo(), &Stage(1));
    EXPECT_LT(Battle().GetBattlePass(), 0.1f);
    EXPECT_EQ(BaseManager::One->GetResource(), funds) << "a fresh start: the funds of the stage";
    // The card is fetched again, as the restart may have replaced the old one. A production left
    // in the sequence would go on into the new battle.
    EXPECT_TRUE(TimeSequenceController::One->Find(TroopListController::One->AllItems().front()) == nullptr);
    EXPECT_EQ(engine::SceneManager::FindScene("TinyField"), engine::SceneManager::ActiveScene());
    EXPECT_EQ(PlayerData::One->GetCurrentStageIndex(), 0);

    // The endless mode restarts as the endless mode.
    LeaveBattle();
    StartBattle(RunState::LoadEndlessBattle);
    world.NotifyKey(Key::Escape);
    Click("PauseMenu/Box/Restart");
    // Restarting has to return to the loading state of the mode being played; a fixed
    // LoadNormalBattle would pass the first half of the test and fail here.
    EXPECT_EQ(GameController::One->CurrentState, RunState::LoadEndlessBattle);
    ASSERT_TRUE(world.RunUntil(
        [] { return GameController::One->CurrentState == RunState::EndlessBattleStart; }, 1000));
    EXPECT_EQ(Battle().GetStageInfo(), &Stage(battle_test::kEndlessStage));

    // Quitting before the opening story of stage 2 shows: no story over the stage selection.
    LeaveBattle();
    PlayerData::One->SetCurrentStageIndex(1);
    // Stage 2 is the one with an opening story, and the menu is opened straight after the start,
    // before that story shows.
    StartBattle();
    world.NotifyKey(Key::Escape);
    Click("PauseMenu/Box/Quit");
    ASSERT_TRUE(world.RunUntil([] { return engine::SceneManager::FindScene("TinyField") == nullptr; }, 100));
    EXPECT_EQ(GameController::One->CurrentState, RunState::BattleStage);
    EXPECT_TRUE(Shown("StageSelectPanel"));
    EXPECT_EQ(PlayerData::One->GetCurrentStageIndex(), 1) << "no progress from a battle left";
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1);
    // Four seconds of frames, time enough for a story still waiting from the battle that was left
    // to show itself.
    Frames(200);
    EXPECT_FALSE(Shown("StoryPanel"));
    // The controller may be gone along with the battle, so the pointer is tested before IsOpen is
    // called.
    EXPECT_FALSE(StoryController::One && StoryController::One->IsOpen());
}

TEST_F(PauseMenuTest, TheSwitchesShowTheirStateAndAreKeptInTheSettings) {
    StartBattle();
    world.NotifyKey(Key::Escape);
    // The label reads 开 for on and 关 for off.
    EXPECT_EQ(TextOf("PauseMenu/Box/Music/Switch/Label"), "开");
    Click("PauseMenu/Box/Music/Switch");
    Click("PauseMenu/Box/Sound/Switch");
    EXPECT_EQ(TextOf("PauseMenu/Box/Music/Switch/Label"), "关");
    EXPECT_EQ(TextOf("PauseMenu/Box/Sound/Switch/Label"), "关");
    EXPECT_EQ(SpriteOf("PauseMenu/Box/Sound/Switch"), UiSprite("Btn_Grey"));
    EXPECT_FALSE(AudioController::One->IsMusicOn());
    EXPECT_FALSE(AudioController::One->IsSoundOn());
    // The default passed is the opposite of the expected value, so a setting that was not written
    // fails the check. Line by line the same holds below: default 1 when 0 is expected, default 0
    // when 1 is.
    EXPECT_EQ(settings->GetInt(AudioController::KeyMusicOn, 1), 0);
    EXPECT_EQ(settings->GetInt(AudioController::KeySoundOn, 1), 0);
    Click("PauseMenu/Box/Sound/Switch");
    EXPECT_EQ(TextOf("PauseMenu/Box/Sound/Switch/Label"), "开");
    EXPECT_EQ(settings->GetInt(AudioController::KeySoundOn, 0), 1);
}

TEST_F(PauseMenuTest, AnOpenDialogKeepsTapsDragsAndTheWheelFromTheBattleUnderIt) {
    OpenStoryStage();
    TroopItem* card = TroopListController::One->AllItems().front();
    const engine::Vector2 cardCentre =
        card->Owner().GetComponent<engine::LayoutRect>()->ScreenRect().Center();
    const int funds = BaseManager::One->GetResource();
    const engine::Vector3 camera = engine::Camera::Main()->Owner().GetTransform().Position();
    // The story is open now. The tap would train the card, and the wheel and the stroke would move
    // the battle camera, if the dialog let them through.
    engine::Gestures::Tap(cardCentre);
    engine::Gestures::Wheel({540, 1200}, 80);
    engine::Gestures::TouchDown(1, {540, 1200});
    engine::Gestures::TouchMove(1, {300, 900});
    engine::Gestures::TouchUp(1, {300, 900});
    EXPECT_EQ(BaseManager::One->GetResource(), funds) << "the card behind the story did not train";
    EXPECT_FALSE(card->IsProducing());
    EXPECT_EQ(engine::Camera::Main()->Owner().GetTransform().Position(), camera);

    // A tip of that moment is drawn under the dialog, never over its button.
    UIController::One->ShowGameTips("资金不足");
    EXPECT_LT(PanelIndex("TipsLayer"), PanelIndex("StoryPanel"));
    EXPECT_LT(PanelIndex("TipsLayer"), PanelIndex("PauseMenu"));
    EXPECT_LT(PanelIndex("TipsLayer"), PanelIndex("GameResultPanel"));
    // Blocking must not swallow the taps meant for the dialog itself, so its button is pressed
    // through the same gesture path.
    engine::Gestures::Tap(CentreOf("StoryPanel/Box/Close"));
    EXPECT_FALSE(Shown("StoryPanel")) << "the dialog's own button takes the tap";

    world.NotifyKey(Key::Escape);  // the pause menu blocks as well
    engine::Gestures::Tap(cardCentre);
    EXPECT_FALSE(card->IsProducing());
    engine::Gestures::Tap(CentreOf("PauseMenu/Box/Resume"));
    EXPECT_FALSE(MenuOpen());
    // The same point that did nothing twice now trains the card, which shows that the earlier taps
    // were aimed right and that the dialogs were what stopped them.
    engine::Gestures::Tap(cardCentre);
    EXPECT_TRUE(card->IsProducing()) << "with the dialogs closed the card trains";
}

}  // namespace
}  // namespace battle_ui_test
