// The battle HUD on the real screens: counters and their colour tags, the two tops, the sliding
// troop panel, the selected-unit face and the upgrade button with its mask.

#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "battle/FortEntity.h"
#include "battle_ui/BattleAlarm.h"
#include "battle_ui/BattleUIController.h"
#include "battle_ui/FirstPlayHints.h"
#include "battle_ui/ScreensFixture.h"
#include "battle_ui/TroopItem.h"
#include "engine_interfaces/Camera.h"
#include "engine_interfaces/Gestures.h"
#include "game_flow/PlayerData.h"
#include "shell/CameraController.h"
#include "shell/GameTips.h"
#include "shell/UIController.h"
#include "tables/InfoManager.h"
#include "tables/StageInfo.h"
#include "units/TroopEntity.h"

#include <gtest/gtest.h>

namespace battle_ui_test {
namespace {

using battle_test::kInfantry;
using battle_test::kTank;
using battle_test::kTankStar1;

// Changes the battle through its managers, the HUD's own calls, clicks and taps, then reads texts,
// sprites and positions back from the widgets by path. Tests start a battle before they touch the
// HUD; those that need other table values or a stored hint set them before that start. Most checks
// follow a call directly, while those on warnings, timed boosts and the target line let the battle
// step first. The path prefixes end in a slash so that a widget's name can be appended.
const std::string kTop = "RunningPanel/NormalTop/";
const std::string kPanel = "RunningPanel/TroopPanel/";
// Built from kPanel, so it has to stay below it: strings in one source file are initialised in the
// order they are written.
const std::string kSelect = kPanel + "TroopSelectPanel/";

class BattleHudTest : public ScreensFixture {
protected:
    static BattleUIController& Hud() { return *BattleUIController::One; }

    /// Selects one of the player's units as a tap on it does.
    static void Select(TroopEntity* unit) {
        // The unit's world position is projected through the main camera, so the tap lands on the
        // unit wherever the camera stands. A failed ASSERT leaves only this helper, and the
        // calling test goes on.
        const engine::Vector3 screen = engine::Camera::Main()->WorldToScreenPoint(unit->GetPosition());
        engine::Gestures::Tap({screen.x, screen.y});
        ASSERT_EQ(BaseManager::One->GetSelectedEntity(), unit);
    }

    static float MaskFill() { return Widget<engine::Image>(kSelect + "UpdateButton/UpdateMask")->FillAmount(); }
};

TEST_F(BattleHudTest, CountersShowTheMirrorsWithTheLimitInGreenAndTheRankBonusInBlue) {
    StartBattle();
    // The base's set-up started the display: stage 100 + rank 50 funds, enemy 20, limit 20 + 5.
    EXPECT_EQ(TextOf(kTop + "Resources/CurrentResoucesText"), "150");
    EXPECT_TRUE(Shown("RunningPanel/NormalTop"));
    EXPECT_FALSE(Shown("RunningPanel/EndlessTop"));

    // The set-up of the battle has already written to the log. Clearing it makes sure that the
    // limit line found below comes from the BattleStart that follows.
    log.Clear();
    // Funds 300, enemy population 40, limit 20 and rank bonus 5. They differ from the values of
    // the set-up, so a counter that was not refreshed would be noticed.
    Hud().BattleStart(300, 40, 20, 5);
    EXPECT_EQ(TextOf(kTop + "Resources/CurrentResoucesText"), "300");
    EXPECT_EQ(TextOf(kTop + "Enemy/EnemySpaceRemainText"), "40");
    EXPECT_EQ(TextOf(kTop + "Space/CurrentSpaceText"), "0");
    EXPECT_EQ(TextOf(kTop + "Space/TotalSpaceText"), "<color=#52A945>20</color><color=#39A0CD>+5</color>");
    // Runs() splits the text at its colour tags: the limit and the bonus each have a tag of their
    // own, which gives two runs. The size is asserted first because the lines below index into
    // them.
    const auto runs = Widget<engine::Text>(kTop + "Space/TotalSpaceText")->Runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "20");
    EXPECT_EQ(*runs[0].color, *engine::ParseHexColor("#52A945"));
    EXPECT_EQ(runs[1].text, "+5");
    EXPECT_EQ(*runs[1].color, *engine::ParseHexColor("#39A0CD"));
    EXPECT_TRUE(log.Contains("_spaceLimit = 20"));
    EXPECT_EQ(Widget<engine::LayoutRect>("RunningPanel/TroopPanel")->AnchoredPosition(), engine::Vector2(0, 245));
    EXPECT_TRUE(Shown(kPanel + "TroopListPanel"));
    EXPECT_FALSE(Shown(kPanel + "TroopSelectPanel"));
    EXPECT_FALSE(Shown("RunningPanel/PrepareDefenderTips"));

