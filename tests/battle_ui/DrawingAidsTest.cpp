// The move line, the destination marker and the animated circles under units.

#include "battle/BattleController.h"
#include "battle_ui/BattleDrawPlane.h"
#include "battle_ui/TroopCircle.h"
#include "battle_ui/ScreensFixture.h"
#include "engine_interfaces/LineRenderer.h"
#include "engine_interfaces/Tween.h"

#include <gtest/gtest.h>

#include <limits>

namespace battle_ui_test {
namespace {

using engine::Vector3;

// The line and the marker belong to the battle's one BattleDrawPlane, so a battle has to be
// running before they are used. The circle test makes its own object and needs the battle's steps
// only to drive the animation.
class DrawingAidsTest : public ScreensFixture {
protected:
    void SetUp() override { StartBattle(); }
    static BattleDrawPlane& Plane() { return *BattleDrawPlane::One; }
};

TEST_F(DrawingAidsTest, TheMarkerSitsJustAboveItsPointAndOneMarkerMovesAlong) {
    Plane().ClearLine();  // nothing to clear: nothing happens
    Plane().DrawTargetPoint({1, 0, 2});
    // The raw pointer is kept to show that later calls move this same object instead of creating
    // another.
    engine::GameObject* marker = Plane().TargetEffect.Get();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->Parent(), BattleController::One->TroopsParent);
    // The marker is lifted by 0.18 above the point, which keeps it clear of the ground at height
    // 0.
    EXPECT_EQ(marker->GetTransform().Position(), Vector3(1, 0.18f, 2));
    Plane().DrawTargetPoint({3, 0, 4});
    EXPECT_EQ(Plane().TargetEffect.Get(), marker);
    EXPECT_EQ(marker->GetTransform().Position(), Vector3(3, 0.18f, 4));

    log.Clear();
    // An infinite point is reported and otherwise ignored, so the marker neither vanishes nor
    // moves.
    Plane().DrawTargetPoint(engine::InfinityVector());
    EXPECT_TRUE(log.Contains("Error target point is positiveInfinity..."));
    EXPECT_EQ(marker->GetTransform().Position(), Vector3(3, 0.18f, 4)) << "left where it was";

    Plane().DestroyDraw();
    // After DestroyDraw the plane's reference must test as empty, so that no later call uses the
    // destroyed marker.
    EXPECT_FALSE(Plane().TargetEffect);
}

TEST_F(DrawingAidsTest, AMoveLineIsAWideGreenTexturedLineThroughItsPoints) {
    Plane().DrawNewLine({0, 0, 0}, {5, 0, 5});
    engine::LineRenderer* line = Plane().GetLine();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Owner().Name(), "BattleDrawPlaneLine");
    EXPECT_EQ(line->Points(), (std::vector<Vector3>{{0, 0, 0}, {5, 0, 5}}));
    EXPECT_FLOAT_EQ(line->Width(), 30);
    EXPECT_EQ(line->Color(), engine::Vector4(0, 1, 0, 1));
    EXPECT_EQ(line->Texture(), Plane().LineTex);
    EXPECT_TRUE(line->IsDrawing3DAuto());
    EXPECT_EQ(line->Owner().Parent(), &Plane().Owner()) << "drawn relative to the plane";
    Plane().ClearLine();
    EXPECT_EQ(Plane().GetLine(), nullptr);
}

TEST_F(DrawingAidsTest, ARunningCircleSpinsAndPulsesUntilHidden) {
    engine::GameObject* object = engine::GameObject::Create("Circle");
    auto* circle = object->AddComponent<TroopCircle>();
    circle->SetRange(3);
    // SetRange scales x and y and leaves z at 1. Once the circle runs, x and z are the axes that
    // pulse.
    EXPECT_EQ(object->GetTransform().LocalScale(), Vector3(3, 3, 1));
    circle->Show();
    circle->Run();
    RunSeconds(0.8f);
    // One pulse takes 1.6 s: the scale falls from 3 to 1.4 in the first half and returns in the
    // second. The turn goes on evenly meanwhile, with 0.8 x 50 = 40 degrees and then 80.
    EXPECT_NEAR(object->GetTransform().LocalScale().x, 1.4f, 0.02f);
    EXPECT_NEAR(object->GetTransform().LocalScale().z, 1.4f, 0.02f);
    EXPECT_NEAR(object->GetTransform().LocalEulerAngles().y, 40, 1) << "50 degrees a second";
    RunSeconds(0.8f);
    EXPECT_NEAR(object->GetTransform().LocalScale().x, 3, 0.05f) << "and back";
    EXPECT_NEAR(object->GetTransform().LocalEulerAngles().y, 80, 1);

    circle->Hide();
    EXPECT_FALSE(object->ActiveSelf());
    // Hiding has to end the animation as well; deactivating the object alone would leave its tween
    // running.
    EXPECT_FALSE(engine::Tweens::IsTweening(*object));
}

}  // namespace
}  // namespace battle_ui_test
