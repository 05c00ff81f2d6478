// Head bars on the real screens: one per unit over its anchor, the hit-point handle levels, the
// progress bar and the bouncing icons; the fort clock, alone and through the HUD's fort bars.

#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "battle/FortEntity.h"
#include "battle_ui/BattleUIController.h"
#include "battle_ui/HeadTips.h"
#include "battle_ui/HeadTipsFortWrap.h"
#include "battle_ui/ScreensFixture.h"
#include "engine_interfaces/Camera.h"
#include "engine_interfaces/Tween.h"
#include "units/TroopEntity.h"

#include <gtest/gtest.h>

namespace battle_ui_test {
namespace {

using battle_test::kFortPosition;
using battle_test::kInfantry;

// Each test starts a battle, whose base brings the first head bar. Bars are created and removed by
// the HUD as units come and go, and tests either watch that or call a bar's own methods directly.
// Fort bars are counted apart from the unit bars and run on a HeadTipsFortWrap, which is also
// tested alone without a battle.
class HeadTipsTest : public ScreensFixture {
protected:
    void SetUp() override { StartBattle(); }

    static BattleUIController& Hud() { return *BattleUIController::One; }
    /// The base's bar (the first unit of the battle).
    static HeadTips& BaseBar() { return *Hud().EntityHeartBars().front(); }
};

TEST_F(HeadTipsTest, EveryUnitHasABarOverItsAnchorAndADeadUnitTakesOneAway) {
    Steps(1);
    ASSERT_EQ(Hud().EntityHeartBars().size(), 1u) << "the base's";
    TroopEntity* unit = Spawn(kInfantry, true, {6, 0, 0});
    ASSERT_EQ(Hud().EntityHeartBars().size(), 2u);
    Steps(1);
    // Bars follow the order in which the units arrived, so index 1 belongs to the unit just
    // spawned, behind the base at 0.
    HeadTips& bar = *Hud().EntityHeartBars()[1];
    EXPECT_TRUE(bar.Owner().ActiveSelf());
    // The expected place is worked out the same way a player sees it: the unit's anchor in the
    // world, projected by the main camera.
    const engine::Vector3 anchor = engine::Camera::Main()->WorldToScreenPoint(unit->GetTipsPosition());
    const engine::Vector2 placed = bar.Owner().GetComponent<engine::LayoutRect>()->ScreenPosition();
    EXPECT_NEAR(placed.x, anchor.x, 0.5f);
    EXPECT_NEAR(placed.y, anchor.y, 0.5f);
    EXPECT_FLOAT_EQ(bar.Bar->Size(), 1.0f) << "full hit points";

    BattleController::One->RemoveTroop(unit);
    // The bar goes with the removal itself; no step is run in between.
    EXPECT_EQ(Hud().EntityHeartBars().size(), 1u);
}

TEST_F(HeadTipsTest, BarsSwitchedOffForARunThatDrawsNothingStayHiddenUntilSwitchedOn) {
    BattleUIController::SetUnitBarsShown(false);
    TroopEntity* unit = Spawn(kInfantry, true, {6, 0, 0});
    Steps(3);
    HeadTips& bar = *Hud().EntityHeartBars().back();
    EXPECT_FALSE(bar.Owner().ActiveSelf());

    BattleUIController::SetUnitBarsShown(true);
    unit->Damage(unit->GetFullHP() / 2, nullptr);
    ASSERT_LT(unit->GetCurrentHP(), unit->GetFullHP());
    Steps(1);
    EXPECT_TRUE(bar.Owner().ActiveSelf());
    EXPECT_FLOAT_EQ(bar.Bar->Size(), static_cast<float>(unit->GetCurrentHP()) / unit->GetFullHP())
        << "read from the unit again";
}

TEST_F(HeadTipsTest, TheHandleShowsTheHitPointLevel) {
    const struct {
        int current;
        // The pairs sit on the two borders out of 100: 30 still counts as red and 31 is yellow, 60
        // is still yellow and 61 is green.
        const char* handle;
    } cases[] = {{30, "Bar_Handle_Red"}, {31, "Bar_Handle_Yellow"}, {60, "Bar_Handle_Yellow"}, {61, "Bar_Handle_Green"}};
    for (const auto& level : cases) {
        BaseBar().SetValue(level.current, 100);
        EXPECT_FLOAT_EQ(BaseBar().Bar->Size(), level.current / 100.0f);
        EXPECT_EQ(BaseBar().Hander->GetSprite()->Path(), UiSprite(level.handle)) << level.current;
    }
}

TEST_F(HeadTipsTest, BothBarsTakeEveryNewWidth) {
    HeadTips& bar = BaseBar();
    // The sequence shrinks, repeats a width and grows back, so a bar that keeps its first width or
    // only ever shrinks would be found.
    for (const float width : {100.0f, 60.0f, 60.0f, 100.0f}) {
        bar.SetWidth(width);
        for (const engine::ScrollBar* part : {bar.Bar, bar.ProgressBar}) {
            EXPECT_FLOAT_EQ(part->Owner().GetComponent<engine::LayoutRect>()->Size().x, width);
        }
    }
}

TEST_F(HeadTipsTest, TheStarsShownFollowTheLastCountWithTheGivenSprite) {
    HeadTips& bar = BaseBar();
    const auto sprite = engine::Sprite::Load(UiSprite("Star_Gold"));
    ASSERT_EQ(bar.Stars.size(), 3u);
    // Covers rising and falling counts and values out of range: 9 shows all three stars and -1
    // shows none. Ending on 3 leaves every star visible for the sprite check below.
    for (const int count : {2, 3, 1, 0, 9, -1, 3}) {
        bar.SetStarInfo(sprite, count);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(bar.Stars[i]->Owner().ActiveSelf(), i < count) << "star " << i << " of " << count;
        }
    }
    for (const engine::Image* star : bar.Stars) {
        EXPECT_EQ(star->GetSprite(), sprite);
    }
    // The same count with another sprite (a unit that changed rank) still repaints them.
    const auto red = engine::Sprite::Load(UiSprite("Star_Red"));
    ASSERT_TRUE(red);
    // The count is the same as in the last call, so skipping the work whenever the count is
    // unchanged would leave the old sprite in place.
    bar.SetStarInfo(red, 3);
    for (const engine::Image* star : bar.Stars) {
        EXPECT_EQ(star->GetSprite(), red);
        EXPECT_EQ(star->Owner().GetComponent<engine::LayoutRect>()->Size(), red->Size()) << "native size";
    }
}

TEST_F(HeadTipsTest, TheProgressBarShowsFirstAndFillsFromTheNextCall) {
    HeadTips& bar = BaseBar();
    // A full bar as the starting point makes it visible whether a call has written 0.5 or left the
    // size alone.
    bar.ProgressBar->SetSize(1);
    bar.ShowProducePregress(0.5f);
    EXPECT_TRUE(bar.ProgressBar->Owner().ActiveSelf());
    EXPECT_FLOAT_EQ(bar.ProgressBar->Size(), 1.0f) << "showing it is all the first call does";
    bar.ShowProducePregress(0.5f);
    EXPECT_FLOAT_EQ(bar.ProgressBar->Size(), 0.5f);
    // A negative value is the signal to hide the bar, not a progress to be shown.
    bar.ShowProducePregress(-1);
    EXPECT_FALSE(bar.ProgressBar->Owner().ActiveSelf());
}

TEST_F(HeadTipsTest, TheUpgradeArrowBouncesFromOneSequenceAndLogsOncePerShowing) {
    // A spare bar beyond the units: the HUD's step leaves it to the test.
    Hud().AddEntityTips();
    HeadTips& bar = *Hud().EntityHeartBars().back();
    bar.Owner().SetActive(true);
    log.Clear();
    // Repeated calls stand for a HUD that asks for the arrow in every step. Only the change from
    // hidden to shown may write to the log.
    for (int i = 0; i < 5; ++i) {
        bar.ShowUpdate(true);
    }
    EXPECT_EQ(log.CountStartingWith("show update"), 1);
    engine::GameObject& arrow = bar.Update->Owner();
    // The height is read at the turning point of the bounce, where a small error in time changes
    // it least.
    Steps(25);  // 0.5 s: at the top
    EXPECT_NEAR(arrow.GetTransform().LocalPosition().y, 62, 0.5f);
    bar.ShowUpdate(false);
    EXPECT_FALSE(arrow.ActiveSelf());
    EXPECT_TRUE(engine::Tweens::IsTweening(arrow)) << "the bounce runs on while hidden";
    bar.ShowUpdate(true);
    // The log was not cleared in between, so 2 means one line for each of the two showings.
    EXPECT_EQ(log.CountStartingWith("show update"), 2);

    bar.ShowIgnoreDamage(true);
    EXPECT_TRUE(bar.IgnoreDamage->Owner().ActiveSelf());
    EXPECT_TRUE(log.Contains("show ignore damage"));
}

TEST(HeadTipsFortWrapTest, ACaptureRisesStepByStepAndALossReversesItFromWhereItStands) {
    int captured = 0;
    int lost = 0;
    HeadTipsFortWrap wrap;
    wrap.Hold(nullptr, 5, [&] { ++captured; });
    wrap.Tick(0.02f);
    // One tick of 0.02 s out of 5 s adds 0.02 / 5 = 0.004.
    EXPECT_NEAR(wrap.GetProgress(), 0.004f, 1e-6);
    int steps = 1;
    while (!wrap.IsOver() && steps < 1000) {
        wrap.Tick(0.02f);
        ++steps;
    }
    // 250 ticks of 0.004 add up to 1, but the capture is over only once the progress exceeds 1.
    // Float rounding decides whether tick 250 gets there or one more is needed.
    EXPECT_GE(steps, 250);
    EXPECT_LE(steps, 251);
    EXPECT_GT(wrap.GetProgress(), 1.0f);

    HeadTipsFortWrap reversed;
    reversed.Hold(nullptr, 5, [&] { ++captured; });
    for (int i = 0; i < 100; ++i) {
        reversed.Tick(0.02f);
    }
    // 100 ticks of 0.004 have brought the capture to 0.4. Changing direction keeps that value and
    // brings in the new duration and callback.
    reversed.Lost(nullptr, 3, [&] { ++lost; });
    EXPECT_FALSE(reversed.IsHoldOrLost());
    EXPECT_NEAR(reversed.GetProgress(), 0.4f, 1e-4) << "the loss starts where the capture stood";
    while (!reversed.IsOver()) {
        reversed.Tick(0.02f);
    }
    // Reaching the end does not call back by itself; the owner has to ask for it. The first wrap
    // ended without this call, which is why captured is still 0 below.
    reversed.DoCallback();
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(captured, 0) << "only the callback of the running direction";
}

TEST_F(HeadTipsTest, AFortBarShowsOnlyItsProgressAndCompletesTheCapture) {
    FortEntity* fort = BaseManager::One->GetForts().front();
    Spawn(kInfantry, true, kFortPosition);
    Steps(2);
    // The bar comes from the unit standing at the fort: two steps are enough for the fort to
    // notice it and ask the HUD.
    ASSERT_EQ(Hud().FortBarCount(), 1);
    const engine::GameObject* bar = Widget("RunningPanel/HeadTipsLayer/FortHeartHold");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->FindChild("ProgressBar")->ActiveSelf());
    // A fort bar has the same parts as a unit's bar, so everything other than the progress must be
    // switched off.
    for (const char* hidden : {"Bar", "Flag", "IgnoreDamage", "Update", "Stars/Star0"}) {
        EXPECT_FALSE(bar->FindByPath(hidden)->ActiveSelf()) << hidden;
    }
    RunSeconds(2.1f);  // the fixture fort takes 2 s
    EXPECT_TRUE(fort->IsHold());
    EXPECT_EQ(Hud().FortBarCount(), 0);
}

TEST_F(HeadTipsTest, ASecondRequestOfTheRunningKindFinishesTheBarAtOnce) {
    FortEntity* fort = BaseManager::One->GetForts().front();
    int calls = 0;
    Hud().HoldFortStart(fort, [&] { ++calls; });
    // The second request ends the running bar and its own callback is dropped. Calling both would
    // give 11 and calling only the new one 10.
    Hud().HoldFortStart(fort, [&] { calls += 10; });
    EXPECT_EQ(calls, 1) << "the running bar's own callback";
    EXPECT_EQ(Hud().FortBarCount(), 0);

    Hud().LostFortStart(fort, [&] { ++calls; });
    ASSERT_EQ(Hud().FortBarCount(), 1);
    LeaveBattle();
    EXPECT_EQ(Hud().FortBarCount(), 0) << "the clean-up takes running fort bars too";
    // Leaving the battle removes the bar without completing the loss, so its callback must not run
    // and the count stays at 1.
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace battle_ui_test
