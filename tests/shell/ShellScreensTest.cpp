// The shell screens: the result panel and its time text, the phone/tablet rule and the sizing
// of full-screen pictures, the loading bar, floating tips, and the story box that pauses the
// battle (also one without a close button, which must still end).

#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "battle_ui/ScreensFixture.h"
#include "engine_interfaces/Application.h"
#include "engine_interfaces/Particles.h"
#include "engine_interfaces/Services.h"
#include "engine_interfaces/Time.h"
#include "game_flow/GameController.h"
#include "game_flow/PlayerData.h"
#include "platform/TempDirectory.h"
#include "platform/core/World.h"
#include "platform/settings/JsonSettings.h"
#include "shell/CanvasScalerUtil.h"
#include "shell/GameResultPanel.h"
#include "shell/ParticlePlay.h"
#include "shell/ReplayKeeper.h"
#include "shell/ShowFPS.h"
#include "shell/StoryController.h"
#include "shell/UIController.h"
#include "tables/InfoManager.h"
#include "units/TroopEntity.h"

#include <gtest/gtest.h>

namespace battle_ui_test {
namespace {

using engine::Vector2;

// The hour field widens instead of wrapping at 100, and a negative time is shown as zero. For
// example, 3725 s is 1 x 3600 + 2 x 60 + 5, shown as 01:02:05.
TEST(FormatTimeTest, HoursMinutesAndSecondsGetTwoDigitsAtLeast) {
    const struct {
        int seconds;
        const char* shown;
    } cases[] = {{0, "00:00:00"},     {59, "00:00:59"},     {3725, "01:02:05"}, {36000, "10:00:00"},
                 {360000, "100:00:00"}, {-5, "00:00:00"}};
    for (const auto& time : cases) {
        EXPECT_EQ(GameResultPanel::_formatTime(time.seconds), time.shown) << time.seconds;
    }
}

// The proportion is width over height, and the limit itself still counts as a phone: 690 / 1000 is
// exactly 0.69 and gives false, 691 / 1000 gives true. A height of 0 has no proportion and must
// come out as a phone.
TEST(LayoutRuleTest, ScreensWiderThanPointSixNineOfTheirHeightAreTablets) {
    const struct {
        int width, height;
        bool pad;
    } cases[] = {{1536, 2048, true}, {1080, 1920, false}, {690, 1000, false}, {691, 1000, true}, {800, 0, false}};
    for (const auto& screen : cases) {
        EXPECT_EQ(CanvasScalerUtil::IsPadScreen(screen.width, screen.height), screen.pad)
            << screen.width << " x " << screen.height;
    }
}

// The picture keeps its design proportion and grows until neither side is shorter than the canvas,
// so the other side may stick out. On a 1242 x 3000 canvas the phone picture (1242 x 2688) is
// scaled by 3000 / 2688 to about 1386 x 3000. On 1242 x 1656 the tablet picture (1535 x 2048) is
// scaled by 1242 / 1535 to about 1242 x 1657.
TEST(LayoutRuleTest, AFullScreenPictureCoversTheCanvasByItsDesignProportion) {
    const struct {
        Vector2 canvas, design, size;
    } cases[] = {
        {{1242, 3000}, CanvasScalerUtil::kPhoneDesign, {1242 * 3000 / 2688.0f, 3000}},  // taller: the height
        {{1242, 2208}, CanvasScalerUtil::kPhoneDesign, {1242, 2688}},                    // shorter: the width
        {{1242, 2688}, CanvasScalerUtil::kPhoneDesign, {1242, 2688}},
        {{1242, 1656}, CanvasScalerUtil::kPadDesign, {1242, 2048 * 1242 / 1535.0f}},
        {{1536, 2100}, CanvasScalerUtil::kPadDesign, {1535 * 2100 / 2048.0f, 2100}},
    };
    for (const auto& sizing : cases) {
        const Vector2 size = CanvasScalerUtil::FullImageSize(sizing.canvas, sizing.design);
        EXPECT_NEAR(size.x, sizing.size.x, 0.01f) << sizing.canvas.x << " x " << sizing.canvas.y;
        EXPECT_NEAR(size.y, sizing.size.y, 0.01f) << sizing.canvas.x << " x " << sizing.canvas.y;
    }
}

// Runs the shell's panels in the fixture's world. Tests edit the table rows first and then open a
// panel on the same rows, so the order of edit and open matters.
class ShellScreensTest : public ScreensFixture {
protected:
    // The stored stage index outlives a test; these start at stage 1, which opens no story.
    ShellScreensTest() { PlayerData::One->SetCurrentStageIndex(0); }

