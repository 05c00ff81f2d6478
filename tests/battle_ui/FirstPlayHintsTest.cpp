// The first battle's hints on the real screens: they take turns as the battle allows, each
// goes for good once the player has done its action (stored), only the first stage teaches,
// and the banner covers no control and takes no touch.

#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "battle_ui/FirstPlayHints.h"
#include "battle_ui/ScreensFixture.h"
#include "battle_ui/TroopItem.h"
#include "battle_ui/TroopListController.h"
#include "engine_interfaces/Camera.h"
#include "engine_interfaces/Gestures.h"
#include "engine_interfaces/Services.h"
#include "engine_interfaces/Settings.h"
#include "game_flow/PlayerData.h"
#include "shell/UIController.h"
#include "tables/StageInfo.h"
#include "units/MovableEntity.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace battle_ui_test {
namespace {

using battle_test::kBombardment;
using battle_test::kFortPosition;
using battle_test::kInfantry;

// Plays battles by taps, drags and card clicks and follows which hint is on screen. Hint() tells
// what shows now and Stored() what the settings keep; the tests use both, because a finished hint
// has to leave the screen and also be recorded. A battle must be started and stepped before a hint
// is expected, and the stage index and the hints already done are set before that start.
class FirstPlayHintsTest : public ScreensFixture {
protected:
    // Runs after the base fixture's constructor, which must have PlayerData ready by then, and
    // before a test starts its battle. Stage 0 is the one that teaches; a test that wants another
    // sets it itself.
    FirstPlayHintsTest() { PlayerData::One->SetCurrentStageIndex(0); }

