// The player's taps in battle, given as touches to the gesture recogniser: selection, the base
// tap, attack and move orders with their marker, a pending bombardment first, and taps that
// find no ground.

#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "battle_ui/BattleDrawPlane.h"
#include "engine_interfaces/Camera.h"
#include "engine_interfaces/Gestures.h"
#include "game_flow/AssetPaths.h"
#include "game_flow/SceneMarkers.h"
#include "support/BattleFixture.h"
#include "units/MovableEntity.h"
#include "units/TroopEntity.h"

#include <gtest/gtest.h>

#include <fstream>
#include <utility>

namespace battle_test {
namespace {

using engine::Vector2;
using engine::Vector3;

class PlayerCommandsTest : public BattleFixture {
protected:
    void SetUp() override {
        // The tap marker and the destination marker as one-node effect templates, in this
        // test's own asset root: the other tests' taps find no marker.
        for (const std::string& name : {AssetPaths::TapMarker, AssetPaths::TargetMarker}) {
            std::ofstream(OwnAssetRoot() / (AssetPaths::EffectTemplates + name + ".prefab.json"))
                << R"({"name": ")" << name << R"("})";
        }
        StartBattle();
    }

    /// [pixels] where the main camera shows a world point.
    static Vector2 ScreenOf(const Vector3& world) {
        const Vector3 screen = engine::Camera::Main()->WorldToScreenPoint(world);
        return {screen.x, screen.y};
    }
    static void TapAt(const Vector3& world) { engine::Gestures::Tap(ScreenOf(world)); }

    static TroopEntity* Selected() { return BaseManager::One->GetSelectedEntity(); }

