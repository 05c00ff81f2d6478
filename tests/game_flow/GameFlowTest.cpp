// The run-state machine from start-up to the home screen, its state rules, the stored player
// progress and the usage statistics, on the shipped tables and a scratch data directory.

#include "app/GameApp.h"
#include "engine_interfaces/AudioSource.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Time.h"
#include "engine_interfaces/UI.h"
#include "game_flow/GameController.h"
#include "game_flow/PlayerData.h"
#include "platform/TempDirectory.h"
#include "shell/AudioController.h"
#include "shell/GameTips.h"
#include "shell/UIController.h"
#include "tables/InfoManager.h"
#include "tables/NetLoader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// The controller pointer is tested first, so a call made while there is none gives false.
// LoadBattle stays inactive until the load is done, so its being active tells that the tables have
// been gone through.
bool HomeShown() {
    return UIController::One && UIController::One->HomePanel->ActiveSelf() &&
           UIController::One->LoadBattle->ActiveSelf();
}

// Home is tested for null before the clips are compared, so an unset clip on both sides does not
// count as music playing.
bool HomeMusicPlays() {
    const AudioController& audio = *AudioController::One;
    return audio.Music && audio.Music->IsPlaying() && audio.Home && audio.Music->Clip() == audio.Home;
}

/// The texts of the floating tips on screen, oldest first.
std::vector<std::string> ShownTips() {
    std::vector<std::string> texts;
    // TipsObj stands among the same parent's children as the tips made during the run, so it is
    // skipped by address and the inactive children by their flag.
    for (const auto& child : UIController::One->TipsObj->Owner().Parent()->Children()) {
        if (child->ActiveSelf() && child.get() != &UIController::One->TipsObj->Owner()) {
            texts.push_back(child->GetComponent<GameTips>()->Content->GetText());
        }
    }
    return texts;
}

// Every GameApp a test builds from Options() shares that test's data directory, so a second app in
// one test finds what the first one stored. GoogleTest makes a new fixture for each test, so
// nothing passes from one test to another.
class GameFlowTest : public ::testing::Test {
protected:
    GameOptions Options() const {
        GameOptions options;
        options.dataDirectory = data.Path();
        options.seed = 7;
        return options;
    }
    // As a fixture member it outlives the GameApp locals of the test body, which may still write
    // here while they are destroyed.
    testing_support::TempDirectory data;
};

}  // namespace

TEST_F(GameFlowTest, StartUpShowsTheLogoThenLoadsTablesThenOpensHome) {
    // Capturing starts before the app exists, so that lines logged while the scene is built are
    // caught too.
    engine::LogCapture log;
    GameApp game(Options());
    ASSERT_TRUE(game.BuildMainScene());
    EXPECT_EQ(GameController::One->CurrentState, RunState::Logo);
    EXPECT_FALSE(UIController::One->LoadBattle->ActiveSelf()) << "the entry button waits for the load";

    // The logo stays 3 s of game time.
    game.RunHeadlessUntil([] { return GameController::One->CurrentState == RunState::GameLoading; }, 30);
    EXPECT_NEAR(engine::Time::ScaledTime(), 3.0, 0.05);

    // The bound on real time below is the sum of two waits: 3 s of logo and the loading screen's 3
    // s minimum.
    ASSERT_TRUE(game.RunHeadlessUntil(HomeShown, 60));
    // Tables take a frame each; the loading screen still holds its 3 s minimum.
    EXPECT_GE(engine::Time::RealTime(), 6.0);
    EXPECT_EQ(GameController::One->CurrentState, RunState::GameLoading) << "Home comes only through BackHome";
    EXPECT_EQ(NetLoader::One->Process, 24);
    EXPECT_GE(InfoManager::One->NormalStageList.size(), 10u);
    EXPECT_TRUE(log.Contains("GameStage:Logo->Logo"));
    EXPECT_TRUE(log.Contains("GameStage:Logo->GameLoading"));
    // Polled every 0.2 s until the quotient reaches 1 (24 steps of 23 when reading resources).
    EXPECT_GT(log.CountStartingWith("loading .. "), 1);
    // The last quotient is 24 / 23, about 1.043, so the polling has to end on "1 or more" and not
    // on exactly 1. The expected text goes through FormatFloat to avoid spelling out its digits
    // here.
    EXPECT_TRUE(log.Contains("loading .. " + engine::FormatFloat(24.0f / 23.0f)));
    // Nothing the main scene names is missing: a lost sprite or clip is only an error line.
    for (const auto& line : log.Lines()) {
        EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    }
}

