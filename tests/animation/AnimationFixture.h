#pragma once
// A world over a temporary asset root holding the clips and controllers a test writes, with
// the log captured and the clip caches emptied before and after.

#include "engine_interfaces/AnimationClip.h"
#include "engine_interfaces/Animator.h"
#include "engine_interfaces/AnimatorController.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Resources.h"
#include "engine_interfaces/Templates.h"
#include "platform/TempDirectory.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <string>

class AnimationFixture : public ::testing::Test {
protected:
    AnimationFixture() : _previousRoot(engine::Resources::Shared().Root()) {
        engine::RegisterAnimationComponents();
        engine::Resources::SetShared(assets.Path());
        ClearCaches();
    }
    ~AnimationFixture() override {
        ClearCaches();
        engine::Resources::SetShared(_previousRoot);
    }

    static void ClearCaches() {
        engine::AnimationClip::ClearCache();
        engine::AnimatorController::ClearCache();
        engine::Templates::ClearCache();
    }

    void WriteClip(const std::string& name, const std::string& json) const {
        assets.Write("Prefabs/Running/Clips/" + name + ".clip.json", json);
    }
    void WriteController(const std::string& name, const std::string& json) const {
        assets.Write("AnimatorController/" + name + ".controller.json", json);
    }

    /// An object "Part" with the child "Body/Barrel" and an animator on the part.
    engine::Animator* MakePart() {
        engine::GameObject* part = engine::GameObject::Create("Part");
        barrel = engine::GameObject::Create("Barrel", engine::GameObject::Create("Body", part));
        return part->AddComponent<engine::Animator>();
    }

    testing_support::TempDirectory assets;
    engine::World world;
    engine::LogCapture log;
    engine::GameObject* barrel = nullptr;

private:
    std::filesystem::path _previousRoot;
};
