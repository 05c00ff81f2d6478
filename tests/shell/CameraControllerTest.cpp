// The battle camera: slides by one finger within the stage's limits, pinches between its two
// heights with the limits following, and stays put outside a battle.

#include "engine_interfaces/Camera.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Gestures.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Physics.h"
#include "game_flow/GameController.h"
#include "platform/core/World.h"
#include "shell/CameraController.h"
#include "tables/StageInfo.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Gestures;
using engine::Vector2;
using engine::Vector3;

constexpr float kRadians = 0.017453292f;
// The camera is pitched 60 degrees down: tilted 30 from straight down, half of that is θ.
const float kTheta = 15 * kRadians;
// The upper edge of the view lies 60 degrees from straight down, so a unit of height moves the
// ground point under it by tan 60 = 1.732 units. The expected Top limit shifts at that rate.
const float kTanTop = std::tan(30 * kRadians + 30 * kRadians);  // half the 60-degree view + tilt
const float kTanSide = std::tan(30 * kRadians);
// Times kTanSide this gives 0.325, the rate at which the expected Left and Right limits shift per
// unit of height.
constexpr float kAspect = 1080.0f / 1920.0f;
const Vector3 kOrigin(0, 55, -20);

class CameraControllerTest : public ::testing::Test {
protected:
    // The camera's pose and its BlankCamera child are set up before the controller is added. The
    // first test expects IntoBattle to bring the camera back to this pose and BlankCamera to be
    // set, and nothing here hands either to the controller.
    CameraControllerTest() {
        GameController::DefineLayers();
        flow = engine::GameObject::Create("GameController")->AddComponent<GameController>();
        flow->CurrentState = RunState::NormalBattleStart;
        engine::GameObject* object = engine::GameObject::Create("MainCamera");
        object->GetTransform().SetPosition(kOrigin);
        object->GetTransform().SetEulerAngles({60, 0, 0});
        object->AddComponent<engine::Camera>()->SetMain(true);
        engine::GameObject::Create("BlankCamera", object)->AddComponent<engine::Camera>();
        controller = object->AddComponent<CameraController>();
        // The four values bound the camera's own position: z between Bottom and Top, x between
        // Left and Right.
        stage.Top = 20;
        stage.Left = -10;
        stage.Bottom = -30;
        stage.Right = 10;
    }

    Vector3 Position() const { return controller->GetTransform().Position(); }
    void Place(const Vector3& position) { controller->GetTransform().SetPosition(position); }

    /// A one-finger stroke of `delta` pixels in four steps from the screen centre.
    static void Stroke(const Vector2& delta) {
        const Vector2 from(540, 960);
        Gestures::TouchDown(1, from);
        // The last move already reaches the point where the finger lifts, so TouchUp adds no
        // distance. A delta of (100, 0) passes x = 565, 590, 615 and 640.
        for (int i = 1; i <= 4; ++i) {
            Gestures::TouchMove(1, from + delta * (static_cast<float>(i) / 4));
        }
        Gestures::TouchUp(1, from + delta);
    }

    static void ExpectEdge(const MapEdge& edge, float top, float left, float bottom, float right) {
        EXPECT_NEAR(edge.Top, top, 1e-3f);
        EXPECT_NEAR(edge.Left, left, 1e-3f);
        EXPECT_NEAR(edge.Bottom, bottom, 1e-3f);
        EXPECT_NEAR(edge.Right, right, 1e-3f);
    }

    // The world must exist before the constructor body creates objects, which holds because
    // members are built before that body runs.
    engine::World world;
    GameController* flow = nullptr;
    CameraController* controller = nullptr;
    StageInfo stage;
};

TEST_F(CameraControllerTest, EntersTheBattleAtItsOriginWithTheStagesLimits) {
    engine::LogCapture log;
    EXPECT_NE(controller->BlankCamera, nullptr);
    // Moved off the origin first, so that finding the camera there afterwards proves IntoBattle
    // put it back.
    Place({3, 70, 4});
    controller->IntoBattle(&stage);
    EXPECT_TRUE(log.Contains("IntoBattle"));
    EXPECT_EQ(Position(), kOrigin);
    ExpectEdge(controller->GetMapEdge(), 20, -10, -30, 10);
    // The base far behind the limits: the camera goes as far back as they let it.
    controller->GotoHome({7, 0, -50});
    // The height stays 55 and x = 7 lies between Left and Right, so both are kept. The lower edge
    // of the view points straight down, so a base low in the picture wants the camera near its own
    // z of -50, and Bottom stops it at -30.
    EXPECT_EQ(Position(), Vector3(7, 55, -30));
    controller->IntoBattle(&stage);  // a second battle attaches its handlers once
    EXPECT_EQ(Gestures::HandlerCount(engine::GestureEvent::Swipe), 1);
    EXPECT_EQ(Gestures::HandlerCount(engine::GestureEvent::Drag), 1);
    EXPECT_EQ(Gestures::HandlerCount(engine::GestureEvent::Pinch), 1);
}