    // Funds and the enemy's population never show below 0; population in use may.
    Hud().DecResourece(1000);
    // 300 - 1000 would be -700, but the counter stops at 0. Adding 7 then shows 7, so the stored
    // amount is limited too and not just the text.
    EXPECT_EQ(TextOf(kTop + "Resources/CurrentResoucesText"), "0");
    Hud().AddResourece(7);
    EXPECT_EQ(TextOf(kTop + "Resources/CurrentResoucesText"), "7");
    Hud().DecTroopSpace(3);
    EXPECT_EQ(TextOf(kTop + "Space/CurrentSpaceText"), "-3");
    Hud().DecEnemySpace(100);
    EXPECT_EQ(TextOf(kTop + "Enemy/EnemySpaceRemainText"), "0");
    // The limit goes from 20 to 26 while the bonus of 5 stays apart; PlainText() leaves out the
    // tags, hence "26+5". Taking 10 off gives the 16 in the log, again without the bonus.
    Hud().AddStageLimit(6);
    EXPECT_EQ(Widget<engine::Text>(kTop + "Space/TotalSpaceText")->PlainText(), "26+5");
    Hud().SubStageLimit(10);
    EXPECT_TRUE(log.Contains("_spaceLimit = 16"));
}

TEST_F(BattleHudTest, TheEndlessTopShowsTheWaveInGreenAndWholeSecondsToTheNext) {
    StartBattle(RunState::LoadEndlessBattle);
    EXPECT_TRUE(Shown("RunningPanel/EndlessTop"));
    EXPECT_FALSE(Shown("RunningPanel/NormalTop"));
    EXPECT_EQ(TextOf("RunningPanel/EndlessTop/EndlessCurrentWave"), "当前第 <color=#0BFE04>0</color> 波");

    Hud().SetCurrentWave(3);
    // The tag around the number splits the line into the words before it, the wave and the word
    // after it, so the wave is run 1.
    const auto runs = Widget<engine::Text>("RunningPanel/EndlessTop/EndlessCurrentWave")->Runs();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].text, "3");
    EXPECT_EQ(*runs[1].color, *engine::ParseHexColor("#0BFE04"));
    const struct {
        float seconds;
        // The seconds are rounded down, not cut towards zero: 12.7 shows 12, and -0.5 shows -1
        // where cutting would give 0.
        const char* shown;
    } cases[] = {{12.7f, "12"}, {0, "0"}, {-0.5f, "-1"}};
    for (const auto& next : cases) {
        Hud().SetNextProduce(next.seconds);
        EXPECT_EQ(TextOf("RunningPanel/EndlessTop/EndlessNextProduce"), next.shown) << next.seconds;
    }
}

