// The troop list on the real screens: which records get buttons, the five tabs and the strip
// width, the buttons' faces, and their masks through training, cancelling, cool-downs and a
// bombardment waiting for its target, and the strip that a finger slides.

#include "battle/BaseManager.h"
#include "battle/SupportController.h"
#include "battle/TimeSequenceController.h"
#include "battle_ui/ScreensFixture.h"
#include "battle_ui/TroopItem.h"
#include "battle_ui/TroopListController.h"
#include "engine_interfaces/Gestures.h"
#include "shell/CameraController.h"
#include "tables/InfoManager.h"
#include "tables/SupportInfo.h"

#include <gtest/gtest.h>

namespace battle_ui_test {
namespace {

using battle_test::kBombardment;
using battle_test::kFundsSupport;
using battle_test::kInfantry;
using battle_test::kTower;

class TroopListTest : public ScreensFixture {
protected:
    // The constructor has already built the canvas by now, so the list that One points to is there
    // when the battle starts.
    void SetUp() override { StartBattle(); }

    static TroopListController& List() { return *TroopListController::One; }

    /// The button of troop or support record `id` on tab `bid`.
    static TroopItem* Button(int bid, int id) {
        // A button carries either a troop record or a support record. The troop is asked first,
        // and the support is read only when there is none.
        for (TroopItem* item : List().TabItems(bid)) {
            const int itemId = item->GetTroopInfo() ? item->GetTroopInfo()->ID : item->GetSupportInfo()->ID;
            if (itemId == id) {
                return item;
            }
        }
        // ADD_FAILURE is used because the fatal macros cannot return from a function that gives
        // back a value.
        ADD_FAILURE() << "no button " << id << " on tab " << bid;
        return nullptr;
    }
    /// Presses the button as a player would; it must take the press (shown, on its tab).
    static void Press(TroopItem* item) { EXPECT_TRUE(item->Produce->Click()); }
    // Reads the mask's own flag and not its parents', so the answer does not depend on whether the
    // button's tab is showing.
    static bool MaskShown(const TroopItem* item) { return item->Mask->Owner().ActiveSelf(); }
    static int Funds() { return BaseManager::One->GetResource(); }
    static float StripWidth() { return List().Content->Owner().GetComponent<engine::LayoutRect>()->Size().x; }
};

TEST_F(TroopListTest, TabsHoldTheBaseRecordsOfTheirKindAndSizeTheStripToThem) {
    // Star 0 records of kinds 0 to 3 (the enemy's infantry rows too), the headquarters (kind 100)
    // and the tank's star 1 left out; every support.
    const size_t expected[] = {3, 1, 1, 1, 4};
    const char* tabs[] = {"Infantry", "Armor", "Tank", "Defence", "Suport"};
    const std::string tabPath = "RunningPanel/TroopPanel/TroopListPanel/Tabs/";
    EXPECT_EQ(List().AllItems().size(), 10u);
    EXPECT_EQ(List().CurrentBID(), 0) << "a battle starts on the infantry";
    for (int bid = 0; bid < 5; ++bid) {
        Click(tabPath + tabs[bid]);
        ASSERT_EQ(List().TabItems(bid).size(), expected[bid]) << tabs[bid];
        // Goes through all buttons and not just this tab's, so one left active by the previous tab
        // is caught too.
        for (TroopItem* item : List().AllItems()) {
            const auto& shown = List().TabItems(bid);
            EXPECT_EQ(item->Owner().ActiveSelf(), std::find(shown.begin(), shown.end(), item) != shown.end());
        }
        for (int other = 0; other < 5; ++other) {
            EXPECT_EQ(Grey(tabPath + tabs[other]), other != bid) << tabs[bid] << " shown, " << tabs[other];
        }
        // Each button takes 200 and each gap between two takes 12: three buttons give 600 + 24 =
        // 624, four give 800 + 36 = 836, and a single one gives 200 with no gap.
        const float count = static_cast<float>(expected[bid]);
        EXPECT_FLOAT_EQ(StripWidth(), 200 * count + 12 * (count - 1)) << tabs[bid];
    }
    // Another tab id hides nothing and shows nothing; the strip collapses to minus one gap.
    List()._changeTroopList(7, false);
    EXPECT_FLOAT_EQ(StripWidth(), -12);
    // Tab 4 was the last one clicked in the loop, so its buttons are the ones that must still be
    // active.
    EXPECT_TRUE(List().TabItems(4).front()->Owner().ActiveSelf());
}

TEST_F(TroopListTest, ButtonsShowTheirRecordAndSupportsTheirOwnFace) {
    TroopItem* infantry = Button(0, kInfantry);
    EXPECT_EQ(infantry->Name->GetText(), "troop1");
    EXPECT_EQ(infantry->Cost->GetText(), "10");
    EXPECT_EQ(infantry->Space->GetText(), "2");
    EXPECT_TRUE(infantry->CostIcon->Owner().ActiveSelf());
    EXPECT_FALSE(infantry->Country->Owner().ActiveSelf());
    EXPECT_FALSE(MaskShown(infantry));

    TroopItem* funds = Button(4, kFundsSupport);
    EXPECT_EQ(funds->Name->GetText(), "support2");
    EXPECT_FALSE(funds->Cost->Owner().ActiveSelf());
    EXPECT_FALSE(funds->SpaceIcon->Owner().ActiveSelf());
    EXPECT_EQ(funds->Backround->GetSprite()->Path(), UiSprite("Categories_IconBg3"));
    // The fixture records name no portrait: the stand-in is shown at its own size.
    EXPECT_EQ(funds->Header->GetSprite()->Path(), UiSprite("TA_icon_13"));
    EXPECT_EQ(funds->Header->GetLayoutRect()->Size(), funds->Header->GetSprite()->Size());
}

TEST_F(TroopListTest, ATrainingTroopShowsItsMaskFallingAndAClickRefundsIt) {
    TroopItem* infantry = Button(0, kInfantry);
    // Taken before the first press, so the cost and the refund are both measured against the same
    // amount.
    const int funds = Funds();
    Press(infantry);
    EXPECT_EQ(Funds(), funds - 10);
    ASSERT_TRUE(MaskShown(infantry));
    RunSeconds(0.9f);  // within the first second: no income yet
    // The mask starts full and falls evenly: 1 - 0.9 / 5 = 0.82. The tolerance of 0.01 is 0.05 s
    // of training, enough for the rounding to whole frames.
    EXPECT_NEAR(infantry->Mask->FillAmount(), 0.82f, 0.01f) << "0.9 s of a 5 s training";

    Press(infantry);
    EXPECT_EQ(Funds(), funds) << "the whole cost comes back";
    EXPECT_FALSE(MaskShown(infantry));
    // The timed run must be gone as well as the mask, or the refunded unit could still be
    // delivered later.
    EXPECT_EQ(TimeSequenceController::One->Find(infantry), nullptr);

    // Counted after the cancelled run, so the one extra unit below can only come from the second
    // training.
    const size_t units = BaseManager::One->GetTroopEntities().size();
    Press(infantry);
    RunSeconds(5.1f);
    EXPECT_FALSE(MaskShown(infantry));
    EXPECT_FALSE(infantry->IsProducing());
    EXPECT_EQ(BaseManager::One->GetTroopEntities().size(), units + 1) << "the trained unit is delivered";
}

TEST_F(TroopListTest, ADefenceButtonStartsPlacementAndIgnoresClicksWhileBuilding) {
    // Five seconds of training keep the mask up well past the 0.1 s stepped below. It is set
    // before the press, so the run uses it.
    const_cast<TroopInfo&>(Troop(kTower)).Traning = 5;
    // The tab has to be opened first, because a button takes a press only while it is shown.
    Click("RunningPanel/TroopPanel/TroopListPanel/Tabs/Defence");
    TroopItem* tower = Button(3, kTower);
    Press(tower);
    EXPECT_TRUE(BaseManager::One->IsPrepareDefender());
    EXPECT_FALSE(MaskShown(tower)) << "the run starts once the placement is confirmed";
    EXPECT_TRUE(Shown("RunningPanel/PrepareDefenderTips"));

    Click("RunningPanel/PrepareDefenderTips/PrepareDefenderConfirm");  // the building starts building
    RunSeconds(0.1f);
    ASSERT_TRUE(MaskShown(tower));
    // The same second press calls off and refunds an infantry training; here the mask has to stay.
    Press(tower);
    EXPECT_TRUE(MaskShown(tower)) << "a building under way cannot be called off here";
}

TEST_F(TroopListTest, ASupportCoolsDownAndABombardmentWaitsAnimatedUntilClickedAgain) {
    Click("RunningPanel/TroopPanel/TroopListPanel/Tabs/Suport");
    TroopItem* funds = Button(4, kFundsSupport);
    Press(funds);
    RunSeconds(0.1f);
    ASSERT_TRUE(MaskShown(funds));
    // No time passes between the two readings, so they can be compared exactly. A press that
    // restarted or ended the cool-down would show up as a different fill or a hidden mask.
    const float fill = funds->Mask->FillAmount();
    Press(funds);
    EXPECT_TRUE(MaskShown(funds));
    EXPECT_FLOAT_EQ(funds->Mask->FillAmount(), fill) << "a cooling support ignores clicks";

    TroopItem* bombardment = Button(4, kBombardment);
    Press(bombardment);
    EXPECT_TRUE(bombardment->SelectAnimation->Owner().ActiveSelf());
    EXPECT_FALSE(MaskShown(bombardment)) << "no cool-down before the target is chosen";
    // The path is copied as text, since the image's sprite is replaced as the animation runs.
    const std::string first = bombardment->SelectAnimation->GetSprite()->Path();
    // At 0.1 s a frame, 0.12 s is past the first change and short of the second.
    RunSeconds(0.12f);
    EXPECT_NE(bombardment->SelectAnimation->GetSprite()->Path(), first) << "the frame moves on at 10 per second";

    Press(bombardment);
    EXPECT_FALSE(bombardment->SelectAnimation->Owner().ActiveSelf());
    EXPECT_EQ(BaseManager::One->GetPrepareSupportInfo(), nullptr);
    EXPECT_TRUE(SupportController::One->CanSupport(Support(kBombardment))) << "a cancelled call is ready at once";
}

TEST_F(TroopListTest, ASlideOfTheStripScrollsItWithoutCallingOrMovingTheCameraAndATabBringsItBack) {
    // The fixture's four supports fit the shipped strip; a narrower view makes them overflow.
    auto* view = Widget<engine::ScrollView>("RunningPanel/TroopPanel/TroopListPanel/Scroll");
    ASSERT_NE(view, nullptr);
    // The four supports need 836, so a view of 500 leaves 336 to scroll.
    view->Owner().GetComponent<engine::LayoutRect>()->SetWidth(500);
    Click("RunningPanel/TroopPanel/TroopListPanel/Tabs/Suport");
    // Works out the place anew on each call, because the buttons move with the strip.
    const auto centre = [](const TroopItem* item) {
        return item->Owner().GetComponent<engine::LayoutRect>()->ScreenRect().Center();
    };
    // One finger goes down, moves once and lifts at the end point, with no frame stepped in
    // between.
    const auto slide = [](const engine::Vector2& from, float dx) {
        engine::Gestures::TouchDown(1, from);
        engine::Gestures::TouchMove(1, from + engine::Vector2(dx, 0));
        engine::Gestures::TouchUp(1, from + engine::Vector2(dx, 0));
    };
    // Either sign counts as a call: an ordinary support shows its cool-down mask, while a
    // bombardment shows the selection animation until its target is chosen.
    const auto called = [](const TroopItem* item) {
        return MaskShown(item) || item->SelectAnimation->Owner().ActiveSelf();
    };
    // The camera follows the swipes and drags of the field; count what reaches it.
    int fieldMotions = 0;
    for (engine::GestureEvent event : {engine::GestureEvent::Swipe, engine::GestureEvent::Drag}) {
        engine::Gestures::Add(event, [&fieldMotions](const engine::Gesture&) { ++fieldMotions; });
    }
    const engine::Vector3 camera = CameraController::One->GetTransform().Position();
    const std::vector<TroopItem*> supports = List().TabItems(4);
    ASSERT_FALSE(supports.empty());

    slide(centre(supports.front()), -200);
    EXPECT_GT(view->Offset(), 0);
    for (const TroopItem* item : supports) {
        EXPECT_FALSE(called(item)) << "the button under the finger was not pressed";
    }
    EXPECT_EQ(fieldMotions, 0) << "the battlefield did not see the slide";
    EXPECT_EQ(CameraController::One->GetTransform().Position(), camera);
    // The control for the zero above: the same movement started outside the strip does reach the
    // handlers, so the counter is known to work.
    slide({540, 1200}, -200);
    EXPECT_GT(fieldMotions, 0) << "the same slide over the field reaches it";

    // Sliding back 400 after only 200 forward would overshoot, so the offset must stop at 0 and
    // not go negative.
    slide(view->Owner().GetComponent<engine::LayoutRect>()->ScreenRect().Center(), 400);
    EXPECT_EQ(view->Offset(), 0) << "slid back to its start";
    engine::Gestures::Tap(centre(supports.front()));
    EXPECT_TRUE(called(supports.front())) << "a tap still calls the support";

    // The offset must be nonzero before the tab changes, or the reset could not be seen.
    view->SetOffset(100);
    Click("RunningPanel/TroopPanel/TroopListPanel/Tabs/Infantry");
    EXPECT_EQ(view->Offset(), 0) << "a new tab starts at the strip's start";
    // The content's position is checked besides the offset, so the buttons themselves are known to
    // have moved back.
    EXPECT_EQ(List().Content->Owner().GetTransform().LocalPosition(), engine::Vector3(0, 0, 0));
}

TEST_F(TroopListTest, APriceTheBaseCannotPayShowsRedUntilItCan) {
    TroopItem* infantry = Button(0, kInfantry);
    TroopItem* tower = Button(3, kTower);
    const engine::Vector4 gold = infantry->Cost->GetColor();
    const engine::Vector4 white = infantry->Space->GetColor();
    BaseManager::One->AddResource(50 - Funds());  // the tower costs 60, the infantry 10
    Steps(1);
    EXPECT_EQ(infantry->Cost->GetColor(), gold);
    EXPECT_NE(tower->Cost->GetColor(), gold) << "60 with 50 in hand";
    EXPECT_EQ(tower->Space->GetColor(), white) << "room enough for it";
    BaseManager::One->AddResource(10);
    Steps(1);
    EXPECT_EQ(tower->Cost->GetColor(), gold) << "exactly the price is enough";
    // The population: the infantry needs 2, so a limit one short of that turns it red.
    BaseManager::One->AddStageSpaceLimit(1 - BaseManager::One->GetTotalSpace());
    Steps(1);
    EXPECT_NE(infantry->Space->GetColor(), white);
    EXPECT_EQ(infantry->Cost->GetColor(), gold);
}

TEST_F(TroopListTest, SupportButtonsSayWhatTheyDoTheirCoolDownAndThatTheyAreFree) {
    const struct {
        int id;
        const char* effect;
    } cases[] = {{battle_test::kSpaceSupport, "人口上限+"},
                 {kFundsSupport, "资金+"},
                 {kBombardment, "炮击"},
                 {battle_test::kNoEffectSupport, "暂无效果"}};
    for (const auto& c : cases) {
        TroopItem* item = Button(4, c.id);
        const SupportInfo& info = Support(c.id);
        EXPECT_TRUE(item->SupportLines->ActiveSelf()) << c.id;
        EXPECT_EQ(item->Effect->GetText().rfind(c.effect, 0), 0u) << item->Effect->GetText();
        EXPECT_EQ(item->CoolDown->GetText(), std::to_string(info.Traning) + "秒");
    }
    EXPECT_EQ(Button(4, kFundsSupport)->Effect->GetText(),
              "资金+" + std::to_string(Support(kFundsSupport).Resource));
    EXPECT_EQ(Button(4, kBombardment)->Effect->GetText(),
              "炮击" + std::to_string(Support(kBombardment).BulletCount) + "发");
    EXPECT_FALSE(Button(0, kInfantry)->SupportLines->ActiveSelf())
        << "troop buttons show their prices instead";
}

TEST_F(TroopListTest, ArrowsShowWhichEndOfTheStripHidesButtons) {
    const std::string list = "RunningPanel/TroopPanel/TroopListPanel/";
    auto* view = Widget<engine::ScrollView>(list + "Scroll");
    Click(list + "Tabs/Suport");
    Steps(1);
    EXPECT_FALSE(Shown(list + "ScrollLeft"));
    EXPECT_FALSE(Shown(list + "ScrollRight")) << "the fixture's four supports fit the strip";
    view->Owner().GetComponent<engine::LayoutRect>()->SetWidth(500);
    const struct {
        float offset;  // share of the range
        bool left;
        bool right;
    } cases[] = {{0, false, true}, {0.5f, true, true}, {1, true, false}};
    for (const auto& c : cases) {
        view->SetOffset(view->ScrollRange() * c.offset);
        Steps(1);
        EXPECT_EQ(Shown(list + "ScrollLeft"), c.left) << c.offset;
        EXPECT_EQ(Shown(list + "ScrollRight"), c.right) << c.offset;
    }
}

TEST_F(TroopListTest, LeavingTheBattleRemovesEveryButton) {
    // A training is left under way, so the clean-up has to cope with a button that is still
    // producing.
    Press(Button(0, kInfantry));
    LeaveBattle();
    // The list object itself outlives the battle. Its full list, the children on screen and the
    // tab lists must all be emptied.
    EXPECT_TRUE(List().AllItems().empty());
    EXPECT_TRUE(List().Content->Owner().Children().empty());
    EXPECT_TRUE(List().TabItems(4).empty());
}

}  // namespace
}  // namespace battle_ui_test