TEST_F(CameraControllerTest, GoingHomeShowsTheBaseJustAboveThePanelAtEveryHeightAndTheButtonMovesTheMarkers) {
    controller->IntoBattle(&stage);
    // Without a HUD the panel's top is the screen's bottom.
    EXPECT_FLOAT_EQ(controller->HomeScreenHeight(), CameraController::kHomeLift * 1920);
    // The two ends of the zoom and the starting height.
    for (const float height : {50.0f, 55.0f, 130.0f}) {
        Place({0, height, 0});
        const Vector3 home(-4, 0, 2);
        controller->GotoHome(home);
        // The base is projected back through the real camera instead of repeating the controller's
        // formula, so a wrong z shows up as a wrong screen height. The base at (-4, 0, 2) is far
        // enough inside the limits that none of them interferes.
        const Vector3 shown = engine::Camera::Main()->WorldToScreenPoint(home);
        EXPECT_FLOAT_EQ(Position().x, home.x) << height;
        EXPECT_FLOAT_EQ(Position().y, height);
        EXPECT_NEAR(shown.y, controller->HomeScreenHeight(), 0.5f) << height;
        EXPECT_NEAR(shown.x, 540, 0.5f) << height;
    }
}

TEST_F(CameraControllerTest, SwipesAndDragsSlideTheCameraWithinTheLimits) {
    controller->IntoBattle(&stage);
    // A stroke of 100 pixels moves the camera 5 units the other way. From x = -8 it would reach
    // -13 and is held at -10; from x = 8 it would reach 13 and is held at 10. The z cases start 5
    // units from their limit and stroke twice as far.
    struct Case {
        bool onGround;  // a drag starts on the picked ground, a swipe on nothing
        Vector3 start;
        Vector2 delta;
        Vector3 end;
    } cases[] = {
        {false, {0, 55, -20}, {100, 0}, {-5, 55, -20}},  // the map follows the finger
        {true, {0, 55, -20}, {100, 0}, {-5, 55, -20}},
        {false, {-8, 55, -20}, {100, 0}, {-10, 55, -20}},  // stops at Left
        {true, {8, 55, -20}, {-100, 0}, {10, 55, -20}},    // stops at Right
        {false, {0, 55, 15}, {0, -200}, {0, 55, 20}},      // stops at Top
        {true, {0, 55, -25}, {0, 200}, {0, 55, -30}},      // stops at Bottom
    };
    for (const Case& c : cases) {
        engine::GameObject* ground = nullptr;
        if (c.onGround) {
            ground = engine::GameObject::Create("Ground");
            ground->SetLayer(GameController::MapBottomLayer);
            ground->AddComponent<engine::BoxCollider>()->SetSize({500, 1, 500});
        }
        Place(c.start);
        Stroke(c.delta);
        EXPECT_NEAR(Position().x, c.end.x, 1e-4f);
        EXPECT_NEAR(Position().y, c.end.y, 1e-4f);
        EXPECT_NEAR(Position().z, c.end.z, 1e-4f);
        // Removed at once because no frame runs between the cases, and a ground left over would
        // turn the next swipe into a drag. In the swipe cases the pointer is null.
        engine::GameObject::DestroyNow(ground);
    }
}

TEST_F(CameraControllerTest, WithLeftBeyondRightASwipeLeavesTheCameraAtLeft) {
    stage.Left = 5;
    stage.Right = -5;
    controller->IntoBattle(&stage);
    // The stroke asks for x = 3, which is below Left and above Right at once. Left has to win;
    // std::clamp would be no substitute here, as its result is undefined when the bounds are
    // crossed.
    Stroke({-60, 0});
    EXPECT_FLOAT_EQ(Position().x, 5);
}

