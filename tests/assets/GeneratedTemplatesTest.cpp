// The placeholder templates, clips and controllers made by tools/make_templates.py, checked
// against the shipped tables: every template the tables and the code name builds with the
// engine's presentation components alone, and the clips fit the parts they animate.

#include "assets/NamedAssets.h"
#include "assets/ShippedAssetsFixture.h"
#include "engine_interfaces/Animator.h"
#include "engine_interfaces/Lines.h"
#include "engine_interfaces/MeshRenderer.h"
#include "engine_interfaces/Particles.h"
#include "game_flow/AssetPaths.h"
#include "support/GeneratorCheck.h"

#include <set>
#include <string>
#include <vector>

namespace {

// The base fixture has loaded the tables and cleared its log before this constructor body runs, so
// registry is ready and ErrorLines() reports only what is logged from here on.
class GeneratedTemplatesTest : public ShippedAssetsFixture {
protected:
    GeneratedTemplatesTest() {
        // Only the engine's own components: the placeholders must not need game code.
        engine::RegisterAnimationComponents();
        engine::RegisterLineComponents();
        engine::RegisterMeshComponents();
        engine::RegisterParticleComponents();
    }

    /// Every generated template the tables and the game code name, each once (the unit wrapper
    /// is written by hand and holds game components).
    std::set<std::string> NamedTemplates() const {
        std::set<std::string> paths;
        for (const NamedAsset& asset : NamedAssets(*registry)) {
            // An asset's path is already folder plus name, so the wrapper has to be joined the
            // same way to be recognised and left out.
            if (asset.kind == engine::ResourceKind::Prefab &&
                asset.path != AssetPaths::TroopTemplates + AssetPaths::EntityWraper) {
                paths.insert(asset.path);
            }
        }
        return paths;
    }
};

TEST_F(GeneratedTemplatesTest, EveryNamedTemplateBuildsWithoutAnError) {
    const std::set<std::string> paths = NamedTemplates();
    // A floor on the count: if the tables named next to nothing, the loop below would have nothing
    // to build and the test would pass without checking anything.
    EXPECT_GT(paths.size(), 100u);
    for (const std::string& path : paths) {
        engine::GameObject* object = engine::Templates::Instantiate(path);
        ASSERT_NE(object, nullptr) << path;
        // One particle system or one mesh renderer is enough to count as visible. A template that
        // holds only line components fails here.
        const bool shows = !object->GetComponentsInChildren<engine::ParticleSystem>().empty() ||
                           !object->GetComponentsInChildren<engine::MeshRenderer>().empty();
        EXPECT_TRUE(shows) << path << " shows nothing";
    }
    // 30 steps of 0.1 s make 3 s. The loop above destroys none of its objects, so they are stepped
    // together, and the check below catches errors from running as well as from building.
    for (int frame = 0; frame < 30; ++frame) {
        world.StepFrame(0.1);  // every effect plays a few seconds
    }
    EXPECT_EQ(ErrorLines(), "");
}

TEST_F(GeneratedTemplatesTest, PartsCarryTheirAnimatorMarkersAndClipsThatFitThem) {
    for (const auto& [id, troop] : registry->AllTroopDic) {
        // Both rows are reached through ids in the troop's own record, so a troop whose ClipsID or
        // EffectID has no row ends the test at the asserts below.
        const TroopClipsInfo* clips = registry->TroopClipsDic.Find(troop.ClipsID);
        const TroopEffectInfo* effects = registry->TroopEffectDic.Find(troop.EffectID);
        ASSERT_NE(clips, nullptr) << troop.ID;
        ASSERT_NE(effects, nullptr) << troop.ID;
        const std::string folder = troop.BID == 100 ? AssetPaths::SceneTemplates : AssetPaths::TroopTemplates;
        const std::string* parts[] = {&troop.Prefab, &troop.Prefab1, &troop.Prefab2};
        // Row i holds the clips of parts[i], and PartControllers[i] is that part's controller. The
        // three must keep the same order, since one index reads them all.
        const std::vector<std::string> slotClips[] = {
            {clips->BlankName, clips->AttackName, clips->HitName, clips->DeadName},
            {clips->Blank1Name, clips->Attack1Name, clips->Hit1Name, clips->Dead1Name},
            {clips->Blank2Name, clips->Attack2Name, clips->Hit2Name, clips->Dead2Name}};
        // Stops at the first empty part name: a troop with Prefab but no Prefab1 is checked for
        // index 0 alone, and Prefab2 is reached only when Prefab1 is given.
        for (int index = 0; index < 3 && !parts[index]->empty(); ++index) {
            engine::GameObject* part = engine::Templates::Instantiate(folder + *parts[index]);
            ASSERT_NE(part, nullptr) << *parts[index];
            auto* animator = part->GetComponent<engine::Animator>();
            ASSERT_NE(animator, nullptr) << *parts[index];
            EXPECT_EQ(
                animator->RuntimeController().Controller()->Path(),
                AssetPaths::AnimatorControllers + AssetPaths::PartControllers[static_cast<size_t>(index)]);
            // A copy, because the two weapon clips are added to it. They belong to the troop
            // rather than to one part, so each part that is built must be able to play them.
            std::vector<std::string> names = slotClips[index];
            names.push_back(clips->UpWeaponName);
            names.push_back(clips->DownWeaponName);
            for (const std::string& name : names) {
                if (name.empty()) {
                    continue;
                }
                const auto clip = engine::AnimationClip::Load(AssetPaths::AnimationClips + name);
                ASSERT_NE(clip, nullptr) << name;
                // A track names its target by a path searched from the part, so a clip shared by
                // several troops must find its targets in each of their parts.
                for (const engine::AnimationTrack& track : clip->Tracks()) {
                    EXPECT_NE(part->FindByPath(track.Path()), nullptr)
                        << name << " animates " << track.Path() << ", which " << *parts[index] << " lacks";
                }
            }
            // Only the first part carries the markers, and troops with BID 100 are exempt. The
            // positions must equal the effect row exactly, with no tolerance, so a changed table
            // value needs regenerated templates.
            if (index == 0 && troop.BID != 100) {
                engine::GameObject* fire = part->FindChild("FirePoint");
                engine::GameObject* attack = part->FindChild("AttackPoint");
                ASSERT_TRUE(fire && attack) << *parts[index];
                EXPECT_EQ(fire->GetTransform().LocalPosition(), effects->BulletPos) << *parts[index];
                EXPECT_EQ(attack->GetTransform().LocalPosition(), effects->AttackPos) << *parts[index];
            }
            // Removed at once, so that the parts of earlier troops do not pile up in the world
            // while the loop goes on.
            engine::GameObject::DestroyNow(part);
        }
    }
    EXPECT_EQ(ErrorLines(), "");
}

TEST_F(GeneratedTemplatesTest, DeathsLastOneToTwoSecondsAndReloadsMatchTheirSounds) {
    for (const auto& [id, clips] : registry->TroopClipsDic) {
        for (const std::string* dead : {&clips.DeadName, &clips.Dead1Name, &clips.Dead2Name}) {
            if (!dead->empty()) {
                const float length =
                    engine::AnimationClip::Load(AssetPaths::AnimationClips + *dead)->Length();
                EXPECT_GE(length, 1.0f) << *dead;
                EXPECT_LE(length, 2.0f) << *dead;
            }
        }
        // Clips and sounds are paired by equal id. A clips row without a sound row, without a
        // reload clip or with a negative Reload has nothing to compare and is passed over.
        const TroopSoundInfo* sounds = registry->TroopSoundDic.Find(id);
        if (!clips.ReloadName.empty() && sounds != nullptr && sounds->Reload >= 0) {
            // The clip must last as long as the table's ReloadTime to within 1 ms: for a
            // ReloadTime of 2.5, a length of 2.502 fails.
            EXPECT_NEAR(engine::AnimationClip::Load(AssetPaths::AnimationClips + clips.ReloadName)->Length(),
                        sounds->ReloadTime, 1e-3f)
                << clips.ReloadName;
        }
    }
    for (const std::string& name : AssetPaths::PartControllers) {
        const auto controller = engine::AnimatorController::Load(AssetPaths::AnimatorControllers + name);
        ASSERT_NE(controller, nullptr) << name;
        // The same six kinds of clip that the parts test collects for a part: four of its own and
        // the two weapon clips. Each part's controller needs a slot for each of them.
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
    // Compares the committed files with what the tool makes, so a table or tool change without a
    // new run fails here even if the old templates still build.
    EXPECT_TRUE(testing_support::GeneratedOutputIsCurrent("make_templates.py"))
        << "run python3 tools/make_templates.py and commit its output";
}

}  // namespace
