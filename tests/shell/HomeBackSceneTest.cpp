// The base behind the home screen: it stands exactly while the home panel shows, its camera is
// the view meanwhile, and the shipped scene gives the home camera ground under every view it
// can pan and zoom to and the headquarters in the picture at phone and tablet sizes.

#include "app/ComponentSetup.h"
#include "engine_interfaces/Application.h"
#include "engine_interfaces/Camera.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Physics.h"
#include "engine_interfaces/Resources.h"
#include "engine_interfaces/Scene.h"
#include "engine_interfaces/Templates.h"
#include "game_flow/GameController.h"
#include "platform/core/World.h"
#include "shell/HomeBackScene.h"
#include "shell/SceneCameraView.h"
#include "support/GeneratorCheck.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <utility>

namespace {

using engine::Vector3;

// Counts instead of looking for one, because a base loaded twice must fail the test too.
int ScenesNamed(const engine::World& world, const std::string& name) {
    int count = 0;
    for (const auto& scene : world.LoadedScenes()) {
        count += scene->Name() == name ? 1 : 0;
    }
    return count;
}

// Several cameras may be marked main at once; the tests expect the one with the greater depth to
// be the view. The battle camera gets 0 and the base's camera 1.
engine::Camera* MainCamera(const char* name, float depth) {
    auto* camera = engine::GameObject::Create(name)->AddComponent<engine::Camera>();
    camera->SetMain(true);
    camera->SetDepth(depth);
    return camera;
}

TEST(HomeBackSceneTest, TheBaseStandsWhileThePanelShowsWithItsCameraAsTheView) {
    engine::World world;
    engine::Camera* battleCamera = MainCamera("MainCamera", 0);
    int built = 0;
    // The builder makes the scene in code, so "Base" needs no asset, and it counts how often a
    // base is built.
    engine::SceneManager::SetSceneBuilder([&built](engine::Scene& scene) {
        ++built;
        MainCamera(("Camera of " + scene.Name()).c_str(), 1);
        return true;
    });
    engine::GameObject* panel = engine::GameObject::Create("HomePanel");
    // Hidden before the component is added; otherwise the component would start on a visible panel
    // and the check for zero builds would mean nothing.
    panel->SetActive(false);
    panel->AddComponent<HomeBackScene>()->Load(nlohmann::json::parse(R"({"scene": "Base"})"));
    EXPECT_EQ(built, 0) << "a hidden panel builds nothing";

    panel->SetActive(true);
    // No frame has been stepped since the panel was shown, so the base has to be built inside
    // SetActive itself.
    ASSERT_EQ(ScenesNamed(world, "Base"), 1) << "built in the frame that shows the panel";
    EXPECT_EQ(engine::Camera::Main()->Owner().Name(), "Camera of Base");

    panel->SetActive(false);
    // Unlike building, removal is given a frame before it is checked.
    world.StepFrame(0.02);
    EXPECT_EQ(ScenesNamed(world, "Base"), 0);
    EXPECT_EQ(engine::Camera::Main(), battleCamera);

    // Shown, hidden and shown again within one frame: one base stands after it.
    engine::LogCapture log;
    panel->SetActive(true);
    panel->SetActive(false);
    panel->SetActive(true);
    world.StepFrame(0.02);
    EXPECT_EQ(ScenesNamed(world, "Base"), 1);
    // One build from the first showing and two from this frame: showing the panel again builds a
    // new base instead of keeping the one on its way out.
    EXPECT_EQ(built, 3);
    // The message is evaluated only when the check fails, and then there is at least one line, so
    // front() is valid.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
}

class ShippedHomeSceneTest : public ::testing::Test {
protected:
    // The asset root, the template cache and the screen size are shared by the whole process. The
    // old root is saved before SetShared replaces it, and the cache is cleared on both changes so
    // that no template from one root is served under the other.
    ShippedHomeSceneTest() : _previousRoot(engine::Resources::Shared().Root()) {
        engine::Resources::SetShared(ARMORFRONT_SOURCE_ASSETS);
        engine::Templates::ClearCache();
        GameController::DefineLayers();
        RegisterGameComponents();
    }
    ~ShippedHomeSceneTest() override {
        // The test below changes the screen size, so the portrait default is put back for the
        // tests that run after it.
        engine::Application::SetScreenSize(1080, 1920);
        engine::Templates::ClearCache();
        engine::Resources::SetShared(_previousRoot);
    }