    static UIController& Shell() { return *UIController::One; }
    static engine::Vector2 SizeOf(std::string_view path) { return Widget<engine::LayoutRect>(path)->Size(); }
    // Casts away const on the shared table row, not on a copy, so a panel later given &Stage(id)
    // reads the edited values.
    StageInfo& EditStage(int id) { return const_cast<StageInfo&>(Stage(id)); }
    StoryInfo& EditStory(int id) { return const_cast<StoryInfo&>(Tables().StoryDic.At(id)); }
    /// The tips shown now (the template stays hidden beside them).
    static std::vector<engine::GameObject*> Tips() {
        std::vector<engine::GameObject*> tips;
        for (const auto& child : Widget("TipsLayer")->Children()) {
            // A tip marked for destruction can still be among the layer's children, so being
            // active is not enough to count as shown. The pointers returned are borrowed and hold
            // only while their tips live.
            if (child->ActiveSelf() && !child->IsDestroying()) {
                tips.push_back(child.get());
            }
        }
        return tips;
    }
    /// Starts the fixture's stage 2, which opens with story 1.
    void StartStoryStage() {
        // The index counts from 0, so 1 is stage 2. It has to be set before the battle starts,
        // because the start picks its stage from it.
        PlayerData::One->SetCurrentStageIndex(1);
        StartBattle();
    }
    // Steps of 0.02 s, so 50 frames make one second; the waits in the tests below are worked out
    // from this.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            world.StepFrame(0.02);
        }
    }
};

// 1080 / 1920 is 0.5625, a phone; 1536 / 2048 is 0.75, a tablet. The phone canvas is shorter than
// the design, so its picture keeps the full width and 2688 of height, reaching beyond the 2208 of
// the canvas.
TEST_F(ShellScreensTest, PhonesAndTabletsGetTheirOwnHomePicturesSizedToCover) {
    // The headless phone screen, 1080 x 1920: a canvas of 1242 x 2208.
    Shell().OpenHomePanel();
    EXPECT_TRUE(Shown("HomePanel/HomeBackPhone"));
    EXPECT_FALSE(Shown("HomePanel/HomeBackPad"));
    EXPECT_NEAR(SizeOf("HomePanel/HomeBackPhone").x, 1242, 0.01f);
    EXPECT_NEAR(SizeOf("HomePanel/HomeBackPhone").y, 2688, 0.01f);

    engine::Application::SetScreenSize(1536, 2048);
    Shell().Owner().GetComponent<CanvasScalerUtil>()->Awake();  // the canvas as made on this screen
    Shell().OpenHomePanel();
    EXPECT_TRUE(Shown("HomePanel/HomeBackPad"));
    EXPECT_FALSE(Shown("HomePanel/HomeBackPhone"));
    EXPECT_NEAR(SizeOf("HomePanel/HomeBackPad").y, 2048 * 1242 / 1535.0f, 0.01f);
    // The screen size is static state that outlives this test's world, so it is put back for the
    // tests that count on the phone screen.
    engine::Application::SetScreenSize(1080, 1920);
}

