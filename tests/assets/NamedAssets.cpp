/*
 * Walks the loaded tables and gathers what they name into two flat lists, one of assets and one of
 * sound ids, each entry with a text saying who named it. Assets go through an AssetList, which
 * joins folder and name, drops empty names and keeps the first entry for a path and kind. The
 * order of the calls in NamedAssets() therefore decides who is credited for a shared asset. Sound
 * ids go straight into a vector, so an id named by several records appears several times.
 */
#include "assets/NamedAssets.h"

#include "game_flow/AssetPaths.h"
#include "shell/AudioController.h"
#include "tables/InfoManager.h"
#include "units/TroopEntity.h"

#include <set>
#include <utility>
#include <variant>

namespace {

using engine::ResourceKind;

// Collects assets in the order they are first named. One list is passed through all the Add...
// functions, so duplicates are found across tables and not just within one.
class AssetList {
public:
    void Add(const std::string& folder, const std::string& name, ResourceKind kind,
             const std::string& namedBy) {
        // The empty test comes first, so a blank cell never enters _seen as a bare folder.
        // insert() reports true only for a new pair: if troops 110 and 120 share a header sprite,
        // one entry remains, named by troop 110 if that row comes first.
        if (!name.empty() && _seen.insert({folder + name, kind}).second) {
            _assets.push_back({folder + name, kind, namedBy});
        }
    }
    // Moves the entries out, so it is meant to be the last call on a list. _seen is kept, and
    // adding the same assets again would be ignored.
    std::vector<NamedAsset> Take() { return std::move(_assets); }

private:
    // The kind is part of the key, so one path looked up as two kinds gives two entries.
    std::set<std::pair<std::string, ResourceKind>> _seen;
    std::vector<NamedAsset> _assets;
};

// Holder("troop", 110, "Header") gives "troop 110 Header".
std::string Holder(const char* table, int id, const char* column) {
    return std::string(table) + " " + std::to_string(id) + " " + column;
}

/// Adds `sound` unless it is -1 (none).
void AddSound(int sound, std::string namedBy, std::vector<NamedSound>& sounds) {
    // 0 is a valid id and is kept; every negative value counts as none.
    if (sound >= 0) {
        sounds.push_back({sound, std::move(namedBy)});
    }
}

void AddTroops(const InfoManager& registry, AssetList& list) {
    for (const auto& entry : registry.AllTroopDic) {
        const TroopInfo& troop = entry.Item;
        const int id = entry.Key;
        auto sprite = [&](const std::string& name, const char* column) {
            list.Add(AssetPaths::Sprites, name, ResourceKind::Sprite, Holder("troop", id, column));
        };
        sprite(troop.Header, "Header");
        sprite(troop.Background, "Background");
        sprite(troop.StarImageName, "StarImageName");
        sprite(troop.TroopFlagImageName, "TroopFlagImageName");
        // The headquarters' looks (intact, damaged, ruined) are scene pieces; a unit's are troops'.
        const bool headquarters = troop.ID == TroopEntity::SpecialTroop_Base;
        // Only Prefab and Smash follow this choice. The looks below them have a fixed folder
        // whichever troop it is.
        const std::string& looks = headquarters ? AssetPaths::SceneTemplates : AssetPaths::TroopTemplates;
        auto look = [&](const std::string& folder, const std::string& name, const char* column) {
            list.Add(folder, name, ResourceKind::Prefab, Holder("troop", id, column));
        };
        look(looks, troop.Prefab, "Prefab");
        look(looks, troop.Smash, "Smash");
        look(AssetPaths::SceneTemplates, troop.WeakPrefab, "WeakPrefab");
        look(AssetPaths::SceneTemplates, troop.Crater, "Crater");
        look(AssetPaths::TroopTemplates, troop.Prefab1, "Prefab1");
        look(AssetPaths::TroopTemplates, troop.Prefab2, "Prefab2");
        look(AssetPaths::TroopTemplates, troop.BrokenPrefab, "BrokenPrefab");
        look(AssetPaths::TroopTemplates, troop.BrokenPrefab1, "BrokenPrefab1");
        look(AssetPaths::TroopTemplates, troop.BrokenPrefab2, "BrokenPrefab2");
        look(AssetPaths::TroopTemplates, troop.ProducePrefab, "ProducePrefab");
    }
}

void AddNameTables(const InfoManager& registry, AssetList& list) {
    for (const auto& [id, effect] : registry.EffectDic) {
        list.Add(AssetPaths::EffectTemplates, effect.Name, ResourceKind::Prefab,
                 Holder("effect", id, "Name"));
    }
    for (const auto& [id, clip] : registry.ClipsDic) {
        list.Add(AssetPaths::AnimationClips, clip.Name, ResourceKind::Clip, Holder("clips", id, "Name"));
    }
    for (const auto& [id, sound] : registry.SoundDic) {
        if (sound.shot) {  // the native player is given the file with its extension
            // The empty case is handled here because AssetList::Add() could not see it: with the
            // postfix "wav", an empty name would become ".wav" and be listed as a file. A name
            // "shot" becomes "shot.wav".
            list.Add(AssetPaths::ShortSounds, sound.Name.empty() ? "" : sound.Name + "." + sound.Postfix,
                     ResourceKind::File, Holder("sound", id, "Name"));
        } else {
            // The name goes in without its postfix, unlike the short sounds above.
            list.Add(AssetPaths::AudioClips, sound.Name, ResourceKind::Audio, Holder("sound", id, "Name"));
        }
    }
}

void AddBattleTables(const InfoManager& registry, AssetList& list) {
    for (const auto& [id, stage] : registry.StageDic) {
        list.Add(AssetPaths::MapScenes, stage.Scene, ResourceKind::Scene, Holder("stage", id, "Scene"));
        // The scene name serves twice, under two folders and as two kinds, so each scene needs a
        // navigation graph of the same name. Stages that share a scene add the pair once.
        list.Add(AssetPaths::NavigationGraphs, stage.Scene, ResourceKind::Graph,
                 Holder("stage", id, "Scene"));
        list.Add(AssetPaths::AudioClips, stage.BattleMusicClips, ResourceKind::Audio,
                 Holder("stage", id, "BattleMusicClips"));
        list.Add(AssetPaths::Sprites, stage.BattleLoadingPhone, ResourceKind::Sprite,
                 Holder("stage", id, "BattleLoadingPhone"));
        list.Add(AssetPaths::Sprites, stage.BattleLoadingPad, ResourceKind::Sprite,
                 Holder("stage", id, "BattleLoadingPad"));
    }
    for (const auto& [id, fort] : registry.FortDic) {
        list.Add(AssetPaths::SceneTemplates, fort.PrefabName, ResourceKind::Prefab,
                 Holder("fort", id, "PrefabName"));
        list.Add(AssetPaths::SceneTemplates, fort.HoldPrefabName, ResourceKind::Prefab,
                 Holder("fort", id, "HoldPrefabName"));
    }
    for (const auto& [id, support] : registry.SupportDic) {
        list.Add(AssetPaths::Sprites, support.Header, ResourceKind::Sprite, Holder("support", id, "Header"));
        list.Add(AssetPaths::SceneTemplates, support.BulletCrater, ResourceKind::Prefab,
                 Holder("support", id, "BulletCrater"));
    }
    for (const auto& [id, story] : registry.StoryDic) {
        list.Add(AssetPaths::Sprites, story.Header, ResourceKind::Sprite, Holder("story", id, "Header"));
    }
}

/// The sound ids of every list of a troop-sound or voice record (its single values are rates
/// or ids, which the caller adds by name).
template <class Record>
void AddSoundLists(const char* table, int id, const Record& record,
                   const std::vector<SoundRun<Record>>& layout, std::vector<NamedSound>& sounds) {
    for (const SoundRun<Record>& run : layout) {
        // Field is a variant of member pointers. get_if gives null for a run that is not a list of
        // ints, which skips the single values.
        if (auto* list = std::get_if<std::vector<int> Record::*>(&run.Field)) {
            // Two steps in one: *list is the member pointer held by the variant, and .* applies it
            // to this record to reach the vector. All ids of a list are reported under the run's
            // one name.
            for (int sound : record.**list) {
                AddSound(sound, Holder(table, id, run.Name), sounds);
            }
        }
    }
}

}  // namespace