TEST_F(BattleHudTest, ThePanelButtonSlidesThePanelAndFlipsItsArrow) {
    StartBattle();
    // The panel is up at y = 245 when the battle starts. The first click takes it down to -160 and
    // mirrors the arrow with a y scale of -1, and the second click undoes both.
    auto* panel = Widget<engine::LayoutRect>("RunningPanel/TroopPanel");
    engine::GameObject* arrow = Widget(kPanel + "TroopPanelButton");
    Click(kPanel + "TroopPanelButton");
    EXPECT_EQ(panel->AnchoredPosition(), engine::Vector2(0, -160));
    EXPECT_EQ(arrow->GetTransform().LocalScale(), engine::Vector3(1, -1, 1));
    Click(kPanel + "TroopPanelButton");
    EXPECT_EQ(panel->AnchoredPosition(), engine::Vector2(0, 245));
    EXPECT_EQ(arrow->GetTransform().LocalScale(), engine::Vector3(1, 1, 1));
}

TEST_F(BattleHudTest, ASelectedUnitShowsItsFaceAndTheBaseButtonBringsBackTheList) {
    StartBattle();
    TroopEntity* tank = Spawn(kTank, true, {6, 0, 0});
    Select(tank);
    EXPECT_FALSE(Shown(kPanel + "TroopListPanel"));
    EXPECT_TRUE(Shown(kPanel + "TroopSelectPanel"));
    EXPECT_EQ(TextOf(kSelect + "TroopEntityName"), "troop2");
    // The expected number is asked of the unit itself, so this checks that the face shows the
    // unit's value and not what that value should be.
    EXPECT_EQ(TextOf(kSelect + "TroopEntityAttackValue"), std::to_string(tank->GetFireDamageValue(2)));
    EXPECT_EQ(TextOf(kSelect + "UpdateButton/UpdateValue"), "50") << "the next star's cost";
    EXPECT_TRUE(Shown(kSelect + "UpdateButton/UpdateResourceIcon"));
    EXPECT_FALSE(Shown(kSelect + "UpdateButton/UpdateMask"));
    EXPECT_FALSE(Grey(kSelect + "UpdateButton"));

    // Another unit's news leaves the face alone.
    TroopEntity* other = Spawn(kTank, true, {-6, 0, 0});
    // Both tanks come from the same record, so a wrong update from the other one could write the
    // same number and go unnoticed. A text that no unit would produce shows any write.
    Widget<engine::Text>(kSelect + "TroopEntityAttackValue")->SetText("unchanged");
    Hud().SetAttackValue(other);
    EXPECT_EQ(TextOf(kSelect + "TroopEntityAttackValue"), "unchanged");

    Click(kSelect + "BaseButton");
    EXPECT_TRUE(Shown(kPanel + "TroopListPanel"));
    EXPECT_FALSE(Shown(kPanel + "TroopSelectPanel"));
}

TEST_F(BattleHudTest, AUnitAtTheTopStarShowsAFullBarAllStarsAndAGreyButtonWithoutCost) {
    // const_cast edits the record in place, and does so before the battle starts and the unit is
    // spawned, so both find the top star there.
    const_cast<TroopInfo&>(Troop(kTankStar1)).Star = TroopEntity::StarMax;  // no next record, no experience needed
    StartBattle();
    Select(Spawn(kTankStar1, true, {6, 0, 0}));
    EXPECT_FLOAT_EQ(Widget<engine::ScrollBar>(kSelect + "TroopEntityExpBar")->Size(), 1.0f);
    // The star widgets are numbered from 0, so the last one is StarMax - 1.
    for (int i = 0; i < TroopEntity::StarMax; ++i) {
        EXPECT_TRUE(Shown(kSelect + "Stars/Star" + std::to_string(i))) << i;
    }
    EXPECT_TRUE(Grey(kSelect + "UpdateButton"));
    EXPECT_FALSE(Shown(kSelect + "UpdateButton/UpdateValue"));
    EXPECT_FALSE(Shown(kSelect + "UpdateButton/UpdateResourceIcon"));
    EXPECT_FALSE(Shown(kSelect + "UpdateButton/UpdateMask"));
}

