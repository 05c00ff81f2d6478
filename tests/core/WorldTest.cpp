#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Scene.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A world emptied by DestroyAll is used again (the fuzzers build one input after another in one
// world): nothing of what it held may come back, and nothing may pile up over the rounds.
TEST(WorldDestroyAll, LeavesTheWorldAsNew) {
    engine::World world;
    std::vector<std::string> built;
    engine::SceneManager::SetSceneBuilder([&built](engine::Scene& scene) {
        built.push_back(scene.Name());
        engine::GameObject::Create("In " + scene.Name());
        return true;
    });
    ASSERT_TRUE(engine::SceneManager::LoadSceneAdditive("Extra"));
    engine::SceneManager::SetActiveScene(engine::SceneManager::FindScene("Extra"));
    engine::GameObject::Create("Root");
    const auto load = engine::SceneManager::LoadSceneAdditiveAsync("Queued");
    const auto unload = engine::SceneManager::UnloadSceneAsync("Extra");

    world.DestroyAll();

    ASSERT_EQ(world.LoadedScenes().size(), 1u);
    EXPECT_EQ(engine::SceneManager::ActiveScene(), &world.MainScene());
    EXPECT_TRUE(world.MainScene().Roots().empty());
    // The queued operations end, unsucceeded, and never run.
    EXPECT_TRUE(load->IsDone() && !load->Succeeded());
    EXPECT_TRUE(unload->IsDone() && !unload->Succeeded());
    world.StepFrame(0.02);
    EXPECT_EQ(built, std::vector<std::string>{"Extra"});
    EXPECT_EQ(world.LoadedScenes().size(), 1u);
}

}  // namespace