// Walks the state machine in one app: first the calls that must change nothing, then a full
// endless battle and a full normal one.
TEST_F(GameFlowTest, StateChangesFollowTheirRules) {
    GameApp game(Options());
    ASSERT_TRUE(game.BuildMainScene());
    ASSERT_TRUE(game.RunHeadlessUntil(HomeShown, 60));
    GameController& flow = *GameController::One;

    // Started only now, so that the lines of start-up do not spoil the check for an empty log.
    engine::LogCapture log;
    flow.StartBattle();
    flow.BattleResult();
    EXPECT_EQ(flow.CurrentState, RunState::GameLoading);
    EXPECT_TRUE(log.Lines().empty()) << "StartBattle and BattleResult outside their states say nothing";

    // The first call goes from GameLoading to Home. The second finds Home already set and is still
    // carried out and logged, as the Home->Home line shows.
    flow.BackHome();
    flow.BackHome();
    EXPECT_TRUE(log.Contains("GameStage:Home->Home"));
    flow.BattleResult();
    EXPECT_EQ(flow.CurrentState, RunState::Home);

    int beats = 0;
    // The second hook is the battle's beat: it gets the fixed step of 0.02 s, not the length of
    // the frame, and is counted to tell which states drive a battle.
    flow.SetBattleHooks([](const StageInfo&) {}, [&](float dt) {
        EXPECT_FLOAT_EQ(dt, 0.02f);
        ++beats;
    });
    struct Step {
        void (GameController::*action)();
        RunState expected;
        bool drives;
    };
    // The order of the rows matters, as each action starts from the state the row before it left.
    // StartBattle and BattleResult appear twice and lead to the endless or the normal state
    // depending on which Load call came before.
    const Step steps[] = {
        {&GameController::LoadEndlessBattle, RunState::LoadEndlessBattle, false},
        {&GameController::StartBattle, RunState::EndlessBattleStart, true},
        {&GameController::BattleResult, RunState::EndlessBattleResult, false},
        {&GameController::LoadNormalBattle, RunState::LoadNormalBattle, false},
        {&GameController::StartBattle, RunState::NormalBattleStart, true},
        {&GameController::BattleResult, RunState::NormalBattleResult, false},
    };
    for (const Step& step : steps) {
        (flow.*step.action)();
        EXPECT_EQ(flow.CurrentState, step.expected);
        // Reset for each row, so that the beats of a battle state are not counted against the
        // result state after it.
        beats = 0;
        // 0.1 s of frame time over steps of 0.02 s gives the 5 beats expected in the two
        // battle-start states; the other four must give 0.
        game.World().StepFrame(0.1);  // five fixed steps
        EXPECT_EQ(beats, step.drives ? 5 : 0) << RunStateName(step.expected);
    }
}

// Three apps run one after another on the same directory. The inner blocks destroy each app before
// the next is built, so what a later one knows can only have come from the stored files.
TEST_F(GameFlowTest, ProgressAndUserIdSurviveRestarts) {
    std::string firstUser;
    {
        GameApp game(Options());
        ASSERT_TRUE(game.BuildMainScene());
        EXPECT_EQ(PlayerData::One->GetCurrentStageIndex(), 0) << "a fresh install starts at stage 0";
        game.World().StepFrame(0.02);  // the statistics client starts with the scene
        firstUser = PlayerData::One->GetUserID();
        EXPECT_EQ(firstUser.size(), 32u);
        EXPECT_EQ(firstUser.find_first_not_of("0123456789abcdef"), std::string::npos);
        // Sets the index alone and records no victory, so the next app has to derive the cleared
        // count: index 4 means stages 0 to 3 are won, which makes 4.
        PlayerData::One->SetCurrentStageIndex(4);
    }
    {
        GameApp game(Options());
        ASSERT_TRUE(game.BuildMainScene());
        EXPECT_EQ(PlayerData::One->GetCurrentStageIndex(), 4);
        EXPECT_EQ(PlayerData::One->GetClearedStageCount(), 4)
            << "a store without the count has won the stages before";
        // Winning stage 4 moves the index to 5 and the cleared count from 4 to 5, and the 150
        // becomes the coins; the third app checks all three.
        PlayerData::One->RecordVictory(4, 12, 150);
        PlayerData::One->SetHintDone(3);
    }
    GameApp game(Options());
    ASSERT_TRUE(game.BuildMainScene());
    EXPECT_EQ(PlayerData::One->GetCurrentStageIndex(), 5);
    EXPECT_EQ(PlayerData::One->GetClearedStageCount(), 5);
    EXPECT_EQ(PlayerData::One->GetCoins(), 150);
    EXPECT_TRUE(PlayerData::One->IsHintDone(3));
    // Hint 2 was never set, so hints are kept one by one: finishing hint 3 does not mark the lower
    // ones.
    EXPECT_FALSE(PlayerData::One->IsHintDone(2));
    EXPECT_EQ(PlayerData::One->GetUserID(), firstUser);

    // The third app is still alive here, so the stop event looked for below comes from the earlier
    // apps being destroyed.
    const std::string statistics = testing_support::ReadFile(data.Path() / "statistics.jsonl");
    EXPECT_NE(statistics.find(R"({"event":"start","appId":"armorfront2026v1","channel":"android","version":"v1.0"})"),
              std::string::npos);
    // The raw string ends just before the id, and the ordinary string after it closes the JSON
    // quote and brace.
    EXPECT_NE(statistics.find(R"({"event":"setUser","user":")" + firstUser + "\"}"), std::string::npos);
    EXPECT_NE(statistics.find(R"({"event":"stop"})"), std::string::npos) << "quitting tells the client";
}