TEST_F(BattleHudTest, AnUpgradeRunsTheMaskDownStepByStepAndThenRaisesTheUnitAStar) {
    StartBattle();
    TroopEntity* tank = Spawn(kTank, true, {6, 0, 0});
    Select(tank);
    // The click pays at once, 150 - 50 = 100, while the star itself comes only when the training
    // is over.
    Click(kSelect + "UpdateButton");
    EXPECT_EQ(TextOf(kTop + "Resources/CurrentResoucesText"), "100") << "150 less the star's 50";
    ASSERT_TRUE(Shown(kSelect + "UpdateButton/UpdateMask"));
    // 10 s of training: the first 1/250 comes off at once, then one every 0.04 s.
    EXPECT_NEAR(MaskFill(), 1 - TroopItem::Inc, 1e-5);
    Steps(2);
    EXPECT_NEAR(MaskFill(), 1 - 2 * TroopItem::Inc, 1e-5);

    // Waits for the mask to disappear and not for a fixed time. It is an ASSERT because the star
    // checked below is not there before the training ends.
    ASSERT_TRUE(world.RunUntil([] { return !Shown(kSelect + "UpdateButton/UpdateMask"); }, 800));
    EXPECT_EQ(tank->GetStarCount(), 1);
    EXPECT_FALSE(Hud().IsUpdateTicking());
    EXPECT_TRUE(Grey(kSelect + "UpdateButton")) << "the fixture has no second star";
    EXPECT_EQ(TextOf(kSelect + "UpdateButton/UpdateValue"), "50") << "the cost text stays";
}

TEST_F(BattleHudTest, AnUpgradeTooDearShowsTheTipAndAnotherSelectionStopsTheMask) {
    StartBattle();
    TroopEntity* tank = Spawn(kTank, true, {6, 0, 0});
    TroopEntity* other = Spawn(kTank, true, {-6, 0, 0});
    Select(tank);
    // A negative amount takes funds away: 150 - 120 = 30. The same 120 is given back further down,
    // so that the second click can pay the 50.
    BaseManager::One->AddResource(-120);  // 30 left, the star costs 50
    Click(kSelect + "UpdateButton");
    EXPECT_FALSE(tank->IsUpdating());
    const engine::GameObject* tips = Widget("TipsLayer");
    // Child 0 is the template and child 1 the new tip. The size is asserted because the next line
    // reads child 1.
    ASSERT_EQ(tips->Children().size(), 2u) << "the template and one tip";
    EXPECT_EQ(tips->Children()[1]->FindChild("Content")->GetComponent<engine::Text>()->GetText(), "资金不足");

    BaseManager::One->AddResource(120);
    Click(kSelect + "UpdateButton");
    // Asserted so that the check after the other selection means something: a mask that never ran
    // would also count as stopped.
    ASSERT_TRUE(Hud().IsUpdateTicking());
    Select(other);
    EXPECT_FALSE(Hud().IsUpdateTicking()) << "the mask routine belongs to the shown unit";
    EXPECT_TRUE(tank->IsUpdating()) << "the unit finishes its upgrade by itself";
}

// ---- the base's bar, the warnings, the endless counters and the unit panel's attack ----

/// Floating tips on screen now that show `text`.
int TipsSaying(const std::string& text) {
    // Goes through the children of the tips layer, reached as the parent of the template's object.
    // Hidden children are left out, and so are those marked for destruction that are still in the
    // list. The component is tested for null before its Content is read, so the order of the
    // conditions matters.
    int count = 0;
    for (const auto& child : UIController::One->TipsObj->Owner().Parent()->Children()) {
        const auto* tip = child->GetComponent<GameTips>();
        count +=
            child->ActiveSelf() && !child->IsDestroying() && tip && tip->Content->GetText() == text ? 1 : 0;
    }
    return count;
}