TEST_F(CameraControllerTest, TwoFingersAndOtherRunStatesDoNotSlideIt) {
    controller->IntoBattle(&stage);
    Gestures::TouchDown(1, {400, 900});
    Gestures::TouchDown(2, {600, 900});
    // Both fingers move in one call and stay 200 pixels apart, so there is no pinch either. Moved
    // one after the other, they would close to 100 pixels and spread again.
    Gestures::TouchMoves({{1, {500, 900}}, {2, {700, 900}}});
    Gestures::TouchUp(1, {500, 900});
    Gestures::TouchUp(2, {700, 900});
    EXPECT_EQ(Position(), kOrigin);

    for (RunState state : {RunState::Home, RunState::LoadNormalBattle, RunState::NormalBattleResult}) {
        // The handlers are still attached in this loop, so it is the run state that has to hold
        // the camera still.
        flow->CurrentState = state;
        Stroke({100, 100});
        Gestures::Wheel({540, 960}, 50);
        EXPECT_EQ(Position(), kOrigin);
    }
    flow->CurrentState = RunState::EndlessBattleStart;
    // The state is a running battle again, so now the detached handlers are what keeps the camera
    // in place.
    controller->LeftBattle();
    Stroke({100, 100});
    Gestures::Wheel({540, 960}, 50);
    EXPECT_EQ(Position(), kOrigin);
    EXPECT_EQ(Gestures::HandlerCount(engine::GestureEvent::Pinch), 0);
}

TEST_F(CameraControllerTest, APinchStopsAtTheLowestHeightAndWidensTheLimits) {
    controller->IntoBattle(&stage);
    // From 55 toward 40: p × cos θ = 15, with 0.1 height units per pixel of pinch.
    Gestures::Wheel({540, 960}, 150 / std::cos(kTheta));
    // The camera travels along a line θ from the vertical, so the 5 units down to the lowest
    // height carry it 1.34 forward. The full pinch would have ended at 40.
    const float forward = 5 * std::tan(kTheta);
    EXPECT_NEAR(Position().y, 50, 1e-3f);
    EXPECT_NEAR(Position().z, -20 + forward, 1e-3f);
    EXPECT_FLOAT_EQ(Position().x, 0);
    const float side = kTanSide * 5 * kAspect;
    // In numbers: Top 28.66, Left -11.62, Bottom -28.66, Right 11.62. Bottom moves by the camera's
    // own forward step, the others by what the view gains at the lower height.
    ExpectEdge(controller->GetMapEdge(), 20 + kTanTop * 5, -10 - side, -30 + forward, 10 + side);
}

TEST_F(CameraControllerTest, ASpreadAndACloseOfOneSizeComeBackToTheStart) {
    controller->IntoBattle(&stage);
    Place({2, 80, -5});
    Gestures::Wheel({540, 960}, 120);
    // 120 pixels make 12 units along the slanted line, of which 11.59 are height. The camera ends
    // at 68.41, clear of both stops; a stop would cut one way short and spoil the return.
    EXPECT_NEAR(Position().y, 80 - 12 * std::cos(kTheta), 1e-3f);
    Gestures::Wheel({540, 960}, -120);
    EXPECT_NEAR(Position().x, 2, 1e-3f);
    EXPECT_NEAR(Position().y, 80, 1e-3f);
    EXPECT_NEAR(Position().z, -5, 1e-3f);
    // The limits follow the change in height, not the height itself: they were set with the camera
    // at 55, the pinches start from 80, and the way back still restores them exactly.
    ExpectEdge(controller->GetMapEdge(), 20, -10, -30, 10);
}

TEST_F(CameraControllerTest, ZoomingOutStopsAtTheHighestHeightAndKeepsZWithinTop) {
    controller->IntoBattle(&stage);
    Place({0, 120, 20});
    Gestures::Wheel({540, 960}, -1000);  // would rise to 120 + 100 cos θ
    EXPECT_NEAR(Position().y, 130, 1e-3f);
    // A rise of 10 lowers Top from 20 to 2.68. Sliding back along the line alone would leave z at
    // 17.32, so the camera must also be pulled to the new Top.
    const float top = 20 - kTanTop * 10;
    EXPECT_NEAR(Position().z, top, 1e-3f);
    const float side = kTanSide * 10 * kAspect;
    ExpectEdge(controller->GetMapEdge(), top, -10 + side, -30 - 10 * std::tan(kTheta), 10 - side);
}

}  // namespace
