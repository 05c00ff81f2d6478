// Every asset that the shipped tables and the game code name is shipped where the game looks
// for it: templates, sprites, clips, sounds, maps and their graphs, behaviour trees. A missing
// one would only show as a log line in the game (and an empty spot on the screen).

#include "assets/NamedAssets.h"
#include "assets/ShippedAssetsFixture.h"
#include "engine_interfaces/AudioClip.h"
#include "shell/AudioController.h"

#include <map>
#include <string>

namespace {

using ShippedAssetsTest = ShippedAssetsFixture;

const char* KindName(engine::ResourceKind kind) {
    switch (kind) {
        case engine::ResourceKind::Prefab:
            return "template";
        case engine::ResourceKind::Scene:
            return "scene";
        case engine::ResourceKind::Sprite:
            return "sprite";
        case engine::ResourceKind::Audio:
            return "audio clip";
        case engine::ResourceKind::File:
            return "short sound";
        case engine::ResourceKind::Behavior:
            return "behaviour tree";
        case engine::ResourceKind::Graph:
            return "navigation graph";
        case engine::ResourceKind::Clip:
            return "animation clip";
        case engine::ResourceKind::Animator:
            return "animator controller";
        default:
            return "file";
    }
}

TEST_F(ShippedAssetsTest, EveryAssetTheTablesAndTheCodeNameIsShipped) {
    const std::vector<NamedAsset> named = NamedAssets(*registry);
    std::string missing;
    std::map<engine::ResourceKind, int> kinds;
    for (const NamedAsset& asset : named) {
        ++kinds[asset.kind];
        const bool found = engine::Resources::Shared().Load(asset.path, asset.kind).has_value();
        // A clip must also decode: an empty or broken file plays nothing.
        const bool plays =
            asset.kind != engine::ResourceKind::Audio || (found && engine::AudioClip::Load(asset.path) &&
                                                          engine::AudioClip::Load(asset.path)->Length() > 0);
        if (!found || !plays) {
            missing += std::string(KindName(asset.kind)) + " \"" + asset.path + "\" named by " +
                       asset.namedBy + (found ? " does not play" : " is missing") + "\n";
        }
    }
    EXPECT_EQ(missing, "");
    // Every kind the game looks up is among the names: none was lost on the way.
    for (engine::ResourceKind kind :
         {engine::ResourceKind::Prefab, engine::ResourceKind::Scene, engine::ResourceKind::Sprite,
          engine::ResourceKind::Audio, engine::ResourceKind::File, engine::ResourceKind::Behavior,
          engine::ResourceKind::Graph, engine::ResourceKind::Clip, engine::ResourceKind::Animator}) {
        EXPECT_GT(kinds[kind], 0) << KindName(kind);
    }
}

TEST_F(ShippedAssetsTest, EverySoundIdTheTablesAndTheCodeNameIsInTheSoundTable) {
    std::string unknown;
    for (const NamedSound& sound : NamedSounds(*registry)) {
        if (!registry->SoundDic.Contains(sound.id)) {
            unknown += "sound " + std::to_string(sound.id) + " named by " + sound.namedBy + "\n";
        }
    }
    EXPECT_EQ(unknown, "");
}

}  // namespace
