// The home camera: pans within its rectangle with a glide after, zooms toward the pinch within
// its band of heights, ignores pans while pinching; and the tap-driven test camera.

#include "engine_interfaces/Camera.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Gestures.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Physics.h"
#include "platform/core/World.h"
#include "shell/SceneCameraView.h"
#include "shell/TestCameraController.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::GestureEvent;
using engine::Gestures;
using engine::Vector2;
using engine::Vector3;

constexpr float kRadians = 0.017453292f;

// The camera stands 130 units up and looks 60 degrees down, so its forward axis is 30 degrees off
// the vertical. The world member is built before the constructor body runs, so the objects created
// there have a world.
class SceneCameraViewTest : public ::testing::Test {
protected:
    SceneCameraViewTest() {
        object = engine::GameObject::Create("HomeCamera");
        object->GetTransform().SetPosition({0, 130, 0});
        object->GetTransform().SetEulerAngles({60, 0, 0});
        object->AddComponent<engine::Camera>()->SetMain(true);
        view = object->AddComponent<SceneCameraView>();
        view->lerpGoOnScale = 3;
        view->lerpMoveSpeed = 2;
        world.StepFrame(1.0 / 60);  // a frame length for the pinch step
    }

    /// A one-finger stroke of `delta` pixels from the screen centre in one step.
    static void Stroke(const Vector2& delta, bool lift = true) {
        Gestures::TouchDown(1, {540, 960});
        Gestures::TouchMove(1, Vector2(540, 960) + delta);
        if (lift) {
            Gestures::TouchUp(1, Vector2(540, 960) + delta);
        }
    }

    /// [world units] the pan step of a finger moved `pixels` across, at ground distance `r`.
    static float PanAcross(float pixels, float r) {
        // Half the view's width at distance r, times three times the finger's share of the 1080
        // pixel screen. The minus sign moves the view against the finger: -100 pixels at r = 100
        // give 0.5625 x 100 x 0.577 x 0.278, about 9.02 to the right.
        return 1080.0f / 1920.0f * r * std::tan(30 * kRadians) * (pixels * -3 / 1080);
    }

    Vector3 Position() const { return object->GetTransform().Position(); }

    engine::World world;
    engine::GameObject* object = nullptr;
    SceneCameraView* view = nullptr;
};

TEST_F(SceneCameraViewTest, PanningPastTheLeftEdgeKeepsXAndAimsTheGlideAtTheEdge) {
    // The start lies on the left edge of the rectangle, so the whole step of about 18 units to the
    // left has to be cut away.
    object->GetTransform().SetPosition({-5.700002f, 130, 0});
    Stroke({200, 0}, false);  // the ground follows the finger: the view goes left
    EXPECT_FLOAT_EQ(Position().x, -5.700002f);
    EXPECT_FLOAT_EQ(view->lerpMoveTarget.x, -5.700002f);
    EXPECT_FALSE(view->lerpMove);
    Gestures::TouchUp(1, {740, 960});
    EXPECT_TRUE(view->lerpMove);
}

TEST_F(SceneCameraViewTest, APanMovesByTheFingersShareOfTheViewAndGlidesOnToRest) {
    Stroke({-100, 0});
    const float step = PanAcross(-100, 100);  // no ground: the last distance, 100
    EXPECT_NEAR(Position().x, step, 1e-4f);
    // lerpGoOnScale is 3: 9.02 + 3 x 9.02 = 36.08, short of the right edge at 54.2, so the
    // rectangle cuts nothing off.
    EXPECT_NEAR(view->lerpMoveTarget.x, step * 4, 1e-4f);  // the step and three more
    ASSERT_TRUE(view->lerpMove);
    world.RunUntil([this] { return !view->lerpMove; }, 2000);
    EXPECT_FALSE(view->lerpMove);
    EXPECT_NEAR(Position().x, step * 4, 0.01f);
    EXPECT_FLOAT_EQ(Position().z, 0);
}

TEST_F(SceneCameraViewTest, AGlideTargetAtTheOriginNeverGlides) {
    // A target of exactly zero is treated as no target: a frame passes with lerpMove set, and
    // neither the position nor the flag changes.
    view->lerpMoveTarget = {0, 0, 0};
    view->lerpMove = true;
    world.StepFrame(1.0 / 60);
    EXPECT_EQ(Position(), Vector3(0, 130, 0));
    EXPECT_TRUE(view->lerpMove);
}

