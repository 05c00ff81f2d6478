// The camera's conversions between screen pixels and world points, and which camera is main.

#include "engine_interfaces/Application.h"
#include "engine_interfaces/Camera.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Templates.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace {

using engine::Vector2;
using engine::Vector3;

// The tolerance is absolute and applies to each axis on its own, so a failure names the axis that
// is off. Callers loosen it where coordinates are large or pass through a tilted camera.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Makes the object in the current world, places it, and only then adds the camera. The pointer is
// borrowed: a test ends a camera by destroying its owner and must not use the pointer afterwards.
engine::Camera* MakeCamera(const char* name, const Vector3& position, const Vector3& euler,
                           bool main = true) {
    engine::GameObject* object = engine::GameObject::Create(name);
    object->GetTransform().SetPosition(position);
    object->GetTransform().SetEulerAngles(euler);
    auto* camera = object->AddComponent<engine::Camera>();
    camera->SetMain(main);
    return camera;
}

class CameraTest : public ::testing::Test {
protected:
    // GameObject::Create and Camera::Main take no world argument, so this member must exist before
    // a test makes its first object. GoogleTest builds a new fixture for each test, so cameras do
    // not carry over between tests.
    engine::World world;
};

TEST_F(CameraTest, LooksDownOnAVirtualPortraitScreenWithoutAWindow) {
    // Straight down from 100 up, 60 degrees of view: the screen's half height covers
    // 100 x tan 30 = 57.735 world units of ground, and screen up is world +z.
    engine::Camera* camera = MakeCamera("Camera", {0, 100, 0}, {90, 0, 0});
    // The cases below are written in pixels of a 1080 x 1920 screen; with another size none of
    // their numbers would hold, so the test stops here.
    ASSERT_EQ(camera->PixelWidth(), 1080);
    ASSERT_EQ(camera->PixelHeight(), 1920);
    const float halfHeight = 100 * std::tan(30.0f * 3.14159265f / 180);
    // The field of view is vertical, so the width follows from the aspect: 57.735 x 1080 / 1920 =
    // 32.476 units.
    const float halfWidth = halfHeight * 1080.0f / 1920.0f;
    struct Case {
        Vector2 screen;
        Vector3 ground;
    } cases[] = {
        {{540, 960}, {0, 0, 0}},
        {{540, 1920}, {0, 0, halfHeight}},
        {{1080, 960}, {halfWidth, 0, 0}},
        {{0, 0}, {-halfWidth, 0, -halfHeight}},
    };
    for (const Case& c : cases) {
        const engine::Ray ray = camera->ScreenPointToRay(c.screen);
        // Solves origin.y + along x direction.y = 0, the point where the ray meets the ground. At
        // the screen centre the ray starts 99.7 up and points straight down, so a unit direction
        // gives 99.7.
        const float along = (0 - ray.origin.y) / ray.direction.y;
        ExpectNear(ray.GetPoint(along), c.ground);
        // Depth is measured along the viewing axis and not along the ray: the corner's ground
        // point is about 120 units from the camera, yet its depth is 100 like the centre's.
        ExpectNear(camera->WorldToScreenPoint(c.ground), {c.screen.x, c.screen.y, 100});
        ExpectNear(camera->ScreenToWorldPoint({c.screen.x, c.screen.y, 100}), c.ground);
    }
    EXPECT_NEAR(camera->ScreenPointToRay({540, 960}).origin.y, 100 - 0.3f, 1e-4f);  // from the near plane

    // A wider view: tan 45 = 1, so the top edge now shows the ground 100 units ahead.
    camera->SetFieldOfView(90);
    ExpectNear(camera->WorldToScreenPoint({0, 0, 100}), {540, 1920, 100});
    ExpectNear(camera->ScreenToWorldPoint({540, 1920, 100}), {0, 0, 100});
}

TEST_F(CameraTest, FollowsTheScreenSizeAndTheObjectsPose) {
    engine::Application::SetScreenSize(1920, 1080);
    engine::Camera* camera = MakeCamera("Camera", {5, 20, -30}, {30, 45, 0});
    EXPECT_FLOAT_EQ(camera->Aspect(), 1920.0f / 1080.0f);
    // Round trips through the tilted, turned camera, also for points off the screen.
    for (const Vector3& world : {Vector3(0, 0, 0), Vector3(12, 3, 7), Vector3(-40, 0, 90)}) {
        // The depth left in z is what makes the way back possible, since a pixel alone stands for
        // a whole ray of world points.
        const Vector3 screen = camera->WorldToScreenPoint(world);
        EXPECT_GT(screen.z, 0);
        ExpectNear(camera->ScreenToWorldPoint(screen), world, 1e-2f);
    }
    // A point straight ahead is at the screen centre at its distance.
    const Vector3 ahead = camera->GetTransform().Position() + camera->GetTransform().Forward() * 25.0f;
    ExpectNear(camera->WorldToScreenPoint(ahead), {960, 540, 25});
    // Behind the camera: negative depth, which widget placement reads as hidden.
    EXPECT_LT(
        camera->WorldToScreenPoint(camera->GetTransform().Position() - camera->GetTransform().Forward()).z,
        0);
}