    static std::optional<FirstPlayHint> Hint() { return FirstPlayHints::One->Shown(); }
    static bool BannerShown() { return Shown("RunningPanel/FirstPlayHints/Banner"); }
    // Each hint has the bit numbered by its enum value. With bits = 5 (binary 101), value 2 gives
    // 5 >> 2 & 1 = 1, done, and value 1 gives 0, not done. The shift binds tighter than the &. The
    // bits are read from the settings and not from PlayerData, so this shows that the hint was
    // really stored.
    static bool Stored(FirstPlayHint hint) {
        const int bits = engine::Services::GetSettings().GetInt(PlayerData::KeyHintsDone, 0);
        return (bits >> static_cast<int>(hint) & 1) != 0;
    }
    static engine::Rect BannerRect() {
        return Widget<engine::LayoutRect>("RunningPanel/FirstPlayHints/Banner")->ScreenRect();
    }
    // A card holds either a troop or a support, so the support's ID is read only where there is no
    // troop record. A missing card is recorded as a failure, which by itself does not end the
    // test.
    static TroopItem* Card(int bid, int id) {
        for (TroopItem* item : TroopListController::One->TabItems(bid)) {
            const int itemId = item->GetTroopInfo() ? item->GetTroopInfo()->ID : item->GetSupportInfo()->ID;
            if (itemId == id) {
                return item;
            }
        }
        ADD_FAILURE() << "no card " << id;
        return nullptr;
    }
    static void TapScreen(const engine::Vector2& point) { engine::Gestures::Tap(point); }
    static engine::Vector2 ScreenOf(const engine::Vector3& world) {
        const engine::Vector3 screen = engine::Camera::Main()->WorldToScreenPoint(world);
        return {screen.x, screen.y};
    }
    // The cast gives null for an entity that cannot move, and the loop passes over it. The result
    // is nullptr while the player has no movable unit.
    static MovableEntity* FirstUnit() {
        for (TroopEntity* unit : BaseManager::One->GetTroopEntities()) {
            if (auto* movable = dynamic_cast<MovableEntity*>(unit)) {
                return movable;
            }
        }
        return nullptr;
    }
};

TEST_F(FirstPlayHintsTest, HintsTakeTurnsAsTheBattleAllowsAndEachGoesForGoodOnceItsActionIsDone) {
    // Set before the battle starts; the drag at the end of this test needs the room.
    StageInfo& stage = const_cast<StageInfo&>(Stage(1));  // room for the camera to slide
    stage.Top = 20;
    stage.Left = -10;
    stage.Bottom = -30;
    stage.Right = 10;
    StartBattle();
    Steps(1);
    ASSERT_EQ(Hint(), FirstPlayHint::TrainUnit) << "no unit to move or send to a fort yet";
    EXPECT_TRUE(BannerShown());
    EXPECT_EQ(TextOf("RunningPanel/FirstPlayHints/Banner/Text"),
              FirstPlayHints::Words(FirstPlayHint::TrainUnit));
    // The extra 0.1 s carries the clock just past the change of turn. After one more full turn it
    // is again 0.1 s into a turn, and with two hints that fit the first is back.
    RunSeconds(FirstPlayHints::kTurnSeconds + 0.1f);
    EXPECT_EQ(Hint(), FirstPlayHint::LookAround) << "the turn passes to the next that fits";
    RunSeconds(FirstPlayHints::kTurnSeconds);
    EXPECT_EQ(Hint(), FirstPlayHint::TrainUnit) << "and comes round again";

    EXPECT_TRUE(Card(0, kInfantry)->Produce->Click());
    Steps(1);
    EXPECT_TRUE(Stored(FirstPlayHint::TrainUnit));
    EXPECT_EQ(Hint(), FirstPlayHint::LookAround);
    RunSeconds(6);  // the infantry is delivered
    MovableEntity* unit = FirstUnit();
    ASSERT_NE(unit, nullptr);
    RunSeconds(FirstPlayHints::kTurnSeconds);
    EXPECT_EQ(Hint(), FirstPlayHint::MoveUnit) << "now there is a unit to move";

    // The first tap selects the unit and the second orders it to the fort. The selection is
    // asserted in between because the second tap is an order only while a unit is selected.
    TapScreen(ScreenOf(unit->GetPosition()));
    ASSERT_EQ(BaseManager::One->GetSelectedEntity(), unit);
    TapScreen(ScreenOf(kFortPosition));  // a move order to the fort
    Steps(1);
    EXPECT_TRUE(Stored(FirstPlayHint::MoveUnit));
    EXPECT_EQ(Hint(), FirstPlayHint::TakeFort);
    // The fixture's units do not drive themselves: the unit is put where the order leads.
    unit->Owner().GetTransform().SetPosition(kFortPosition + engine::Vector3(2, 0, 0));
    // Taking the fort needs time, so the test waits for the stored bit and not for a set number of
    // steps.
    ASSERT_TRUE(world.RunUntil([] { return Stored(FirstPlayHint::TakeFort); }, 100))
        << "standing in the fort's circle does what the fort hint asks";
    EXPECT_NE(Hint(), FirstPlayHint::TakeFort);

    // A drag by one finger, number 0, that begins on open ground. All three calls use the same
    // finger, and the finger lifts where the move ended, 150 further along y.
    const engine::Vector2 open = ScreenOf({0, 0, 5});
    engine::Gestures::TouchDown(0, open);
    engine::Gestures::TouchMove(0, open + engine::Vector2(0, 150));
    engine::Gestures::TouchUp(0, open + engine::Vector2(0, 150));
    Steps(1);
    EXPECT_TRUE(Stored(FirstPlayHint::LookAround));
    // The four hints on training, moving, the fort and looking around are stored by now, and the
    // fifth needs a bombardment that waits for its target.
    EXPECT_EQ(Hint(), std::nullopt) << "nothing left to teach but a bombardment";
    EXPECT_FALSE(BannerShown());
}

TEST_F(FirstPlayHintsTest, ABombardmentWaitingForItsTargetIsTaughtOnceInPlaceOfTheTargetLine) {
    StartBattle();
    Click("RunningPanel/TroopPanel/TroopListPanel/Tabs/Suport");
    TroopItem* bombardment = Card(4, kBombardment);
    // Clicking the card does not strike yet: the bombardment then waits for a target, which the
    // tap on the map gives further down.
    EXPECT_TRUE(bombardment->Produce->Click());
    Steps(1);
    EXPECT_EQ(Hint(), FirstPlayHint::TargetSupport) << "it comes before every other";
    EXPECT_FALSE(Shown("RunningPanel/TargetHint")) << "one line says it, not two";
    TapScreen(ScreenOf({0, 0, 10}));
    Steps(1);
    EXPECT_TRUE(Stored(FirstPlayHint::TargetSupport));
    EXPECT_NE(Hint(), FirstPlayHint::TargetSupport);

    // Prepared through the manager and not through the card, so only the stored hint decides which
    // of the two lines asks for the target.
    BaseManager::One->SupportAttackPrepare(Support(kBombardment));  // the next call
    Steps(1);
    EXPECT_NE(Hint(), FirstPlayHint::TargetSupport);
    EXPECT_TRUE(Shown("RunningPanel/TargetHint")) << "from then on the HUD's own line asks";
}

TEST_F(FirstPlayHintsTest, OnlyTheFirstStageTeachesAndOnlyWhatIsNotDoneYet) {
    // Replaces the stage index that the constructor set, and has to do so before the battle
    // starts.
    PlayerData::One->SetCurrentStageIndex(1);
    StartBattle();
    Steps(200);  // its opening story comes up and holds the battle; no hint shows, before or after
    EXPECT_EQ(Hint(), std::nullopt);
    // Each battle is left before the next one starts, as the three parts of this test share one
    // set of screens.
    LeaveBattle();

    StartBattle(RunState::LoadEndlessBattle);
    Steps(2);
    EXPECT_EQ(Hint(), std::nullopt) << "nor does the endless map";
    LeaveBattle();

    // Marks each hint but one as done, the bombardment's included, so the rotation has a single
    // hint left.
    for (int hint = 0; hint < FirstPlayHints::kHintCount; ++hint) {
        if (hint != static_cast<int>(FirstPlayHint::LookAround)) {
            PlayerData::One->SetHintDone(hint);
        }
    }
    PlayerData::One->SetCurrentStageIndex(0);
    StartBattle();
    // Long enough for two changes of turn. With one hint left, the turn has to come back to that
    // same hint.
    RunSeconds(FirstPlayHints::kTurnSeconds * 2);
    EXPECT_EQ(Hint(), FirstPlayHint::LookAround) << "the one hint not yet done, all along";
}

TEST_F(FirstPlayHintsTest, AStoryBoxOrThePauseMenuHoldingTheBattleSpeaksAlone) {
    StartBattle();
    Steps(1);
    ASSERT_EQ(Hint(), FirstPlayHint::TrainUnit);
    BattleController& battle = *BattleController::One;
    // Two ways of holding a battle, each with the call that ends it. The lambdas capture nothing,
    // so they convert to plain function pointers and the battle is passed in.
    const std::pair<void (*)(BattleController&), void (*)(BattleController&)> holds[] = {
        {[](BattleController& b) { b.BattleStop(); }, [](BattleController& b) { b.BattleMoveOn(); }},
        {[](BattleController& b) { b.SetPaused(true); }, [](BattleController& b) { b.SetPaused(false); }},
    };
    // Each round ends with the hint back on screen, which is where the next one starts. The few
    // steps in all are far less than a turn, so the hint cannot have changed by rotation.
    for (const auto& [hold, release] : holds) {
        hold(battle);
        Steps(1);
        EXPECT_EQ(Hint(), std::nullopt);
        EXPECT_FALSE(BannerShown());
        release(battle);
        Steps(1);
        EXPECT_EQ(Hint(), FirstPlayHint::TrainUnit) << "back once the battle goes on";
    }
}

TEST_F(FirstPlayHintsTest, TheBannerCoversNoControlAndATapOnItReachesWhatLiesUnder) {
    StartBattle();
    Steps(1);
    ASSERT_TRUE(BannerShown());
    // The panel's buttons move with it, so they are checked with the panel up and then again with
    // it collapsed.
    for (const bool panelShown : {true, false}) {
        if (!panelShown) {
            Click("RunningPanel/TroopPanel/TroopPanelButton");
        }
        for (const engine::Button* button :
             UIController::One->Owner().GetComponentsInChildren<engine::Button>()) {
            const engine::Rect control = button->Owner().GetComponent<engine::LayoutRect>()->ScreenRect();
            const engine::Rect banner = BannerRect();
            // Two rectangles are apart when a gap separates them along x or along y. The
            // comparison is strict: a control that ends at x = 100 where the banner begins at 100
            // counts as covered.
            const bool apart = control.max.x < banner.min.x || control.min.x > banner.max.x ||
                               control.max.y < banner.min.y || control.min.y > banner.max.y;
            EXPECT_TRUE(apart) << button->Owner().Name() << " lies under the banner";
        }
    }

    // Even put over a button, the banner lets the tap through to it.
    auto* banner = Widget<engine::LayoutRect>("RunningPanel/FirstPlayHints/Banner");
    const engine::Vector2 arrow =
        Widget<engine::LayoutRect>("RunningPanel/TroopPanel/TroopPanelButton")->ScreenRect().Center();
    banner->SetScreenPosition(arrow);
    ASSERT_TRUE(BannerRect().Contains(arrow));
    // Read before the tap. The panel button mirrors its arrow at each click, so a changed scale
    // proves that the click arrived. The loop has left the panel collapsed, so this tap brings it
    // up again.
    const engine::Vector3 arrowScale =
        Widget("RunningPanel/TroopPanel/TroopPanelButton")->GetTransform().LocalScale();
    TapScreen(arrow);
    EXPECT_NE(Widget("RunningPanel/TroopPanel/TroopPanelButton")->GetTransform().LocalScale(), arrowScale)
        << "the panel button took the tap";
}

}  // namespace
}  // namespace battle_ui_test