TEST_F(SceneCameraViewTest, WhilePinchingPansAreIgnoredUntilTwoFingersLift) {
    Gestures::TouchDown(1, {440, 960});
    Gestures::TouchDown(2, {640, 960});
    Gestures::TouchMoves({{1, {400, 960}}, {2, {680, 960}}});
    EXPECT_TRUE(view->isPinching);
    const Vector3 pinched = Position();
    // Both fingers go up by 200 pixels and the gap stays 280, so there is no zoom to apply, and
    // the motion must not turn into a pan.
    Gestures::TouchMoves({{1, {400, 1160}}, {2, {680, 1160}}});  // a two-finger motion, no spread
    EXPECT_EQ(Position(), pinched);
    Gestures::TouchUp(2, {680, 1160});
    EXPECT_FALSE(view->isPinching);
    Gestures::TouchUp(1, {400, 1160});
    Stroke({-100, 0});
    EXPECT_GT(Position().x, pinched.x);
}

TEST_F(SceneCameraViewTest, APinchClosesInOnItsCentreWithTheRectangleOrNotAtAll) {
    const auto rect = view->rect;
    Gestures::Wheel({810, 960}, 60);  // right of the centre
    // s = 60 x (1/60) x 3 = 3 along the forward axis; h = 3 tan 30 x 2; a = h x aspect x 0.25.
    const engine::Transform& transform = object->GetTransform();
    const float h = 3 * std::tan(30 * kRadians) * 2;
    const Vector3 shift = transform.Forward() * 3.0f + transform.Right() * (h * 1080 / 1920 * 0.25f);
    EXPECT_NEAR(glm::length(Position() - (Vector3(0, 130, 0) + shift)), 0, 1e-4f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(glm::length(view->rect[i] - (rect[i] + shift)), 0, 1e-4f);
    }
    // A glide under way goes on from the zoomed view instead of taking the zoom back.
    Stroke({-100, 0});
    const Vector3 target = view->lerpMoveTarget;
    const Vector3 panned = Position();
    Gestures::Wheel({540, 960}, 60);
    EXPECT_NEAR(glm::length(view->lerpMoveTarget - (target + (Position() - panned))), 0, 1e-4f);
    world.RunUntil([this] { return !view->lerpMove; }, 2000);
    EXPECT_NEAR(Position().y, panned.y + transform.Forward().y * 3, 0.01f);

    const Vector3 before = Position();
    const auto rectBefore = view->rect;
    view->scaleMinY = before.y - 0.1f;  // the next step down would leave the band: nothing moves
    Gestures::Wheel({540, 960}, 60);
    EXPECT_EQ(Position(), before);
    EXPECT_EQ(view->rect, rectBefore);
}

TEST_F(SceneCameraViewTest, TheGroundDistanceIsMeasuredAheadAndNearerGroundUnderTheFingerCounts) {
    engine::GameObject* ground = engine::GameObject::Create("Ground");
    ground->GetTransform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->SetSize({1000, 1, 1000});
    EXPECT_NEAR(view->GetCameraToTargetDistance(), 130 / std::cos(30 * kRadians), 1e-2f);
    const float r = view->distance;
    // The pan step is worked out where the finger is now: 100 pixels left of the centre.
    const auto* camera = object->GetComponent<engine::Camera>();
    // The ray reaches no further than r, and a miss gives r, so nearer things shorten the distance
    // and farther ones cannot lengthen it. The result depends on the camera's position, so it is
    // taken before each stroke.
    const auto underFinger = [camera, r] {
        const engine::Ray ray = camera->ScreenPointToRay({440, 960});
        engine::RaycastHit hit;
        return engine::Physics::Raycast(ray.origin, ray.direction, r, engine::Physics::kDefaultRaycastLayers,
                                        hit)
                   ? hit.distance
                   : r;
    };
    const float groundUnderFinger = underFinger();
    Stroke({-100, 0});
    EXPECT_NEAR(Position().x, PanAcross(-100, groundUnderFinger), 1e-3f);

    // A block under the finger, much nearer than the ground ahead: the pan takes its distance.
    engine::GameObject* block = engine::GameObject::Create("Block");
    // The first stroke has moved the camera, so the block goes on the finger's ray as it runs now.
    block->GetTransform().SetPosition(camera->ScreenPointToRay({440, 960}).GetPoint(60));
    block->AddComponent<engine::BoxCollider>()->SetSize({4, 4, 4});
    const float blockUnderFinger = underFinger();
    ASSERT_LT(blockUnderFinger, 60);
    // No frame runs between the two strokes, so the glide begun by the first lift adds nothing to
    // the difference.
    const float x = Position().x;
    Stroke({-100, 0});
    EXPECT_NEAR(Position().x - x, PanAcross(-100, blockUnderFinger), 1e-3f);
}