TEST_F(CameraTest, ProjectionMatrixAgreesWithTheScreenMapping) {
    engine::Camera* camera = MakeCamera("Camera", {3, 40, -10}, {60, 10, 0});
    const Vector3 world(7, 0, 20);
    const glm::vec4 clip = camera->ProjectionMatrix() * camera->ViewMatrix() * glm::vec4(world, 1);
    const Vector3 screen = camera->WorldToScreenPoint(world);
    // Maps the -1..1 range after the division by w to pixels: 0 becomes 540, the middle of 1080.
    // Height works the same way without a flip, because screen y grows upwards.
    EXPECT_NEAR((clip.x / clip.w + 1) * 0.5f * 1080, screen.x, 1e-2f);
    EXPECT_NEAR((clip.y / clip.w + 1) * 0.5f * 1920, screen.y, 1e-2f);
    // The perspective matrix puts the distance along the viewing axis into w, the same number that
    // the screen mapping reports as z.
    EXPECT_NEAR(clip.w, screen.z, 1e-3f);
    EXPECT_GT(clip.z / clip.w, -1);
    EXPECT_LT(clip.z / clip.w, 1);
}

TEST_F(CameraTest, MainIsTheFirstEnabledMainCameraOfTheHighestDepth) {
    EXPECT_EQ(engine::Camera::Main(), nullptr);
    MakeCamera("Blank", {0, 0, 0}, {0, 0, 0}, false);
    engine::Camera* first = MakeCamera("First", {0, 0, 0}, {0, 0, 0});
    engine::Camera* second = MakeCamera("Second", {0, 0, 0}, {0, 0, 0});
    // Both cameras have the same depth, so the one enabled earlier wins. "Blank" came before them
    // but is not flagged main and does not count.
    EXPECT_EQ(engine::Camera::Main(), first);
    first->Owner().SetActive(false);
    EXPECT_EQ(engine::Camera::Main(), second);
    first->Owner().SetActive(true);  // enabled again after the second: it comes after it
    EXPECT_EQ(engine::Camera::Main(), second);
    engine::GameObject::DestroyNow(&second->Owner());
    EXPECT_EQ(engine::Camera::Main(), first);
    {
        engine::World inner;  // another world has no main camera of its own
        EXPECT_EQ(engine::Camera::Main(), nullptr);
    }
    // Once the inner world is gone the outer one is current again, with its choice of camera
    // unchanged.
    EXPECT_EQ(engine::Camera::Main(), first);

    engine::Camera* over = MakeCamera("Over", {0, 0, 0}, {0, 0, 0});
    over->SetDepth(1);
    EXPECT_EQ(engine::Camera::Main(), over) << "enabled last, but deeper";
    MakeCamera("BlankOver", {0, 0, 0}, {0, 0, 0}, false)->SetDepth(2);
    EXPECT_EQ(engine::Camera::Main(), over) << "a deeper camera that is not main does not count";
    engine::GameObject::DestroyNow(&over->Owner());
    EXPECT_EQ(engine::Camera::Main(), first);
}

TEST_F(CameraTest, TemplateValuesAndRefusals) {
    engine::LogCapture log;
    engine::RegisterCameraComponents();
    engine::GameObject* object = engine::GameObject::Create("Camera");
    auto* camera = object->AddComponent<engine::Camera>();
    camera->Load(
        nlohmann::json::parse(R"({"main": true, "depth": 2, "fieldOfView": 45, "near": 1, "far": 500})"));
    EXPECT_TRUE(camera->IsMain());
    EXPECT_FLOAT_EQ(camera->Depth(), 2);
    EXPECT_FLOAT_EQ(camera->FieldOfView(), 45);
    EXPECT_FLOAT_EQ(camera->NearClipPlane(), 1);
    EXPECT_FLOAT_EQ(camera->FarClipPlane(), 500);

    // Refused are a number for a flag, a view of 180 degrees and a near plane of 600 beyond the
    // far plane of 500. The two setters add NaN and a near plane of 0. Each refusal logs one line,
    // 3 + 1 + 1 = 5, and the earlier value stays.
    camera->Load(nlohmann::json::parse(R"({"main": 1, "fieldOfView": 180, "near": 600})"));
    camera->SetFieldOfView(std::nanf(""));
    camera->SetClipPlanes(0, 10);
    EXPECT_TRUE(camera->IsMain());
    EXPECT_FLOAT_EQ(camera->FieldOfView(), 45);
    EXPECT_FLOAT_EQ(camera->NearClipPlane(), 1);
    EXPECT_FLOAT_EQ(camera->FarClipPlane(), 500);
    EXPECT_EQ(log.CountStartingWith("Camera: "), 5);
}

TEST_F(CameraTest, ScreenProjectionOfADestroyedCameraHidesEverything) {
    engine::Camera* camera = MakeCamera("Camera", {0, 100, 0}, {90, 0, 0});
    // The function may be kept longer than its camera. After the camera is destroyed it answers
    // with a negative depth, the same sign as a point behind the camera, so callers need no
    // separate check.
    const engine::WorldToScreenFunction project = camera->ScreenProjection();
    EXPECT_NEAR(project({0, 0, 0}).z, 100, 1e-3f);
    engine::GameObject::DestroyNow(&camera->Owner());
    EXPECT_LT(project({0, 0, 0}).z, 0);
}

}  // namespace
