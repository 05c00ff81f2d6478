// Recording a battle as the window plays it: the window's keys, focus and hiding reach the game
// between frames, next to the touches, and a replay feeds them in again where they came.

#include "app/BattleRecorder.h"
#include "app/BattleReplay.h"
#include "app/HeadlessBattle.h"
#include "app/TouchHand.h"
#include "engine_interfaces/Application.h"
#include "game_flow/GameController.h"
#include "game_flow/PlayerData.h"
#include "platform/TempDirectory.h"
#include "shell/PauseMenu.h"
#include "shell/StoryController.h"
#include "tables/InfoManager.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Event = ReplayFile::Input::Event;

TEST(BattleRecorderTest, TheWindowsKeysFocusAndHidingAreReplayedWhereTheyCame) {
    const testing_support::TempDirectory data;
    GameOptions options;
    options.dataDirectory = data.Path() / "recorded";
    options.seed = 4;
    ReplayFile recorded;
    SimulationReport report;
    {
        GameApp game(options);
        HeadlessBattle battle(game, "test");
        ASSERT_TRUE(battle.ReachHome());
        BattleRecorder recorder(game);
        ASSERT_TRUE(HeadlessBattle::Request(0, false));
        engine::World& world = game.World();
        // Each event opens or closes the pause menu, which holds the battle while it shows.
        const std::pair<int, std::function<void()>> events[] = {
            {300, [&] { world.NotifyKey(engine::Key::P); }},
            {360, [&] { world.NotifyKey(engine::Key::Escape); }},
            {420, [&] { world.NotifyFocus(false); }},
            {480, [&] { world.NotifyKey(engine::Key::Space); }},
            {540, [&] { world.NotifyPause(true); }},
            {600, [&] { world.NotifyPause(false); }},
            {601, [&] { world.NotifyKey(engine::Key::Escape); }},
        };
        BattleReporter reporter;
        for (int frame = 0; frame < 900; ++frame) {
            for (const auto& [at, send] : events) {
                if (at == frame) {
                    send();
                }
            }
            if (StoryController::One && StoryController::One->IsOpen()) {
                TouchHand::TapButton(StoryController::One->Close);
            }
            reporter.NoteTrainedUnits();
            game.StepFrame(1.0 / 60);
            if (frame == 300) {
                ASSERT_TRUE(PauseMenu::One->IsOpen()) << "the battle runs by then";
            }
        }
        reporter.NoteTrainedUnits();
        report = reporter.Report(false, 4);
        ASSERT_TRUE(recorder.Finish(report));
        recorded = *recorder.LastReplay();
    }
    const auto windowEvents =
        std::count_if(recorded.inputs.begin(), recorded.inputs.end(),
                      [](const ReplayFile::Input& input) { return input.event != Event::Touch; });
    EXPECT_EQ(windowEvents, 7);

    options.dataDirectory = data.Path() / "replayed";
    ReplayVerdict verdict;
    ASSERT_TRUE(BattleReplay(recorded, options).Run(verdict));
    EXPECT_TRUE(verdict.Agrees()) << "parted at step " << verdict.partedAt;
    EXPECT_EQ(verdict.report.ToJson(), report.ToJson());

    // Without them the battle runs through the pauses: they are fed in, not skipped.
    ReplayFile touchesOnly = recorded;
    std::erase_if(touchesOnly.inputs,
                  [](const ReplayFile::Input& input) { return input.event != Event::Touch; });
    options.dataDirectory = data.Path() / "touches";
    ASSERT_TRUE(BattleReplay(touchesOnly, options).Run(verdict));
    EXPECT_GT(verdict.partedAt, 0);
}

TEST(BattleRecorderTest, ABattleRestartedFromThePauseMenuIsRecordedFromItsRestart) {
    const testing_support::TempDirectory data;
    GameOptions options;
    options.dataDirectory = data.Path() / "recorded";
    options.seed = 9;
    ReplayFile recorded;
    SimulationReport report;
    {
        GameApp game(options);
        HeadlessBattle battle(game, "test");
        ASSERT_TRUE(battle.ReachHome());
        BattleRecorder recorder(game);
        ASSERT_TRUE(HeadlessBattle::Request(0, false));
        BattleReporter reporter;
        for (int frame = 0; frame < 1200; ++frame) {
            if (frame == 400) {
                game.World().NotifyKey(engine::Key::P);
            }
            if (StoryController::One && StoryController::One->IsOpen()) {
                TouchHand::TapButton(StoryController::One->Close);
            }
            if (frame == 420) {
                ASSERT_TRUE(TouchHand::TapButton(PauseMenu::One->RestartButton));
                reporter = {};  // the restarted battle is a new one
            }
            reporter.NoteTrainedUnits();
            game.StepFrame(1.0 / 60);
        }
        reporter.NoteTrainedUnits();
        report = reporter.Report(false, 9);
        ASSERT_TRUE(recorder.Finish(report));
        recorded = *recorder.LastReplay();
    }
    EXPECT_EQ(recorded.FrameCount(), 1200 - 420) << "the frames from the tap on";

    options.dataDirectory = data.Path() / "replayed";
    ReplayVerdict verdict;
    ASSERT_TRUE(BattleReplay(recorded, options).Run(verdict));
    EXPECT_TRUE(verdict.Agrees()) << "parted at step " << verdict.partedAt;
    EXPECT_EQ(verdict.report.ToJson(), report.ToJson());
}

TEST(BattleRecorderTest, AClearedStageChosenAgainIsRecordedAsTheStagePlayed) {
    const testing_support::TempDirectory data;
    GameOptions options;
    options.dataDirectory = data.Path();
    options.seed = 2;
    GameApp game(options);
    HeadlessBattle battle(game, "test");
    ASSERT_TRUE(battle.ReachHome());
    BattleRecorder recorder(game);
    const int stages = static_cast<int>(InfoManager::One->NormalStageList.size());
    PlayerData::One->RecordVictory(0, stages, 0);  // the first stage won: the second is next
    ASSERT_TRUE(PlayerData::One->ChooseStage(0));
    GameController::One->LoadNormalBattle();
    for (int frame = 0; frame < 300; ++frame) {
        game.StepFrame(1.0 / 60);
    }
    ASSERT_TRUE(recorder.Finish(BattleReporter().Report(false, 2)));
    EXPECT_EQ(recorder.LastReplay()->stageIndex, 0);
}

}  // namespace