TEST_F(BattleHudTest, TheBaseBarFallsWithItsHitPointsAndEachKindOfWarningComesAtMostEveryFiveSeconds) {
    StartBattle();
    TroopEntity* base = BaseManager::One->GetBase()->GetComponentInChildren<TroopEntity>();
    const int full = base->GetFullHP();
    // Gives the HUD a frame to take up the base's hit points before they are read; the hits below
    // are followed by a step for the same reason.
    Steps(1);
    const std::string bar = "RunningPanel/BaseHealth/";
    EXPECT_EQ(TextOf(bar + "Value"), std::to_string(full) + "/" + std::to_string(full));
    EXPECT_FLOAT_EQ(Widget<engine::ScrollBar>(bar + "Bar")->Size(), 1);
    EXPECT_FALSE(Shown("RunningPanel/EdgeFlash"));
    EXPECT_EQ(TipsSaying(BattleAlarm::BaseAttackedTip), 0) << "no warning without a hit";

    // Just over half of the hit points. With 1000, for instance, the hit is 501 and 499 remain,
    // which is 49.9 % and so below the 60 % at which the handle turns yellow, while the base still
    // stands.
    const int hit = full / 2 + 1;
    base->Damage(hit, nullptr);
    Steps(1);
    EXPECT_EQ(TextOf(bar + "Value"), std::to_string(full - hit) + "/" + std::to_string(full));
    // The cast makes this a float division; dividing the two integers would give 0.
    EXPECT_NEAR(Widget<engine::ScrollBar>(bar + "Bar")->Size(), static_cast<float>(full - hit) / full, 1e-4f);
    EXPECT_EQ(SpriteOf(bar + "Bar/Handle"), UiSprite("Bar_Handle_Yellow")) << "below 60 %";
    EXPECT_EQ(TipsSaying(BattleAlarm::BaseAttackedTip), 1);
    EXPECT_TRUE(Shown("RunningPanel/EdgeFlash"));

    // Fire within the interval adds no tip (the first one still shows for 1.5 s).
    RunSeconds(1);
    // About a second after the first hit. The count has to stay at 1, the first tip, which is
    // still on screen.
    base->Damage(1, nullptr);
    Steps(1);
    EXPECT_EQ(TipsSaying(BattleAlarm::BaseAttackedTip), 1);
    // Now about two seconds after the first hit, its tip of 1.5 s is gone. A count of 0 shows that
    // the hit in between added none, neither at once nor later.
    RunSeconds(1);
    EXPECT_EQ(TipsSaying(BattleAlarm::BaseAttackedTip), 0);
    EXPECT_FALSE(Shown("RunningPanel/EdgeFlash")) << "the flash is over";
    // 1 + 1 + 3 seconds and a few steps have passed since the first warning, but only about four
    // since the hit in between. The new tip therefore also shows that a hit without a warning does
    // not restart the interval.
    RunSeconds(3);
    base->Damage(1, nullptr);
    Steps(1);
    EXPECT_EQ(TipsSaying(BattleAlarm::BaseAttackedTip), 1) << "five seconds on, the next hit warns again";

    // A fort the player holds, left without a unit in its ring, warns with its own tip.
    TroopEntity* holder = Spawn(kInfantry, true, battle_test::kFortPosition);
    // Long enough for the infantry standing on the fort to take it, which the ASSERT confirms
    // before the loss is tried.
    RunSeconds(2.5f);
    ASSERT_TRUE(BaseManager::One->GetForts().front()->IsHold());
    EXPECT_EQ(TipsSaying(BattleAlarm::FortLosingTip), 0) << "taking a fort is no warning";
    // The unit is set down outside the ring directly, with no move order and no walking time. The
    // base's warning is then less than five seconds old, so the fort's tip also shows that each
    // kind of warning keeps its own interval.
    holder->Owner().GetTransform().SetPosition({-20, 0, -10});
    Steps(2);
    EXPECT_EQ(TipsSaying(BattleAlarm::FortLosingTip), 1);
}

