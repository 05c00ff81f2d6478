// The placeholder templates, clips and controllers made by tools/make_templates.py, checked
// against the shipped tables: every name the tables give has its asset, every template builds
// with the engine's presentation components alone, and the clips fit the parts they animate.

#include "app/ComponentSetup.h"
#include "engine_interfaces/AnimationClip.h"
#include "engine_interfaces/Animator.h"
#include "engine_interfaces/AnimatorController.h"
#include "engine_interfaces/Audio.h"
#include "engine_interfaces/Lines.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/MeshRenderer.h"
#include "engine_interfaces/Particles.h"
#include "engine_interfaces/Resources.h"
#include "engine_interfaces/Templates.h"
#include "platform/core/World.h"
#include "platform/headless/HeadlessAudioBackend.h"
#include "support/GeneratorCheck.h"
#include "tables/InfoManager.h"
#include "tables/NetLoader.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string kTroops = "Prefabs/Running/Troops/";
const std::string kEffects = "Prefabs/Running/Effects/";
const std::string kScenes = "Prefabs/Running/Scenes/";
const std::string kClips = "Prefabs/Running/Clips/";

class GeneratedTemplatesTest : public ::testing::Test {
protected:
    GeneratedTemplatesTest() : _previousRoot(engine::Resources::Shared().Root()) {
        engine::Audio::SetBackend(std::make_unique<engine::HeadlessAudioBackend>());
        engine::Resources::SetShared(ARMORFRONT_SOURCE_ASSETS);
        ClearCaches();
        engine::GameObject* controllers = engine::GameObject::Create("Controllers");
        AddTableLoaderComponents(*controllers);
        NetLoader::Release = true;
        controllers->GetComponent<NetLoader>()->LoadInfos();
        EXPECT_TRUE(
            world.RunUntil([&] { return controllers->GetComponent<NetLoader>()->Process == 24; }, 100));
        NetLoader::Release = false;
        registry = controllers->GetComponent<InfoManager>();
        // Only the engine's own components: the placeholders must not need game code.
        engine::RegisterAnimationComponents();
        engine::RegisterLineComponents();
        engine::RegisterMeshComponents();
        engine::RegisterParticleComponents();
        log.Clear();
    }
    ~GeneratedTemplatesTest() override {
        ClearCaches();
        engine::Resources::SetShared(_previousRoot);
    }

    static void ClearCaches() {
        engine::Templates::ClearCache();
        engine::AnimationClip::ClearCache();
        engine::AnimatorController::ClearCache();
    }

