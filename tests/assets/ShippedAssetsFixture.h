#pragma once
// The game's own asset root with its shipped tables loaded through the table loader, as the
// game starts: registry, loader and audio controller on one object, a headless audio backend,
// the log captured. The previous asset root and the asset caches are restored afterwards.

#include "app/ComponentSetup.h"
#include "engine_interfaces/AnimationClip.h"
#include "engine_interfaces/AnimatorController.h"
#include "engine_interfaces/Audio.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Resources.h"
#include "engine_interfaces/Templates.h"
#include "platform/core/World.h"
#include "platform/headless/HeadlessAudioBackend.h"
#include "tables/InfoManager.h"
#include "tables/NetLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

class ShippedAssetsFixture : public ::testing::Test {
protected:
    ShippedAssetsFixture() : _previousRoot(engine::Resources::Shared().Root()) {
        engine::Audio::SetBackend(std::make_unique<engine::HeadlessAudioBackend>());
        engine::Resources::SetShared(ARMORFRONT_SOURCE_ASSETS);
        ClearCaches();
        engine::GameObject* controllers = engine::GameObject::Create("Controllers");
        AddTableLoaderComponents(*controllers);
        auto* loader = controllers->GetComponent<NetLoader>();
        NetLoader::Release = true;
        loader->LoadInfos();
        // Reading resources ends one step past the table count.
        EXPECT_TRUE(world.RunUntil([&] { return loader->Process == NetLoader::kTableCount + 1; }, 100));
        NetLoader::Release = false;
        registry = controllers->GetComponent<InfoManager>();
        log.Clear();
    }
    ~ShippedAssetsFixture() override {
        ClearCaches();
        engine::Resources::SetShared(_previousRoot);
    }

    static void ClearCaches() {
        engine::Templates::ClearCache();
        engine::AnimationClip::ClearCache();
        engine::AnimatorController::ClearCache();
    }

    /// The error lines logged so far, one per line.
    std::string ErrorLines() const {
        std::string errors;
        for (const auto& line : log.Lines()) {
            if (line.level == engine::LogLevel::Error) {
                errors += line.text + "\n";
            }
        }
        return errors;
    }

    engine::World world;
    engine::LogCapture log;
    InfoManager* registry = nullptr;

private:
    std::filesystem::path _previousRoot;
};
