#pragma once
// The navigation test map (fixtures/NavArena.scene.json, a 60 x 100 field crossed by two walls
// with gaps at opposite ends, round obstacles, a rotated bunker and colliders the baker must
// ignore), baked once per test run with the real bake command into an asset root of its own,
// and an engine World whose fixed steps drive the navigation service.

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Navigation.h"
#include "engine_interfaces/Resources.h"
#include "platform/TempDirectory.h"
#include "platform/core/World.h"
#include "platform/navigation/BakeNavMeshCommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace navigation_test {

inline const std::filesystem::path kArenaSource =
    std::filesystem::path(ARMORFRONT_SOURCE_ASSETS) / ".." / "tests" / "navigation" / "fixtures" / "NavArena.scene.json";

inline std::string ArenaScene() { return testing_support::ReadFile(kArenaSource); }

/// Writes `sceneText` as Scenes/<name> under `root` and bakes it; returns the command's error text.
inline std::string WriteAndBake(const testing_support::TempDirectory& root, const std::string& name,
                                const std::string& sceneText) {
    root.Write("Scenes/" + name + ".scene.json", sceneText);
    std::ostringstream out, err;
    engine::BakeNavMeshCommand(name, root.Path(), out, err);
    return err.str();
}

/// The arena baked once for the whole run.
inline const testing_support::TempDirectory& BakedArena() {
    static const testing_support::TempDirectory root;
    static const std::string bakeError = WriteAndBake(root, "NavArena", ArenaScene());
    EXPECT_EQ(bakeError, "");
    return root;
}

class NavigationFixture : public ::testing::Test {
protected:
    NavigationFixture() : _previousRoot(engine::Resources::Shared().Root()) {
        engine::Resources::SetShared(BakedArena().Path());
    }
    ~NavigationFixture() override { engine::Resources::SetShared(_previousRoot); }

    void LoadArena() {
        const engine::NavigationStatus status = engine::Navigation::LoadGraph("NavArena");
        ASSERT_TRUE(status) << status.message;
    }

    /// Runs `count` frames of one fixed step each.
    void Steps(int count) {
        for (int i = 0; i < count; ++i) {
            world.StepFrame(0.02);
        }
    }

    /// A unit as the game builds one: requester, follower and (optionally) avoidance.
    engine::GameObject* Unit(const std::string& name, const engine::Vector3& position, bool avoids = true) {
        engine::GameObject* unit = engine::GameObject::Create(name);
        unit->GetTransform().SetPosition(position);
        unit->AddComponent<engine::PathRequester>();
        unit->AddComponent<engine::PathFollower>();
        if (avoids) {
            unit->AddComponent<engine::LocalAvoidance>();
        }
        return unit;
    }

    engine::World world;

private:
    std::filesystem::path _previousRoot;
};

}  // namespace navigation_test