TEST_F(BattleHudTest, TheEndlessTopShowsTheFundsAndPopulationBesideTheWaves) {
    StartBattle(RunState::LoadEndlessBattle);
    const std::string top = "RunningPanel/EndlessTop/";
    EXPECT_EQ(TextOf(top + "Resources/CurrentResoucesText"), std::to_string(BaseManager::One->GetResource()));
    Hud().AddResourece(25);
    Hud().AddTroopSpace(3);
    Hud().AddStageLimit(4);
    // The endless top is compared with the normal one, which is hidden in this mode but still gets
    // the same counters.
    for (const std::string& shown : {top, kTop}) {
        EXPECT_EQ(TextOf(shown + "Resources/CurrentResoucesText"),
                  TextOf(kTop + "Resources/CurrentResoucesText"));
        EXPECT_EQ(TextOf(shown + "Space/CurrentSpaceText"), "3") << shown;
        EXPECT_EQ(TextOf(shown + "Space/TotalSpaceText"), TextOf(kTop + "Space/TotalSpaceText"));
    }
    EXPECT_TRUE(Shown("RunningPanel/BaseHealth")) << "the base's bar is in both tops";
}

TEST_F(BattleHudTest, TheAttackShownIsAShotAtTheCurrentTargetWithTheBoostMarkedWhileItRuns) {
    // Both fields are set before the battle starts and the tank is spawned. With 10 as the
    // record's damage the figures below can be worked out by hand.
    const_cast<TroopInfo&>(Troop(kTank)).DamageBack = 10;
    const_cast<TroopInfo&>(Troop(kTank)).AttackID = 1;  // 1.5 times against infantry
    StartBattle();
    TroopEntity* tank = Spawn(kTank, true, {6, 0, 0});
    Select(tank);
    EXPECT_EQ(TextOf(kSelect + "TroopEntityAttackValue"), "10") << "no target: the record's damage";
    // 1.5 x 10 = 15. No step runs between the new target and the check, so the face must follow
    // the change of target without waiting for a frame.
    tank->SetFireTarget(Spawn(kInfantry, false, {6, 0, 8}));
    EXPECT_EQ(TextOf(kSelect + "TroopEntityAttackValue"), "15") << "1.5 times against infantry";
    EXPECT_FALSE(Shown(kSelect + "TroopEntityBoost"));

    // A boost of 0.3 for two seconds, given to the player's side through the base manager and not
    // to the tank alone. It adds 0.3 x 10 = 3 to the damage before the factor of 1.5 is applied.
    BaseManager::One->AttackAddition(0.3f, 2);
    Steps(1);
    // 1.5 x (10 + 3) = 19.5, which rounds to the even 20.
    EXPECT_EQ(TextOf(kSelect + "TroopEntityAttackValue"), "20");
    EXPECT_TRUE(Shown(kSelect + "TroopEntityBoost"));
    EXPECT_EQ(TextOf(kSelect + "TroopEntityBoost/Value"), "+30%");
    // Just past the two seconds of the boost, so the value falls back to 1.5 x 10 = 15.
    RunSeconds(2.1f);
    EXPECT_EQ(TextOf(kSelect + "TroopEntityAttackValue"), "15") << "the boost is over";
    EXPECT_FALSE(Shown(kSelect + "TroopEntityBoost"));
}