TEST_F(ShellScreensTest, ABattleLoadShowsTheStagePictureAndABarFullAfterASecond) {
    EditStage(1).BattleLoadingPhone = "Loading_Plains_Phone";
    Shell().OpenLoadingPanel(false, &Stage(1));
    // Frames of 1/60 s, so that each wait of 1/30 s takes exactly two.
    const auto frames = [this](int count) {
        for (int i = 0; i < count; ++i) {
            world.StepFrame(1.0 / 60);
        }
    };
    EXPECT_TRUE(Shown("LoadingPanel"));
    EXPECT_TRUE(Shown("LoadingPanel/LoadingBarFrame"));
    EXPECT_EQ(SpriteOf("LoadingPanel/PhoneLoadingImage"), UiSprite("Loading_Plains_Phone"));
    auto* bar = Widget<engine::ScrollBar>("LoadingPanel/LoadingBarFrame/LoadingBar");
    EXPECT_FLOAT_EQ(bar->Size(), 0);
    // Thirty frames are 0.5 s, or 15 waits of 1/30 s, and 15 steps of 1/30 make 0.5. The tolerance
    // of 0.02 is smaller than one step, so a single step too many or too few fails.
    frames(30);
    EXPECT_NEAR(bar->Size(), 0.5f, 0.02f) << "1/30 every 1/30 s";
    // 62 frames in all, about 1.03 s: one wait more than the 30 steps a full bar needs, so this
    // also checks that the bar stops at 1.
    frames(32);
    EXPECT_FLOAT_EQ(bar->Size(), 1.0f);
    EXPECT_FALSE(Shell().IsLoadingProcessOver(false)) << "the screen still stays its 3 s";

    Shell().OpenLoadingPanel(true, nullptr);
    EXPECT_FALSE(Shown("LoadingPanel/LoadingBarFrame")) << "the start-up load shows no bar";
}

TEST_F(ShellScreensTest, TipsRiseFadeAndGoEachOnItsOwnClock) {
    Shell().ShowGameTips("资金不足");
    // Puts 0.3 s between the two tips, so that the checks below can catch them in different phases
    // of their lives.
    Frames(15);
    Shell().ShowGameTips("人口不足");
    ASSERT_EQ(Tips().size(), 2u);
    // Tips are listed in the order they were made, so index 0 is the older one. This pointer must
    // not be used once the first tip has gone; the later checks fetch the list again.
    engine::GameObject* first = Tips()[0];
    EXPECT_EQ(first->FindChild("Content")->GetComponent<engine::Text>()->GetText(), "资金不足");
    EXPECT_FLOAT_EQ(first->GetTransform().LocalPosition().y, -500);

    // The second tip is now 1.0 s old and must not have moved yet, while the first at 1.3 s
    // already has. A clock shared by both would fail one of the two checks.
    Frames(50);  // 1.3 s: the first rises and fades, the second still holds
    EXPECT_GT(first->GetTransform().LocalPosition().y, -500);
    EXPECT_LT(first->FindChild("Content")->GetComponent<engine::Text>()->Alpha(), 1);
    EXPECT_FLOAT_EQ(Tips()[1]->GetTransform().LocalPosition().y, -500);

    Frames(12);  // 1.54 s: the first is gone, the second lives on
    ASSERT_EQ(Tips().size(), 1u);
    EXPECT_EQ(Tips()[0]->FindChild("Content")->GetComponent<engine::Text>()->GetText(), "人口不足");
    // Brings the second tip to 1.54 s, the age at which the first was found gone.
    Frames(15);
    EXPECT_TRUE(Tips().empty());
    EXPECT_FALSE(Widget("TipsLayer/TipsObj")->ActiveSelf()) << "the template stays hidden";
}

TEST_F(ShellScreensTest, TheOpeningStoryPausesTheBattleUntilItIsClosed) {
    EditStory(1).Header = "Story_Staff";
    StartStoryStage();
    // 95 frames are 1.9 s, just short of the story's delay; the ten after them bring it to 2.1 s,
    // just past it.
    Frames(95);
    EXPECT_FALSE(Shown("StoryPanel")) << "the story comes 2 s into the battle";
    Frames(10);
    ASSERT_TRUE(Shown("StoryPanel"));
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0);
    EXPECT_TRUE(Shown("StoryPanel/Box/Close"));
    EXPECT_FALSE(Shown("StoryPanel/TapAnywhere"));
    EXPECT_EQ(SpriteOf("StoryPanel/Box/Header"), UiSprite("Story_Staff"));
    // The clock is read after the pause has begun. The 30 frames that follow still step the world,
    // but with a time scale of 0 they must add nothing to the battle's time.
    const float clock = BattleController::One->GetBattlePass();
    Frames(30);
    EXPECT_FLOAT_EQ(BattleController::One->GetBattlePass(), clock) << "the battle stands still";
    EXPECT_TRUE(Shown("RunningPanel")) << "the story opens over the battle";

    Click("StoryPanel/Box/Close");
    EXPECT_FALSE(Shown("StoryPanel"));
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1);
}