    /// Tap markers now under TroopsParent.
    static int TapMarkers() {
        int count = 0;
        for (const auto& child : BattleController::One->TroopsParent->Children()) {
            count += child->Name() == AssetPaths::TapMarker && !child->IsDestroying() ? 1 : 0;
        }
        return count;
    }
};

TEST_F(PlayerCommandsTest, TapsSelectOwnUnitsOneAtATimeAndTheBaseBringsBackTheList) {
    TroopEntity* first = Spawn(kInfantry, true, {6, 0, 0});
    TroopEntity* second = Spawn(kInfantry, true, {-6, 0, 0});
    TapAt(first->GetPosition());
    EXPECT_EQ(Selected(), first);
    EXPECT_TRUE(first->IsSelect());
    TapAt(second->GetPosition());
    EXPECT_EQ(Selected(), second);
    EXPECT_FALSE(first->IsSelect());
    EXPECT_TRUE(second->IsSelect());
    // The base does not become the selected unit; tapping it clears the selection.
    TapAt(kBasePosition);
    EXPECT_EQ(Selected(), nullptr);
    EXPECT_FALSE(second->IsSelect());
}

TEST_F(PlayerCommandsTest, AGroundTapSendsTheSelectedUnitThereWithMarkers) {
    // The path is read through MovableEntity, so the cast also proves that the spawned infantry
    // can move.
    auto* unit = dynamic_cast<MovableEntity*>(Spawn(kInfantry, true, {6, 0, 0}));
    ASSERT_NE(unit, nullptr);
    TapAt(unit->GetPosition());
    const Vector3 goal(-10, 0, 15);
    log.Clear();
    TapAt(goal);
    ASSERT_EQ(unit->GetTargetPath().size(), 1u);
    // The goal goes to the screen and back to the ground, which costs some precision, so x and z
    // are compared with a tolerance.
    EXPECT_NEAR(unit->GetTargetPath()[0].x, -10, 1e-3f);
    EXPECT_EQ(unit->GetTargetPath()[0].y, 0);  // the ground point has height 0
    EXPECT_NEAR(unit->GetTargetPath()[0].z, 15, 1e-3f);
    EXPECT_EQ(log.CountStartingWith("_selectedTroop screenPos = ("), 1);
    ASSERT_NE(BattleDrawPlane::One->TargetEffect.Get(), nullptr);
    ASSERT_EQ(TapMarkers(), 1);
    RunSeconds(4.1f);
    EXPECT_EQ(TapMarkers(), 0);  // the tap marker goes after 4 s

    // The stop button: the unit arrives where it stands.
    TapAt(goal + Vector3(5, 0, 0));
    BaseManager::One->CurrentMoveStop();
    EXPECT_TRUE(unit->GetTargetPath().empty());
}

TEST_F(PlayerCommandsTest, AGroundTapWithTheBaseShownOnlyWritesTheLogLine) {
    TroopEntity* unit = Spawn(kInfantry, true, {6, 0, 0});
    log.Clear();
    TapAt({-10, 0, 15});
    EXPECT_EQ(log.CountStartingWith("_selectedTroop screenPos = ("), 1);
    EXPECT_EQ(TapMarkers(), 0);
    EXPECT_EQ(Selected(), nullptr);
    EXPECT_TRUE(dynamic_cast<MovableEntity*>(unit)->GetTargetPath().empty());
}

TEST_F(PlayerCommandsTest, AnEnemyTapOrdersTheSelectedUnitToAttackIt) {
    TroopEntity* unit = Spawn(kInfantry, true, {6, 0, 0});
    TroopEntity* enemy = Spawn(kEnemySmall, false, {6, 0, 12});
    // The same tap is made twice, before and after the selection, so the selection alone explains
    // the different result.
    TapAt(enemy->GetPosition());  // nothing selected: nothing happens
    EXPECT_EQ(enemy->GetManualFireTarget(), nullptr);
    TapAt(unit->GetPosition());
    TapAt(enemy->GetPosition());
    EXPECT_EQ(unit->GetManualFireTarget(), enemy);
    // An attack order keeps the unit selected, so further orders can follow.
    EXPECT_EQ(Selected(), unit);
}

TEST_F(PlayerCommandsTest, ASelectedBuildingTakesAnOrderedTargetOnlyWithinItsRange) {
    TroopEntity* tower = Spawn(kTower, true, {6, 0, 0});
    TroopEntity* near = Spawn(kEnemySmall, false, {6, 0, 9});  // range 10
    // About 23 away from the tower, from 12 across and 20 along, so well outside its range of 10;
    // the near one is 9 away.
    TroopEntity* far = Spawn(kEnemySmall, false, {-6, 0, 20});
    TapAt(tower->GetPosition());
    ASSERT_EQ(Selected(), tower);
    // Set directly, so that the tap on the far enemy has a current target to drop.
    tower->SetFireTarget(near);
    TapAt(far->GetPosition());
    EXPECT_EQ(tower->GetFireTarget(), nullptr);  // its target is dropped all the same
    EXPECT_EQ(tower->GetManualFireTarget(), nullptr);
    TapAt(near->GetPosition());
    EXPECT_EQ(tower->GetManualFireTarget(), near);
}

TEST_F(PlayerCommandsTest, AWrecksSelectionBoxIsGroundToMoveTo) {
    auto* unit = dynamic_cast<MovableEntity*>(Spawn(kInfantry, true, {6, 0, 0}));
    TroopEntity* wreck = Spawn(kEnemySmall, false, {-8, 0, 10});
    // Marks the unit as dead but leaves its box in place, so the tap still hits something.
    wreck->SetDeadState();
    TapAt(unit->GetPosition());
    TapAt(wreck->GetPosition());
    EXPECT_EQ(Selected(), unit);
    ASSERT_EQ(unit->GetTargetPath().size(), 1u);
    // The ray meets the box top before it would reach the ground, so the point is shifted from the
    // wreck's centre; hence the wide tolerance.
    EXPECT_NEAR(unit->GetTargetPath()[0].x, -8, 2);  // on the top of the wreck's box, under the tap
}

TEST_F(PlayerCommandsTest, ATapWithinASmallUnitsTapAreaPicksTheNearestLivingUnit) {
    // From high up an infantry's selection box shows about 16 points wide, under the 44 of
    // its tap area.
    engine::Camera::Main()->GetTransform().SetPosition({0, 300, 0});
    TroopEntity* unit = Spawn(kInfantry, true, {6, 0, 0});
    TroopEntity* other = Spawn(kInfantry, true, {-6, 0, 0});
    TroopEntity* enemy = Spawn(kEnemySmall, false, {6, 0, 12});
    const auto middle = [](const TroopEntity* troop) {
        return ScreenOf(troop->GetPosition() + Vector3(0, 1, 0));
    };
    const auto tapBeside = [&](const TroopEntity* troop, const Vector2& offset) {
        BaseManager::One->SelectBase();
        TapAt(other->GetPosition());
        ASSERT_EQ(Selected(), other);
        engine::Gestures::Tap(middle(troop) + offset);
    };
    const engine::GameObject* picked = engine::Gestures::Pick(middle(unit) + Vector2(15, 0));
    ASSERT_TRUE(picked == nullptr || picked->GetComponent<SelectBox>() == nullptr)
        << "the tap would hit the box";
    const struct {
        Vector2 offset;
        bool picked;
    } cases[] = {{{15, 0}, true}, {{0, -15}, true}, {{-21, 21}, true}, {{23, 0}, false}, {{0, 30}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset (" << c.offset.x << ", " << c.offset.y << ")");
        tapBeside(unit, c.offset);
        EXPECT_EQ(Selected(), c.picked ? unit : other);
        // Missed, the tap is a move order for the selected unit.
        EXPECT_EQ(dynamic_cast<MovableEntity*>(other)->GetTargetPath().empty(), c.picked);
        dynamic_cast<MovableEntity*>(other)->MoveingStop();
    }

    // An enemy within reach of the tap is attacked; of two units the nearer one is taken.
    tapBeside(enemy, {12, 0});
    EXPECT_EQ(other->GetManualFireTarget(), enemy);
    TroopEntity* beside = Spawn(kInfantry, true, {7, 0, 0});  // a unit's width to the right
    for (const auto& [offset, nearest] : {std::pair{-10.0f, unit}, std::pair{12.0f, beside}}) {
        BaseManager::One->SelectBase();
        engine::Gestures::Tap(middle(unit) + Vector2(offset, 0));
        EXPECT_EQ(Selected(), nearest) << offset;
    }
}

TEST_F(PlayerCommandsTest, APendingBombardmentTakesTheTapBeforeASelection) {
    TroopEntity* unit = Spawn(kInfantry, true, {6, 0, 0});
    // Leaves the support waiting for a place; the next tap uses it up, and the unit under that tap
    // is not selected.
    BaseManager::One->SupportAttackPrepare(Support(kBombardment));
    ASSERT_NE(BaseManager::One->GetPrepareSupportInfo(), nullptr);
    TapAt(unit->GetPosition());
    EXPECT_EQ(BaseManager::One->GetPrepareSupportInfo(), nullptr);
    EXPECT_EQ(Selected(), nullptr);
    EXPECT_FALSE(unit->IsSelect());
}

TEST_F(PlayerCommandsTest, ATapThatFindsNoGroundGivesNoOrderAndNoMarker) {
    auto* unit = dynamic_cast<MovableEntity*>(Spawn(kInfantry, true, {6, 0, 0}));
    // Must come before the camera is turned, since the tap needs the unit in view. Without a
    // selected unit the missing order below would prove nothing.
    TapAt(unit->GetPosition());
    engine::Camera::Main()->GetTransform().SetEulerAngles({-90, 0, 0});  // looking at the sky
    // Given in pixels, because no ground point can be projected while the camera looks up.
    engine::Gestures::Tap({540, 960});
    EXPECT_EQ(Selected(), unit);
    EXPECT_TRUE(unit->GetTargetPath().empty());
    EXPECT_EQ(TapMarkers(), 0);
}

}  // namespace
}  // namespace battle_test