TEST_F(GameFlowTest, PausingAndResumingTellTheStatisticsClient) {
    GameApp game(Options());
    ASSERT_TRUE(game.BuildMainScene());
    game.World().StepFrame(0.02);  // the statistics client starts with the scene
    engine::LogCapture log;
    // Reads the file afresh on each call, so an event has to be on disk by the time NotifyPause
    // returns.
    const auto statistics = [&] { return testing_support::ReadFile(data.Path() / "statistics.jsonl"); };
    // Whole contents are compared with this baseline, so the checks also fail on an extra event or
    // a changed order.
    const std::string started = statistics();

    game.World().NotifyPause(true);
    EXPECT_EQ(statistics(), started + "{\"event\":\"stop\"}\n");
    game.World().NotifyPause(false);
    EXPECT_EQ(statistics(), started + "{\"event\":\"stop\"}\n{\"event\":\"resume\"}\n");
    EXPECT_EQ(log.CountStartingWith("OnApplicationPause"), 2);
}

TEST_F(GameFlowTest, ANormalStageTellsTheStatisticsItsIndexAndTheEndlessMapNothing) {
    GameApp game(Options());
    ASSERT_TRUE(game.BuildMainScene());
    ASSERT_TRUE(game.RunHeadlessUntil(HomeShown, 60));
    int loads = 0;
    // The hook counts finished stage loads, and the waits below use the count to tell the first
    // load from the second. No beat hook is needed, hence nullptr.
    GameController::One->SetBattleHooks([&](const StageInfo&) { ++loads; }, nullptr);
    // Keeps only the setLevel lines, in file order, so the start and user events do not matter to
    // the comparison.
    const auto levels = [&] {
        std::vector<std::string> found;
        std::istringstream lines(testing_support::ReadFile(data.Path() / "statistics.jsonl"));
        for (std::string line; std::getline(lines, line);) {
            if (line.find("\"setLevel\"") != std::string::npos) {
                found.push_back(line);
            }
        }
        return found;
    };

    PlayerData::One->SetCurrentStageIndex(2);
    GameController::One->LoadNormalBattle();
    ASSERT_TRUE(game.RunHeadlessUntil([&] { return loads == 1; }, 10));
    // The event carries the zero-based index as it was stored: 2, not 3.
    EXPECT_EQ(levels(), std::vector<std::string>{R"({"event":"setLevel","level":2})"});
    GameController::One->LoadEndlessBattle();
    ASSERT_TRUE(game.RunHeadlessUntil([&] { return loads == 2; }, 10));
    // The count is still 1 after the endless load, so that load added no event.
    EXPECT_EQ(levels().size(), 1u);
}