TEST_F(ShellScreensTest, AStoryWithoutCloseButtonEndsOnATapOrAfterItsReadingTime) {
    // Without the button the box shows no Close, and the full-screen TapAnywhere takes over as the
    // way out. The time scale must return to 1 by this way too, or the battle would stay frozen.
    EditStory(1).CloseButton = 0;
    StartStoryStage();
    Frames(95);
    EXPECT_FALSE(Shown("StoryPanel")) << "the story comes 2 s into the battle";
    Frames(10);
    ASSERT_TRUE(Shown("StoryPanel"));
    EXPECT_FALSE(Shown("StoryPanel/Box/Close"));
    Click("StoryPanel/TapAnywhere");
    EXPECT_FALSE(Shown("StoryPanel"));
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1);

    // Left alone, it closes itself after its reading time of real seconds.
    Shell().OpenStoryPanel(&Stage(2), 0, nullptr);
    ASSERT_TRUE(world.RunUntil([] { return Shown("StoryPanel"); }, 200));
    // Measured in real time because the open story holds the time scale at 0: a wait in scaled
    // time would never end.
    const double opened = engine::Time::RealTime();
    ASSERT_TRUE(world.RunUntil([] { return !Shown("StoryPanel"); }, 1000));
    EXPECT_NEAR(engine::Time::RealTime() - opened, StoryController::One->ReadingSeconds, 0.1);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1);
}

TEST_F(ShellScreensTest, TheFinalStoryRunsItsCallbackAtOnceAndNoStoryRunsNone) {
    StartBattle();
    int calls = 0;
    // The second argument picks the story: 0 for the stage's opening one, 1 for its final one. The
    // callback belongs to the opening of the box, not to its closing, so the count is 1 while the
    // panel still shows.
    Shell().OpenStoryPanel(&Stage(1), 1, [&] { ++calls; });  // stage 1's final story is story 1
    Frames(110);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(Shown("StoryPanel")) << "the story stays open after its callback";
    // Closed by hand, since the last check of this test needs the panel to be hidden and the next
    // waits need time to run again.
    Click("StoryPanel/Box/Close");

    Shell().OpenStoryPanel(&Stage(1), 0, [&] { ++calls; });  // no opening story
    // The dead base must come before the next request: the same final story that opened above is
    // now held back, and its callback with it. The count staying at 1 covers both this request and
    // the one without a story.
    BaseManager::One->GetBase()->GetComponent<TroopEntity>()->SetDeadState();
    Shell().OpenStoryPanel(&Stage(1), 1, [&] { ++calls; });  // the base has fallen
    Frames(110);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(Shown("StoryPanel"));
}

TEST_F(ShellScreensTest, ALostBattleSaysSoShowsTheStarsInGreyNoCoinsAndTheTimeInWholeSeconds) {
    EditStage(1).Name = "麦田初阵";
    EditStage(1).War = "第一章 麦田平原";
    StartBattle();
    // 59.9 s must show as 00:00:59; rounding would give 00:01:00. The last two numbers, 3 and 2,
    // are the tank and building counts read back below.
    Shell().ShowGameResult(false, &Stage(1), 59.9f, 3, 2);
    // 140 frames are 2.8 s and the 20 after them make 3.2 s, so the checks stand on either side of
    // the 3 s wait.
    Frames(140);
    EXPECT_FALSE(Shown("GameResultPanel")) << "the result waits 3 s";
    Frames(20);
    ASSERT_TRUE(Shown("GameResultPanel"));
    EXPECT_FALSE(Shown("RunningPanel"));
    EXPECT_EQ(SpriteOf("GameResultPanel/ResultImage"), UiSprite("Result_Failed"));
    EXPECT_EQ(TextOf("GameResultPanel/Header/Title"), "失败");
    EXPECT_EQ(TextOf("GameResultPanel/StageName"), "麦田初阵");
    EXPECT_EQ(TextOf("GameResultPanel/StageWar"), "第一章 麦田平原");
    EXPECT_TRUE(Grey("GameResultPanel/Header"));
    // Each stage level has its own group of stars and only the matching group shows; the stars
    // inside a group count from 0, so level 1 has Star1/Star0.
    EXPECT_TRUE(Shown("GameResultPanel/Stars/Star1")) << "stage level 1";
    EXPECT_FALSE(Shown("GameResultPanel/Stars/Star2"));
    EXPECT_TRUE(Grey("GameResultPanel/Stars/Star1/Star0"));
    EXPECT_EQ(TextOf("GameResultPanel/CoinValue"), "0");
    EXPECT_EQ(TextOf("GameResultPanel/TimeValue"), "00:00:59");
    EXPECT_EQ(TextOf("GameResultPanel/TankCount"), "3");
    EXPECT_EQ(TextOf("GameResultPanel/BuildingCount"), "2");
}

