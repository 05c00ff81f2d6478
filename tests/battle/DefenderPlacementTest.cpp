// Placing a defence building: paid at once, a ghost under the screen centre, dragged by touch
// (the camera keeps still meanwhile), checked for the navigation mesh around it and for room
// (the 2·r rule), then confirmed or cancelled.

#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "battle_ui/BattleUIController.h"
#include "engine_interfaces/Camera.h"
#include "engine_interfaces/Gestures.h"
#include "engine_interfaces/Navigation.h"
#include "engine_interfaces/ui/Button.h"
#include "engine_interfaces/ui/Canvas.h"
#include "engine_interfaces/ui/Image.h"
#include "engine_interfaces/ui/LayoutRect.h"
#include "shell/CameraController.h"
#include "support/BattleFixture.h"
#include "tables/InfoManager.h"
#include "tables/StageInfo.h"
#include "tables/TroopInfo.h"
#include "units/DefenderEntity.h"
#include "units/MovableEntity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace battle_test {
namespace {

using engine::Gestures;
using engine::Vector2;
using engine::Vector3;

class DefenderPlacementTest : public BattleFixture {
protected:
    void SetUp() override {
        // Room for the camera to slide over the field, whichever normal stage is played.
        for (const StageInfo* normal : InfoManager::One->NormalStageList) {
            auto& stage = const_cast<StageInfo&>(*normal);
            stage.Top = 30;
            stage.Left = -30;
            stage.Bottom = -30;
            stage.Right = 30;
        }
        StartBattle();
        // Over the field's middle, where the drags below are aimed (the start frames the base).
        engine::Camera::Main()->GetTransform().SetPosition({0, 100, 0});
        _addPrompt();
    }

    /// [pixels] where the main camera shows a world point.
    static Vector2 ScreenOf(const Vector3& world) {
        const Vector3 screen = engine::Camera::Main()->WorldToScreenPoint(world);
        return {screen.x, screen.y};
    }

    /// One finger from `from` to `to` [world] in five steps, as the player drags.
    static void DragOnScreen(const Vector3& from, const Vector3& to) {
        const Vector2 start = ScreenOf(from);
        const Vector2 end = ScreenOf(to);
        Gestures::TouchDown(1, start);
        for (int i = 1; i <= 5; ++i) {
            Gestures::TouchMove(1, start + (end - start) * (static_cast<float>(i) / 5));
        }
        Gestures::TouchUp(1, end);
    }

    /// The HUD's verdict on the spot: the confirm button's face.
    bool SpotShownValid() const {
        const engine::Image* face = _confirm->Owner().GetComponent<engine::Image>();
        return face->GetSprite() == BattleUIController::One->NormalConfirmSprite;
    }
    bool PromptShown() const { return _confirm->Owner().Parent()->ActiveInHierarchy(); }
    /// [pixels] where the prompt is on the screen.
    Vector2 PromptPosition() const {
        return _confirm->Owner().Parent()->GetComponent<engine::LayoutRect>()->ScreenPosition();
    }

    static void SetRadius(float radius) {
        const_cast<TroopInfo&>(InfoManager::One->AllTroopDic.At(kTower)).Radius = radius;
    }

private:
    // The placement prompt of the battle panel: a holder with the confirm button.
    void _addPrompt() {
        engine::GameObject* canvas = engine::GameObject::Create("PromptCanvas");
        canvas->AddComponent<engine::Canvas>();
        engine::GameObject* prompt = engine::GameObject::Create("Prompt", canvas);
        prompt->AddComponent<engine::LayoutRect>();
        engine::GameObject* confirm = engine::GameObject::Create("Confirm", prompt);
        confirm->AddComponent<engine::LayoutRect>()->SetSizeDelta({80, 80});
        confirm->AddComponent<engine::Image>();
        _confirm = confirm->AddComponent<engine::Button>();
        BattleUIController& hud = *BattleUIController::One;
        hud.PrepareDefenderConfirm = _confirm;
        hud.NormalConfirmSprite = std::make_shared<engine::Sprite>("Normal", "", "", Vector2(80, 80));
        hud.DisableConfirmSprite = std::make_shared<engine::Sprite>("Disable", "", "", Vector2(80, 80));
        hud.ShowPrepareDefenderTips(false);
    }