TEST_F(GameFlowTest, AStoredStageIndexOutsideTheListFallsBackToTheFirstStage) {
    GameApp game(Options());
    ASSERT_TRUE(game.BuildMainScene());
    ASSERT_TRUE(game.RunHeadlessUntil(HomeShown, 60));
    PlayerData::One->SetCurrentStageIndex(9999);
    const StageInfo* loaded = nullptr;
    // Keeps the address of the stage handed over. The comparison below is by pointer, so the
    // fallback must pass the list's own first entry and not a copy.
    GameController::One->SetBattleHooks([&](const StageInfo& stage) { loaded = &stage; }, nullptr);
    engine::LogCapture log;
    GameController::One->LoadNormalBattle();
    game.RunHeadlessUntil([&] { return loaded != nullptr; }, 10);
    // The wait above is not asserted; a load that never came shows up here, before the pointer is
    // used.
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded, InfoManager::One->NormalStageList[0]);
    EXPECT_EQ(log.CountStartingWith("stored stage index 9999"), 1);
}

TEST_F(GameFlowTest, ProgressThatCannotBeSavedIsToldOnceWithATipAtHome) {
    GameOptions options = Options();
    // The parent of the data directory is a regular file, so the directory cannot be created,
    // whatever the rights of the user running the test.
    options.dataDirectory = data.Write("not-a-directory", "") / "armorfront";
    GameApp game(options);
    EXPECT_FALSE(game.DataDirectoryFailure().empty());
    ASSERT_TRUE(game.BuildMainScene());
    ASSERT_TRUE(game.RunHeadlessUntil(HomeShown, 60));
    EXPECT_EQ(ShownTips(), std::vector<std::string>{PlayerData::ProgressNotSaved});

    // Lets the first tip leave the screen, or the check for no tips after the next failed save
    // would see the old one.
    game.RunHeadlessUntil([] { return ShownTips().empty(); }, 10);
    PlayerData::One->SetCurrentStageIndex(1);  // a victory that cannot be stored
    EXPECT_EQ(PlayerData::One->GetCurrentStageIndex(), 1) << "the run goes on with it";
    EXPECT_TRUE(ShownTips().empty()) << "told once a run";
}

// Every table failed to arrive: neither battle button can start a battle, and each says why,
// back on the stage selection with the home music.
TEST_F(GameFlowTest, BattleButtonsWithoutStagesRefuseWithATipAndBringBackTheHomeMusic) {
    // An empty directory as the table source: every table is missing, yet the home screen must
    // still open.
    testing_support::TempDirectory noTables;
    GameOptions options = Options();
    options.tableSource = noTables.Path();
    GameApp game(options);
    ASSERT_TRUE(game.BuildMainScene());
    ASSERT_TRUE(game.RunHeadlessUntil(HomeShown, 60));
    // Each button is a pointer to member, looked up on the live UIController at the click. The
    // message is the logged reason, the tip what the player reads.
    const struct {
        engine::Button* UIController::*button;
        BattleRefusalReason reason;
        std::string message;
        std::string tip;
    } cases[] = {
        {&UIController::StageSelect, BattleRefusalReason::NoNormalStage, "no normal stage is loaded",
         "关卡数据未加载，无法开始战斗"},
        {&UIController::EndlessMode, BattleRefusalReason::NoEndlessStage, "endless stage 13 has no wave 1",
         "无尽模式数据未加载，无法开始"},
    };
    for (const auto& refused : cases) {
        SCOPED_TRACE(refused.message);
        GameController& flow = *GameController::One;
        // Both rounds start from the stage selection, the state a refusal must also return to.
        flow.BattleStageSelect();
        // Waits out the tip of the round before, since the last check expects exactly one tip on
        // screen.
        game.RunHeadlessUntil([] { return ShownTips().empty(); }, 10);
        // A new capture for each round, so the count of one refusal line covers this click alone.
        engine::LogCapture log;
        ASSERT_TRUE((UIController::One->*refused.button)->Click());
        ASSERT_TRUE(game.RunHeadlessUntil([&] { return bool(flow.LastBattleRefusal()); }, 10));
        // One more frame runs after the refusal is recorded, before the state, the panel, the
        // music and the tip are checked.
        game.World().StepFrame(0.02);
        EXPECT_EQ(flow.LastBattleRefusal().reason, refused.reason);
        EXPECT_EQ(flow.LastBattleRefusal().message, refused.message);
        EXPECT_EQ(log.CountStartingWith("battle refused: "), 1);
        EXPECT_TRUE(log.Contains("battle refused: " + refused.message));
        EXPECT_EQ(flow.CurrentState, RunState::BattleStage);
        EXPECT_TRUE(UIController::One->StageSelectPanel->ActiveSelf());
        EXPECT_TRUE(HomeMusicPlays()) << "loading stopped the music; the stage selection has it again";
        EXPECT_EQ(ShownTips(), std::vector<std::string>{refused.tip});
    }
}