TEST_F(ShellScreensTest, AWonBattleSaysSoShowsItsStarsInColourTheBonusAndContinuesToTheStageSelection) {
    EditStage(1).Level = 3;
    EditStage(1).Bonus = 120;
    StartBattle();
    // The grey must be seen to go away again: on a panel never greyed, the colour checks below
    // would pass without the victory doing anything.
    Shell().ShowGameResult(false, &Stage(1), 10, 0, 0);  // a defeat first greys the pictures
    Frames(160);
    Shell().ShowGameResult(true, &Stage(1), 3725, 1, 0);
    Frames(160);
    EXPECT_EQ(SpriteOf("GameResultPanel/ResultImage"), UiSprite("Result_Victory"));
    EXPECT_EQ(TextOf("GameResultPanel/Header/Title"), "胜利");
    EXPECT_FALSE(Grey("GameResultPanel/Header"));
    EXPECT_TRUE(Shown("GameResultPanel/Stars/Star3"));
    EXPECT_FALSE(Shown("GameResultPanel/Stars/Star1"));
    EXPECT_FALSE(Grey("GameResultPanel/Stars/Star3/Star2"));
    EXPECT_EQ(TextOf("GameResultPanel/CoinValue"), "120");
    EXPECT_EQ(TextOf("GameResultPanel/TimeValue"), "01:02:05");

    Click("GameResultPanel/ContinueButton");
    // Leaving the battle takes some frames, so the state and the stage selection are checked only
    // once the battle's scene has gone.
    ASSERT_TRUE(world.RunUntil([] { return engine::SceneManager::FindScene("TinyField") == nullptr; }, 100));
    EXPECT_EQ(GameController::One->CurrentState, RunState::BattleStage);
    EXPECT_TRUE(Shown("StageSelectPanel"));
}

/// Keeps replays in memory: counts the saves, or refuses every one.
class TestReplayKeeper : public ReplayKeeper {
public:
    bool SaveLastReplay(std::string& name) override {
        // The count rises only on a save that succeeds, so after any number of refusals the first
        // file is still replay-1.txt. A refusal hands back an empty name.
        name = refuse ? "" : "replay-" + std::to_string(++saves) + ".txt";
        return !refuse;
    }
    int saves = 0;
    bool refuse = false;
};

TEST_F(ShellScreensTest, TheResultSavesItsReplayOnceThroughTheKeeperAndATipNamesTheFile) {
    StartBattle();
    Shell().ShowGameResult(true, &Stage(1), 10, 0, 0);
    Frames(160);
    EXPECT_FALSE(Shown("GameResultPanel/SaveReplayButton")) << "no keeper, no button";

    TestReplayKeeper keeper;
    keeper.refuse = true;
    Shell().GameResultPanel->SetReplayKeeper(&keeper);
    // The result is shown afresh because the one before was opened without a keeper and has no
    // save button to click.
    Shell().ShowGameResult(true, &Stage(1), 10, 0, 0);
    Frames(160);
    Click("GameResultPanel/SaveReplayButton");
    ASSERT_FALSE(Tips().empty());
    EXPECT_EQ(Tips().back()->FindChild("Content")->GetComponent<engine::Text>()->GetText(), "录像保存失败");
    EXPECT_TRUE(Widget<engine::Button>("GameResultPanel/SaveReplayButton")->Interactable()) << "try again";

    // The refusal left the button usable, so the same result can be saved on a second click; only
    // a success turns it grey and dead. The newest tip is the last in the list, hence back().
    keeper.refuse = false;
    Click("GameResultPanel/SaveReplayButton");
    EXPECT_EQ(keeper.saves, 1);
    EXPECT_EQ(Tips().back()->FindChild("Content")->GetComponent<engine::Text>()->GetText(),
              "录像已保存 replay-1.txt");
    EXPECT_FALSE(Widget<engine::Button>("GameResultPanel/SaveReplayButton")->Interactable()) << "saved once";
    EXPECT_TRUE(Grey("GameResultPanel/SaveReplayButton"));

    // The lock belongs to one result, not to the panel: showing another must make the button
    // usable and coloured again.
    Shell().ShowGameResult(false, &Stage(1), 10, 0, 0);
    Frames(160);
    EXPECT_TRUE(Widget<engine::Button>("GameResultPanel/SaveReplayButton")->Interactable())
        << "the next result";
    EXPECT_FALSE(Grey("GameResultPanel/SaveReplayButton"));
    // The panel was given the address of a local keeper, so it is taken back before the keeper
    // goes out of scope.
    Shell().GameResultPanel->SetReplayKeeper(nullptr);
}

}  // namespace
}  // namespace battle_ui_test