    engine::Button* _confirm = nullptr;
};

TEST_F(DefenderPlacementTest, BeginningPaysAndPutsTheBuildingUnderTheScreenCentre) {
    BaseManager& base = *BaseManager::One;
    base.DefenderProduce(kTower, nullptr);
    ASSERT_TRUE(base.IsPrepareDefender());
    EXPECT_EQ(base.GetResource(), 150 - 60);
    EXPECT_EQ(base.GetCurrentSpace(), 0);  // population is taken at the confirmation
    const Vector3 ground = engine::Camera::Main()->ScreenPointToRay({540, 960}).GetPoint(100 - 0.3f);
    EXPECT_NEAR(base.GetPrepareDefenderPosition().x, ground.x, 1e-3f);
    EXPECT_NEAR(base.GetPrepareDefenderPosition().z, ground.z, 1e-3f);
    EXPECT_EQ(BattleController::One->GetAllToops().size(), 1u);  // only the base: not registered
    EXPECT_TRUE(PromptShown());
    EXPECT_TRUE(SpotShownValid());
    EXPECT_FALSE(base.IsMovePrepareDefender());
    log.Clear();
    base.DefenderProduce(kTower, nullptr);  // a second one is not begun over the first
    EXPECT_EQ(base.GetResource(), 90);
    EXPECT_EQ(log.CountStartingWith("BaseManager: a defence building is already being placed"), 1);
}

TEST_F(DefenderPlacementTest, FundsAndPopulationAreCheckedWhenPlacingBegins) {
    BaseManager& base = *BaseManager::One;
    base.DefenderProduce(kInfantry, nullptr);  // not a building
    EXPECT_FALSE(base.IsPrepareDefender());
    base.AddResource(59 - base.GetResource());
    base.DefenderProduce(kTower, nullptr);
    EXPECT_FALSE(base.IsPrepareDefender());
    EXPECT_TRUE(log.Contains("need more resourece"));
    EXPECT_EQ(base.GetResource(), 59);

    base.AddResource(1000);
    for (int i = 0; i < 6; ++i) {
        base.ProduceCharge(kTank, 0);  // 6 x 4 of the 25
    }
    base.SubStageSpaceLimit(1);
    base.DefenderProduce(kTower, nullptr);
    EXPECT_FALSE(base.IsPrepareDefender());
    EXPECT_TRUE(log.Contains("need more space"));
    base.AddStageSpaceLimit(1);  // exactly reaching the limit is allowed
    base.DefenderProduce(kTower, nullptr);
    EXPECT_TRUE(base.IsPrepareDefender());
}

TEST_F(DefenderPlacementTest, AUnitAtTwiceTheRadiusOrNearerMakesTheSpotInvalid) {
    BaseManager& base = *BaseManager::One;
    base.DefenderProduce(kTower, nullptr);
    const Vector3 spot = base.GetPrepareDefenderPosition();
    base.CancalDefenderProduce();
    struct Case {
        bool my;
        float distance;  // radius 1
        bool valid;
    } cases[] = {{false, 2.0f, false},
                 {false, 2.01f, true},
                 {true, 2.0f, false},
                 {true, 1.0f, false},
                 {true, 2.01f, true}};
    for (const Case& c : cases) {
        TroopEntity* unit = Spawn(c.my ? kInfantry : kEnemySmall, c.my, spot + Vector3(0, 0, c.distance));
        base.DefenderProduce(kTower, nullptr);
        ASSERT_EQ(base.GetPrepareDefenderPosition(), spot);
        EXPECT_EQ(SpotShownValid(), c.valid) << (c.my ? "own unit at " : "enemy at ") << c.distance;
        base.CancalDefenderProduce();
        unit->Owner().GetTransform().SetPosition({-30, 0, 40});  // out of the way of the next case
    }
}

TEST_F(DefenderPlacementTest, DraggingMovesTheBuildingChecksTheRingAndKeepsTheCameraStill) {
    // Radius 0.25: the ring's diagonal points lie sqrt(0.25) = 0.5 out, beyond the radius.
    SetRadius(0.25f);
    float edge = 0;  // the mesh's last x at z = 0, to 0.01
    while (engine::Navigation::CheckPointInNode({edge + 0.01f, 0, 0})) {
        edge += 0.01f;
    }
    ASSERT_GT(edge, 5);
    BaseManager& base = *BaseManager::One;
    base.DefenderProduce(kTower, nullptr);
    const Vector3 camera = engine::Camera::Main()->GetTransform().Position();
    const Vector2 prompt = PromptPosition();

    // Centre and axis points inside, diagonal points outside: invalid.
    const Vector3 nearEdge(edge - 0.35f, 0, 0);
    DragOnScreen(base.GetPrepareDefenderPosition(), nearEdge);
    EXPECT_NEAR(base.GetPrepareDefenderPosition().x, nearEdge.x, 0.05f);
    EXPECT_NEAR(base.GetPrepareDefenderPosition().z, 0, 0.05f);
    ASSERT_TRUE(
        engine::Navigation::CheckPointInNode(base.GetPrepareDefenderPosition() + Vector3(0.25f, 0, 0)));
    EXPECT_FALSE(SpotShownValid());
    EXPECT_EQ(engine::Camera::Main()->GetTransform().Position(), camera);  // no scrolling meanwhile
    EXPECT_NE(PromptPosition(), prompt);                                   // the prompt follows the building
    EXPECT_FALSE(base.IsMovePrepareDefender());                            // the drag has ended

    DragOnScreen(base.GetPrepareDefenderPosition(), {edge - 1.5f, 0, 0});
    EXPECT_TRUE(SpotShownValid());

    // A drag that starts on the ground scrolls the camera as usual and leaves the building.
    const Vector3 building = base.GetPrepareDefenderPosition();
    DragOnScreen({-10, 0, 10}, {-20, 0, 10});
    EXPECT_EQ(base.GetPrepareDefenderPosition(), building);
    EXPECT_NE(engine::Camera::Main()->GetTransform().Position(), camera);
}

TEST_F(DefenderPlacementTest, CancellingRefundsTheWholeCost) {
    BaseManager& base = *BaseManager::One;
    base.DefenderProduce(kTower, nullptr);
    base.CancalDefenderProduce();
    EXPECT_FALSE(base.IsPrepareDefender());
    EXPECT_EQ(base.GetResource(), 150);
    EXPECT_EQ(base.GetCurrentSpace(), 0);
    EXPECT_FALSE(PromptShown());
    Steps(1);
    for (const auto& child : BattleController::One->TroopsParent->Children()) {
        EXPECT_EQ(child->GetComponent<DefenderEntity>(), nullptr) << "the ghost is destroyed";
    }
}

TEST_F(DefenderPlacementTest, ConfirmingRegistersTheBuildingEvenWithPopulationRunShort) {
    BaseManager& base = *BaseManager::One;
    base.DefenderProduce(kTower, nullptr);
    base.SubStageSpaceLimit(base.GetTotalSpace());
    base.DefenderProduceStart();
    EXPECT_FALSE(base.IsPrepareDefender());
    EXPECT_EQ(base.GetCurrentSpace(), 1);
    ASSERT_EQ(base.GetTroopEntities().size(), 2u);
    auto* building = dynamic_cast<DefenderEntity*>(base.GetTroopEntities().back());
    ASSERT_NE(building, nullptr);
    EXPECT_TRUE(building->IsBuilding());
    EXPECT_EQ(BattleController::One->GetAllToops().back(), building);
    EXPECT_FALSE(PromptShown());
    base.DefenderProduceStart();  // nothing in placement: nothing happens
    EXPECT_EQ(base.GetTroopEntities().size(), 2u);
}

TEST_F(DefenderPlacementTest, ATapOnTheBuildingBeingPlacedNeitherSelectsNorMoves) {
    BaseManager& base = *BaseManager::One;
    auto* unit = dynamic_cast<MovableEntity*>(Spawn(kInfantry, true, {8, 0, 8}));
    Gestures::Tap(ScreenOf(unit->GetPosition()));
    base.DefenderProduce(kTower, nullptr);
    Gestures::Tap(ScreenOf(base.GetPrepareDefenderPosition()));
    EXPECT_EQ(base.GetSelectedEntity(), unit);
    EXPECT_TRUE(unit->GetTargetPath().empty());
}

TEST_F(DefenderPlacementTest, ABuildingConfirmedMidDragLeavesNoDragForTheNextOne) {
    BaseManager& base = *BaseManager::One;
    base.DefenderProduce(kTower, nullptr);
    const Vector2 start = ScreenOf(base.GetPrepareDefenderPosition());
    Gestures::TouchDown(1, start);
    Gestures::TouchMove(1, start + Vector2(60, 0));
    ASSERT_TRUE(base.IsMovePrepareDefender());
    base.DefenderProduceStart();  // a second finger on the confirm button
    Gestures::TouchUp(1, start + Vector2(60, 0));
    base.DefenderProduce(kTower, nullptr);
    EXPECT_FALSE(base.IsMovePrepareDefender());
    const Vector3 camera = engine::Camera::Main()->GetTransform().Position();
    DragOnScreen({-10, 0, 10}, {-20, 0, 10});
    EXPECT_NE(engine::Camera::Main()->GetTransform().Position(), camera);
}

}  // namespace
}  // namespace battle_test