std::vector<NamedAsset> NamedAssets(const InfoManager& registry) {
    AssetList list;
    // These paths are complete, hence the empty folder. They go first, so an asset that a table
    // names too is credited to the game code.
    for (const AssetPaths::Named& fixed : AssetPaths::Fixed()) {
        list.Add("", fixed.path, fixed.kind, "the game code");
    }
    AddTroops(registry, list);
    AddNameTables(registry, list);
    AddBattleTables(registry, list);
    return list.Take();
}

std::vector<NamedSound> NamedSounds(const InfoManager& registry) {
    std::vector<NamedSound> sounds;
    for (int id : AudioController::FixedIDs) {
        // Added directly, without the filter for negative ids that AddSound() applies to table
        // values.
        sounds.push_back({id, "the game code"});
    }
    for (const auto& entry : registry.TroopSoundDic) {
        const TroopSoundInfo& record = entry.Item;
        // Covers the list columns only. The single ids follow one by one, because the layout does
        // not tell an id from a rate; a new single id column has to be added here by hand.
        AddSoundLists("troopsound", entry.Key, record, TroopSoundInfo::Layout(), sounds);
        AddSound(record.Move, Holder("troopsound", entry.Key, "Move"), sounds);
        AddSound(record.Reload, Holder("troopsound", entry.Key, "Reload"), sounds);
        AddSound(record.Select, Holder("troopsound", entry.Key, "Select"), sounds);
        AddSound(record.Weak, Holder("troopsound", entry.Key, "Weak (no cell: its default)"), sounds);
    }
    for (const auto& entry : registry.TroopVoiceDic) {
        AddSoundLists("troopphonetic", entry.Key, entry.Item, TroopVoiceInfo::Layout(), sounds);
        AddSound(entry.Item.Create, Holder("troopphonetic", entry.Key, "Create"), sounds);
    }
    for (const auto& [id, story] : registry.StoryDic) {
        AddSound(story.SoundID, Holder("story", id, "SoundID"), sounds);
    }
    for (const auto& [id, fort] : registry.FortDic) {
        AddSound(fort.SoundID, Holder("fort", id, "SoundID"), sounds);
    }
    return sounds;
}