namespace battle_ui_test {
namespace {

// Either source is enough to show the text: the command line wins over a setting of 0, and an
// absent setting counts as off. Measuring and setting the frame rate do not depend on being shown.
TEST(ShellPiecesTest, TheFrameCounterSetsTheRateAndShowsFramesPerRealSecondWithTwoDecimalsOnlyWhenAsked) {
    const struct {
        bool commandLine;
        int setting;  ///< ShowFPS in the settings store; -1 absent
        bool shown;
    } cases[] = {{false, -1, false}, {false, 0, false}, {false, 1, true}, {true, -1, true}, {true, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "command line " << c.commandLine << ", setting " << c.setting);
        testing_support::TempDirectory data;
        engine::JsonSettings settings(data.Path());
        if (c.setting >= 0) {
            settings.SetInt(ShowFPS::KeyShowFPS, c.setting);
        }
        // The services hold a pointer to the local settings, so they are installed before the
        // world that reads them and uninstalled after the inner block has destroyed it, while the
        // settings still live.
        engine::Services::Install(&settings, nullptr, nullptr);
        ShowFPS::ShowByCommandLine(c.commandLine);
        {
            engine::World world;
            engine::GameObject* counter = engine::GameObject::Create("FPS");
            auto* text = counter->AddComponent<engine::Text>();
            auto* fps = counter->AddComponent<ShowFPS>();
            // The capture begins after the component is added and still sees the frame rate line,
            // so that line comes from the first frame and not from adding the component.
            engine::LogCapture log;
            world.StepFrame(1.0 / 60);
            EXPECT_EQ(engine::Application::TargetFrameRate(), 60);
            EXPECT_TRUE(log.Contains("targetFrameRate = 60"));
            EXPECT_EQ(text->GetText(), "") << "nothing before the first interval is over";
            for (int i = 0; i < 40; ++i) {
                world.StepFrame(1.0 / 40);  // 1 s at 40 frames a second
            }
            EXPECT_NEAR(fps->currFPS, 40, 1) << "the counter measures either way";
            if (c.shown) {
                // The length fixes two digits, a point and two decimals. Only the decimals are
                // compared, since the measured rate may be one off 40.
                ASSERT_EQ(text->GetText().size(), std::string("40.00").size());
                EXPECT_EQ(text->GetText().substr(2), ".00");
            } else {
                EXPECT_EQ(text->GetText(), "");
            }
        }
        // The command line flag is static and would otherwise carry over into the next case and
        // into later tests.
        ShowFPS::ShowByCommandLine(false);
        engine::Services::Uninstall();
    }
}

TEST(ShellPiecesTest, AParticleStarterPlaysEverySystemOnItsObjectAndBelow) {
    engine::World world;
    engine::GameObject* effect = engine::GameObject::Create("Effect");
    auto* own = effect->AddComponent<engine::ParticleSystem>();
    auto* child = engine::GameObject::Create("Sparks", effect)->AddComponent<engine::ParticleSystem>();
    // Both systems are stopped before the starter is added; otherwise one already playing would
    // pass the test without it. The single frame gives the starter its chance to act.
    own->Stop();
    child->Stop();
    effect->AddComponent<ParticlePlay>();
    world.StepFrame(0.02);
    EXPECT_FALSE(own->IsStopped());
    EXPECT_FALSE(child->IsStopped());
}

}  // namespace
}  // namespace battle_ui_test