    engine::World world;

private:
    std::filesystem::path _previousRoot;
};

TEST_F(ShippedHomeSceneTest, TheHomeCameraHasGroundUnderEveryViewAndTheHeadquartersInThePicture) {
    // A rival main camera of depth 0, so that the later check on Camera::Main() proves the home
    // camera takes over the view.
    MainCamera("MainCamera", 0);
    engine::LogCapture log;
    ASSERT_TRUE(engine::SceneManager::LoadSceneAdditive("Home"));
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
    const engine::Scene& home = *engine::SceneManager::FindScene("Home");
    SceneCameraView* view = home.FindFirst<SceneCameraView>();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(engine::Camera::Main(), view->mainCamera);

    const engine::Transform& eye = view->GetTransform();
    const Vector3 start = eye.Position();
    EXPECT_EQ(view->WrapPosInRect(start), start) << "the camera starts inside its pan area";
    EXPECT_GT(view->lerpGoOnScale, 0);
    EXPECT_GT(view->lerpMoveSpeed, 0);
    EXPECT_LT(view->scaleMinY, start.y);
    EXPECT_GT(view->scaleMaxY, start.y);
    // A ray along the line of sight drops by -Forward().y per unit, so it meets y = 0 after height
    // / -Forward().y. At a pitch of 60 degrees and height 10 that would be 11.55.
    EXPECT_NEAR(view->distance, start.y / -eye.Forward().y, 0.05f)
        << "the ground (its top at y 0) was measured on waking";

    // From every corner of the pan area, at both ends of the zoom (which carries the area along
    // the line of sight), the corners of the widest (tablet) view fall on the ground.
    engine::Application::SetScreenSize(768, 1024);
    for (const float height : {view->scaleMinY, view->scaleMaxY}) {
        // Scaled so that y changes by exactly height - start.y. Forward().y is negative, so a
        // greater height gives a step backwards, away from the ground.
        const Vector3 zoom = eye.Forward() * ((height - start.y) / eye.Forward().y);
        // The corners of the pan area are combined from the x of points 0 and 1 and the z of
        // points 3 and 0, so the order of the points in rect matters here.
        for (const float x : {view->rect[0].x, view->rect[1].x}) {
            for (const float z : {view->rect[3].z, view->rect[0].z}) {
                const Vector3 from = Vector3(x, start.y, z) + zoom;
                for (const engine::Vector2 corner : {engine::Vector2(0, 0), engine::Vector2(768, 1024)}) {
                    const engine::Ray ray = view->mainCamera->ScreenPointToRay(corner);
                    engine::RaycastHit hit;
                    // The camera itself stays where it is; its ray is shifted by from - start. The
                    // pan and the zoom do not turn the camera, so the direction holds for the
                    // shifted ray as well.
                    EXPECT_TRUE(engine::Physics::Raycast(from + (ray.origin - start), ray.direction, 1000,
                                                         engine::Physics::kDefaultRaycastLayers, hit))
                        << "no ground seen from (" << from.x << ", " << from.y << ", " << from.z << ")";
                }
            }
        }
    }

    const engine::GameObject* headquarters = nullptr;
    for (const auto& root : home.Roots()) {
        // Keeps the first match and searches the remaining roots no further.
        headquarters = headquarters ? headquarters : root->FindChild("Headquarters");
    }
    ASSERT_NE(headquarters, nullptr);
    for (const auto& [width, height] : {std::pair{540, 960}, std::pair{768, 1024}}) {
        engine::Application::SetScreenSize(width, height);
        const Vector3 screen = view->mainCamera->WorldToScreenPoint(headquarters->GetTransform().Position());
        // Headquarters must fall in the middle 40 percent of the width: 162 to 378 pixels on the
        // 540-wide screen.
        EXPECT_GT(screen.x, 0.3f * width);
        EXPECT_LT(screen.x, 0.7f * width);
        // Below the title band and above the entry button.
        EXPECT_GT(screen.y, 0.3f * height) << width << " x " << height;
        // Screen y counts from the bottom, so 0.3 is the lower bound, over the button, and 0.8 the
        // upper one, under the title: 288 to 768 on the 960-high screen.
        EXPECT_LT(screen.y, 0.8f * height) << width << " x " << height;
    }
}

TEST(ShippedHomeScene, TheCommittedSceneIsWhatTheGeneratorMakes) {
    // Without Python the test is skipped, not failed, and GTEST_SKIP returns before the generator
    // is asked for. Where Python exists, a scene edited by hand fails here, so changes belong in
    // the generator.
    if (!testing_support::HasPython()) {
        GTEST_SKIP() << "python3 is not installed";
    }
    EXPECT_TRUE(testing_support::GeneratedOutputIsCurrent("make_home.py"))
        << "run python3 tools/make_home.py and commit its output";
}

}  // namespace