// The points are tested in x and z. At z = 3 the slanted triangle's right side is at x = 4 - 2 x
// 3/4 = 2.5, so (3.8, 3) is outside although it lies in the bounding box.
TEST(PolygonContainsTest, EvenOddCrossingsInTheGroundPlane) {
    const std::vector<Vector3> square{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    const std::vector<Vector3> slanted{{0, 0, 0}, {4, 0, 0}, {2, 0, 4}};
    struct Case {
        const std::vector<Vector3>* polygon;
        Vector3 point;
        bool inside;
    } cases[] = {
        {&square, {0.5f, 0, 0.5f}, true},   {&square, {1.5f, 0, 0.5f}, false},
        {&square, {-0.5f, 0, 0.5f}, false}, {&square, {0.5f, 0, 1.5f}, false},
        {&slanted, {2, 0, 1}, true},        {&slanted, {3.8f, 0, 3}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SceneCameraView::PolygonIsContainPoint(c.point, *c.polygon), c.inside)
            << c.point.x << ", " << c.point.z;
    }
}

TEST_F(SceneCameraViewTest, WrapAndLookAtKeepToTheRectangle) {
    EXPECT_EQ(view->WrapPosInRect({-100, 7, 100}), Vector3(-5.700002f, 7, 8.300001f));
    EXPECT_EQ(view->WrapPosInRect({100, 7, -100}), Vector3(54.20001f, 7, -44.22001f));
    view->LookAt({500, 0, 0});
    // LookAt does not jump: it cuts the point to the rectangle and hands it to the glide.
    EXPECT_TRUE(view->lerpMove);
    EXPECT_FLOAT_EQ(view->lerpMoveTarget.x, 54.20001f);
}

TEST_F(SceneCameraViewTest, DestroyedItLetsGoOfEveryGesture) {
    for (GestureEvent event : {GestureEvent::Pinch, GestureEvent::DragStart, GestureEvent::SwipeStart,
                               GestureEvent::Drag, GestureEvent::Swipe, GestureEvent::DragEnd,
                               GestureEvent::SwipeEnd, GestureEvent::TwoFingerTouchUp}) {
        EXPECT_EQ(Gestures::HandlerCount(event), 1);
    }
    // The object is destroyed at once, with no frame in between, so its handlers must be gone from
    // the static Gestures by the time the call returns.
    engine::GameObject::DestroyNow(object);
    for (GestureEvent event : {GestureEvent::Pinch, GestureEvent::Swipe, GestureEvent::TwoFingerTouchUp}) {
        EXPECT_EQ(Gestures::HandlerCount(event), 0);
    }
    world.StepFrame(1.0 / 60);  // no glide runs on a destroyed view
}

TEST(TestCameraControllerTest, EachTapLowersTheMainCameraKeepingTheFarAndLeftEdges) {
    engine::World world;
    engine::LogCapture log;
    engine::GameObject* eye = engine::GameObject::Create("MainCamera");
    eye->GetTransform().SetPosition({0, 100, 0});
    eye->AddComponent<engine::Camera>()->SetMain(true);
    engine::GameObject::Create("Test")->AddComponent<TestCameraController>();
    Gestures::Tap({540, 960});
    // The tap lowers the eye by 20, from 100 to 80, and c is half the view's width at distance 20:
    // 20 x 0.577 x 0.5625 = 6.5. The expected z is 20 x tan 60 = 34.6.
    const float c = 20 * std::tan(30 * kRadians) * 1080 / 1920;
    const Vector3 position = eye->GetTransform().Position();
    EXPECT_NEAR(position.x, -c, 1e-4f);
    EXPECT_NEAR(position.y, 80, 1e-4f);
    EXPECT_NEAR(position.z, 20 * std::tan(60 * kRadians), 1e-3f);
    EXPECT_TRUE(log.Contains("tap"));
    EXPECT_EQ(log.CountStartingWith("cx = "), 1);
}

}  // namespace
