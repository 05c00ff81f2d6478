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
#include <filesystem>
#include <functional>

namespace {

using Event = ReplayFile::Input::Event;

struct RecordedBattle {
    ReplayFile replay;
    SimulationReport report;
};

// Plays the first stage on the headless clock for `frames` frames with a recorder running,
// closing the briefing when it opens; `act(frame, game, reporter)` comes before each frame.
void Record(const GameOptions& options, int frames,
            const std::function<void(int, GameApp&, BattleReporter&)>& act, RecordedBattle& recorded) {
    GameApp game(options);
    HeadlessBattle battle(game, "test");
    ASSERT_TRUE(battle.ReachHome());
    BattleRecorder recorder(game);
    ASSERT_TRUE(HeadlessBattle::Request(0, false));
    BattleReporter reporter;
    for (int frame = 0; frame < frames; ++frame) {
        if (StoryController::One && StoryController::One->IsOpen()) {
            TouchHand::TapButton(StoryController::One->Close);
        }
        act(frame, game, reporter);
        reporter.NoteTrainedUnits();
        game.StepFrame(1.0 / 60);
    }
    reporter.NoteTrainedUnits();
    recorded.report = reporter.Report(false, options.seed.value());
    ASSERT_TRUE(recorder.Finish(recorded.report));
    recorded.replay = *recorder.LastReplay();
}

// The replay, in a data directory of its own, agrees with the recording at every hash and ends
// in the same report.
void ExpectReplayAgrees(const RecordedBattle& recorded, GameOptions options, const std::filesystem::path& data) {
    options.dataDirectory = data;
    ReplayVerdict verdict;
    ASSERT_TRUE(BattleReplay(recorded.replay, options).Run(verdict));
    EXPECT_TRUE(verdict.Agrees()) << "parted at step " << verdict.partedAt;
    EXPECT_EQ(verdict.report.ToJson(), recorded.report.ToJson());
}

TEST(BattleRecorderTest, TheWindowsKeysFocusAndHidingAreReplayedWhereTheyCame) {
    const testing_support::TempDirectory data;
    GameOptions options;
    options.dataDirectory = data.Path() / "recorded";
    options.seed = 4;
    RecordedBattle recorded;
    // Each event opens or closes the pause menu, which holds the battle while it shows.
    const auto act = [](int frame, GameApp& game, BattleReporter&) {
        engine::World& world = game.World();
        const std::pair<int, std::function<void()>> events[] = {
            {300, [&] { world.NotifyKey(engine::Key::P); }},
            {360, [&] { world.NotifyKey(engine::Key::Escape); }},
            {420, [&] { world.NotifyFocus(false); }},
            {480, [&] { world.NotifyKey(engine::Key::Space); }},
            {540, [&] { world.NotifyPause(true); }},
            {600, [&] { world.NotifyPause(false); }},
            {601, [&] { world.NotifyKey(engine::Key::Escape); }},
        };
        for (const auto& [at, send] : events) {
            if (at == frame) {
                send();
            }
        }
        if (frame == 301) {
            ASSERT_TRUE(PauseMenu::One->IsOpen()) << "the battle runs by then";
        }
    };
    Record(options, 900, act, recorded);
    ASSERT_FALSE(HasFatalFailure());
    const auto windowEvents =
        std::count_if(recorded.replay.inputs.begin(), recorded.replay.inputs.end(),
                      [](const ReplayFile::Input& input) { return input.event != Event::Touch; });
    EXPECT_EQ(windowEvents, 7);
    ExpectReplayAgrees(recorded, options, data.Path() / "replayed");

    // Without them the battle runs through the pauses: they are fed in, not skipped.
    ReplayFile touchesOnly = recorded.replay;
    std::erase_if(touchesOnly.inputs,
                  [](const ReplayFile::Input& input) { return input.event != Event::Touch; });
    options.dataDirectory = data.Path() / "touches";
    ReplayVerdict verdict;
    ASSERT_TRUE(BattleReplay(touchesOnly, options).Run(verdict));
    EXPECT_GT(verdict.partedAt, 0);
}

TEST(BattleRecorderTest, ABattleRestartedFromThePauseMenuIsRecordedFromItsRestart) {
    const testing_support::TempDirectory data;
    GameOptions options;
    options.dataDirectory = data.Path() / "recorded";
    options.seed = 9;
    RecordedBattle recorded;
    const auto act = [](int frame, GameApp& game, BattleReporter& reporter) {
        if (frame == 400) {
            game.World().NotifyKey(engine::Key::P);
        }
        if (frame == 420) {
            ASSERT_TRUE(TouchHand::TapButton(PauseMenu::One->RestartButton));
            reporter = {};  // the restarted battle is a new one
        }
    };
    Record(options, 1200, act, recorded);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(recorded.replay.FrameCount(), 1200 - 420) << "the frames from the tap on";
    ExpectReplayAgrees(recorded, options, data.Path() / "replayed");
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