TEST_F(BattleHudTest, ACollapsedPanelShowsItsFacesTopRowWholeAndNothingCutInHalf) {
    StartBattle();
    Click(kPanel + "TroopPanelButton");  // collapsed
    // Walks the visible widgets under one face and returns how many lie wholly above the screen's
    // lower edge. A widget that crosses the edge fails the test by name.
    const auto checkFace = [](const std::string& face) {
        int whole = 0;
        std::vector<engine::GameObject*> open{Widget(kPanel + face)};
        while (!open.empty()) {
            engine::GameObject* object = open.back();
            open.pop_back();
            for (const auto& child : object->Children()) {
                // A hidden child is not followed, so nothing below it is checked either, even if
                // it is active itself.
                if (child->ActiveSelf()) {
                    open.push_back(child.get());
                }
            }
            const auto* rect = object->GetComponent<engine::LayoutRect>();
            const bool drawn = object->GetComponent<engine::Text>() || object->GetComponent<engine::Image>();
            // Objects without a text or an image draw nothing that could be cut. The face itself
            // is left out because it is the container of the row and of what lies below it. Its
            // children were pushed before this line, so they are still visited.
            if (!rect || !drawn || object == Widget(kPanel + face)) {
                continue;
            }
            const engine::Rect onScreen = rect->ScreenRect();
            // The lower edge is y = 0. A widget from 5 to 45 is whole and one from -60 to -20 is
            // out of sight, so both pass; one from -10 to 20 is cut and fails.
            EXPECT_TRUE(onScreen.min.y >= 0 || onScreen.max.y <= 0)
                << face << ": " << object->Name() << " shows from " << onScreen.min.y << " to "
                << onScreen.max.y;
            whole += onScreen.min.y >= 0 ? 1 : 0;
        }
        return whole;
    };
    // The minimum is needed because a face that had slid away completely would pass the check for
    // cut widgets with a count of 0.
    EXPECT_GE(checkFace("TroopListPanel"), 5) << "the five tabs";
    Select(Spawn(kTank, true, {6, 0, 0}));
    ASSERT_TRUE(Shown(kPanel + "TroopSelectPanel"));
    EXPECT_GE(checkFace("TroopSelectPanel"), 1) << "the unit's name";
    EXPECT_GE(Widget<engine::LayoutRect>(kSelect + "TroopEntityName")->ScreenRect().min.y, 0);
}

TEST_F(BattleHudTest, ATabOfACollapsedPanelBringsItUpAndTheHomeButtonFramesTheBaseAgain) {
    // Done for the whole list and before StartBattle, so the wider bounds are in place when the
    // battle first sets the camera.
    for (const StageInfo* normal : InfoManager::One->NormalStageList) {
        auto& stage = const_cast<StageInfo&>(*normal);  // room for the camera to frame the base
        stage.Top = 30;
        stage.Bottom = -80;
    }
    StartBattle();
    Click(kPanel + "TroopPanelButton");
    Click(kPanel + "TroopListPanel/Tabs/Tank");
    EXPECT_EQ(Widget<engine::LayoutRect>("RunningPanel/TroopPanel")->AnchoredPosition(),
              engine::Vector2(0, 245));

    CameraController& camera = *CameraController::One;
    // Taken after the battle has framed the base, and used below as the place the home button has
    // to return to.
    const engine::Vector3 start = camera.GetTransform().Position();
    // Projects the base again at each call, so the result follows the camera as it moves.
    const auto baseShownAt = [] {
        return engine::Camera::Main()->WorldToScreenPoint(BaseManager::One->GetBasePosition()).y;
    };
    EXPECT_NEAR(baseShownAt(), camera.HomeScreenHeight(), 1) << "the battle starts with the base framed";
    // Pushes the camera 12 along z, since the button would otherwise have nothing to undo. The z
    // position and the base's height on screen are then both checked.
    camera.GetTransform().SetPosition(start + engine::Vector3(0, 0, 12));
    Click(kPanel + "HomeButton");
    EXPECT_NEAR(camera.GetTransform().Position().z, start.z, 1e-3f);
    EXPECT_NEAR(baseShownAt(), camera.HomeScreenHeight(), 1);
}

TEST_F(BattleHudTest, ABombardmentWaitingForItsTargetAsksForATapOnTheMap) {
    // Not a first bombardment, which the first-play hints teach in place of this line.
    PlayerData::One->SetHintDone(static_cast<int>(FirstPlayHint::TargetSupport));
    StartBattle();
    EXPECT_FALSE(Shown("RunningPanel/TargetHint"));
    // The manager is called directly, without a card. A step runs after the call and after the
    // cancelling, so the HUD has a frame to show or hide the line.
    BaseManager::One->SupportAttackPrepare(Support(battle_test::kBombardment));
    Steps(1);
    EXPECT_TRUE(Shown("RunningPanel/TargetHint"));
    BaseManager::One->SupportAttackCancel();
    Steps(1);
    EXPECT_FALSE(Shown("RunningPanel/TargetHint"));
}

}  // namespace
}  // namespace battle_ui_test