    /// Every template path the tables name (and the one the game code names), each once.
    std::set<std::string> NamedTemplates() const {
        std::set<std::string> paths{kEffects + "FXN_UI_ClickStay_01"};
        auto add = [&](const std::string& folder, const std::string& name) {
            if (!name.empty()) {
                paths.insert(folder + name);
            }
        };
        for (const auto& [id, troop] : registry->AllTroopDic) {
            const bool headquarters = troop.BID == 100;  // its looks are scene pieces
            add(headquarters ? kScenes : kTroops, troop.Prefab);
            for (const std::string* name :
                 {&troop.Prefab1, &troop.Prefab2, &troop.BrokenPrefab, &troop.BrokenPrefab1,
                  &troop.BrokenPrefab2, &troop.ProducePrefab}) {
                add(kTroops, *name);
            }
            add(headquarters ? kScenes : kTroops, troop.Smash);
            add(kScenes, troop.Crater);
            add(kScenes, troop.WeakPrefab);
        }
        for (const auto& [id, effect] : registry->EffectDic) {
            add(kEffects, effect.Name);
        }
        for (const auto& [id, fort] : registry->FortDic) {
            add(kScenes, fort.PrefabName);
            add(kScenes, fort.HoldPrefabName);
        }
        for (const auto& [id, support] : registry->SupportDic) {
            add(kScenes, support.BulletCrater);
        }
        return paths;
    }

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

TEST_F(GeneratedTemplatesTest, EveryNamedTemplateBuildsWithoutAnError) {
    const std::set<std::string> paths = NamedTemplates();
    EXPECT_GT(paths.size(), 100u);
    for (const std::string& path : paths) {
        engine::GameObject* object = engine::Templates::Instantiate(path);
        ASSERT_NE(object, nullptr) << path;
        const bool shows = !object->GetComponentsInChildren<engine::ParticleSystem>().empty() ||
                           !object->GetComponentsInChildren<engine::MeshRenderer>().empty();
        EXPECT_TRUE(shows) << path << " shows nothing";
    }
    for (int frame = 0; frame < 30; ++frame) {
        world.StepFrame(0.1);  // every effect plays a few seconds
    }
    EXPECT_EQ(ErrorLines(), "");
}

TEST_F(GeneratedTemplatesTest, PartsCarryTheirAnimatorMarkersAndClipsThatFitThem) {
    for (const auto& [id, troop] : registry->AllTroopDic) {
        const TroopClipsInfo* clips = registry->TroopClipsDic.Find(troop.ClipsID);
        const TroopEffectInfo* effects = registry->TroopEffectDic.Find(troop.EffectID);
        ASSERT_NE(clips, nullptr) << troop.ID;
        ASSERT_NE(effects, nullptr) << troop.ID;
        const std::string folder = troop.BID == 100 ? kScenes : kTroops;
        const std::string* parts[] = {&troop.Prefab, &troop.Prefab1, &troop.Prefab2};
        const std::vector<std::string> slotClips[] = {
            {clips->BlankName, clips->AttackName, clips->HitName, clips->DeadName},
            {clips->Blank1Name, clips->Attack1Name, clips->Hit1Name, clips->Dead1Name},
            {clips->Blank2Name, clips->Attack2Name, clips->Hit2Name, clips->Dead2Name}};
        for (int index = 0; index < 3 && !parts[index]->empty(); ++index) {
            engine::GameObject* part = engine::Templates::Instantiate(folder + *parts[index]);
            ASSERT_NE(part, nullptr) << *parts[index];
            auto* animator = part->GetComponent<engine::Animator>();
            ASSERT_NE(animator, nullptr) << *parts[index];
            EXPECT_EQ(animator->RuntimeController().Controller()->Path(),
                      "AnimatorController/TroopTankAC0" + std::to_string(index + 1));
            std::vector<std::string> names = slotClips[index];
            names.push_back(clips->UpWeaponName);
            names.push_back(clips->DownWeaponName);
            for (const std::string& name : names) {
                if (name.empty()) {
                    continue;
                }
                const auto clip = engine::AnimationClip::Load(kClips + name);
                ASSERT_NE(clip, nullptr) << name;
                for (const engine::AnimationTrack& track : clip->Tracks()) {
                    EXPECT_NE(part->FindByPath(track.Path()), nullptr)
                        << name << " animates " << track.Path() << ", which " << *parts[index] << " lacks";
                }
            }
            if (index == 0 && troop.BID != 100) {
                engine::GameObject* fire = part->FindChild("FirePoint");
                engine::GameObject* attack = part->FindChild("AttackPoint");
                ASSERT_TRUE(fire && attack) << *parts[index];
                EXPECT_EQ(fire->GetTransform().LocalPosition(), effects->BulletPos) << *parts[index];
                EXPECT_EQ(attack->GetTransform().LocalPosition(), effects->AttackPos) << *parts[index];
            }
            engine::GameObject::DestroyNow(part);
        }
    }
    EXPECT_EQ(ErrorLines(), "");
}

TEST_F(GeneratedTemplatesTest, DeathsLastOneToTwoSecondsAndReloadsMatchTheirSounds) {
    for (const auto& [id, clips] : registry->TroopClipsDic) {
        for (const std::string* dead : {&clips.DeadName, &clips.Dead1Name, &clips.Dead2Name}) {
            if (!dead->empty()) {
                const float length = engine::AnimationClip::Load(kClips + *dead)->Length();
                EXPECT_GE(length, 1.0f) << *dead;
                EXPECT_LE(length, 2.0f) << *dead;
            }
        }
        const TroopSoundInfo* sounds = registry->TroopSoundDic.Find(id);
        if (!clips.ReloadName.empty() && sounds != nullptr && sounds->Reload >= 0) {
            EXPECT_NEAR(engine::AnimationClip::Load(kClips + clips.ReloadName)->Length(), sounds->ReloadTime,
                        1e-3f)
                << clips.ReloadName;
        }
    }
    for (const char* name : {"TroopTankAC01", "TroopTankAC02", "TroopTankAC03"}) {
        const auto controller = engine::AnimatorController::Load(std::string("AnimatorController/") + name);
        ASSERT_NE(controller, nullptr) << name;
        for (const char* slot : {"Blank", "Attack", "Hit", "Dead", "UpWeapon", "DownWeapon"}) {
            EXPECT_TRUE(controller->HasSlot(slot)) << name << " " << slot;
        }
        for (const char* state : {"Attack", "Hit", "Dead"}) {
            EXPECT_NE(controller->FindState(state), nullptr) << name << " " << state;
        }
    }
}

TEST_F(GeneratedTemplatesTest, TheCommittedOutputIsWhatTheGeneratorMakes) {
    if (!testing_support::HasPython()) {
        GTEST_SKIP() << "python3 is not installed";
    }
    EXPECT_TRUE(testing_support::GeneratedOutputIsCurrent("make_templates.py"))
        << "run python3 tools/make_templates.py and commit its output";
}

}  // namespace
