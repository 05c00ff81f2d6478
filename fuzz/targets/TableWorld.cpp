/*
 * Gives the table targets a small world in which the game's own table loaders can run: a registry,
 * a loader, silent audio and the shipped table texts. A table is named by its index in
 * NetLoader::Tables(), which picks its loader, its name and its shipped text alike. Load runs a
 * table's loader and Forget empties what that table filed, so a target can reuse one world for
 * many inputs. Load clears nothing itself, so a caller that wants a table replaced calls Forget
 * first.
 */
#include "TableWorld.h"

#include "FuzzTarget.h"
#include "engine_interfaces/Audio.h"
#include "engine_interfaces/Resources.h"
#include "platform/headless/HeadlessAudioBackend.h"
#include "shell/AudioController.h"

#include <functional>
#include <map>

namespace {

/// What each loader files, by table name. The four tables that are read and dropped file
/// nothing.
void ForgetTable(InfoManager& registry, const std::string& name) {
    // Keyed by name, so it does not depend on table order. The troop, stage and endless tables
    // each fill two containers, and both must be emptied or records of an earlier input would
    // remain.
    static const std::map<std::string, std::function<void(InfoManager&)>> forget = {
        {NetLoader::TroopUrl, [](InfoManager& r) { r.TroopDic = {}, r.AllTroopDic = {}; }},
        {NetLoader::AttackUrl, [](InfoManager& r) { r.AttackDic = {}; }},
        {NetLoader::EffectUrl, [](InfoManager& r) { r.EffectDic = {}; }},
        {NetLoader::HitUrl, [](InfoManager& r) { r.HitDic = {}; }},
        {NetLoader::RankUrl, [](InfoManager& r) { r.RankDic = {}; }},
        {NetLoader::SoundUrl, [](InfoManager& r) { r.SoundDic = {}; }},
        {NetLoader::StageUrl, [](InfoManager& r) { r.StageDic = {}, r.NormalStageList = {}; }},
        {NetLoader::TroopEffectUrl, [](InfoManager& r) { r.TroopEffectDic = {}; }},
        {NetLoader::TroopProduceUrl, [](InfoManager& r) { r.TroopProduceDic = {}; }},
        {NetLoader::TroopSoundUrl, [](InfoManager& r) { r.TroopSoundDic = {}; }},
        {NetLoader::TroopVoiceUrl, [](InfoManager& r) { r.TroopVoiceDic = {}; }},
        {NetLoader::ClipsUrl, [](InfoManager& r) { r.ClipsDic = {}; }},
        {NetLoader::TroopClipsUrl, [](InfoManager& r) { r.TroopClipsDic = {}; }},
        {NetLoader::SupportUrl, [](InfoManager& r) { r.SupportDic = {}; }},
        {NetLoader::TextUrl, [](InfoManager& r) { r.TextDic = {}; }},
        {NetLoader::StoryUrl, [](InfoManager& r) { r.StoryDic = {}; }},
        {NetLoader::FortUrl, [](InfoManager& r) { r.FortDic = {}; }},
        {NetLoader::AttachmentUrl, [](InfoManager& r) { r.AttachmentDic = {}; }},
        {NetLoader::EndlessUrl, [](InfoManager& r) { r.EndlessDic = {}, r.EndlessExpanDic = {}; }},
    };
    if (auto found = forget.find(name); found != forget.end()) {
        found->second(registry);
    }
}

}  // namespace

// The asset root and the audio backend are set before the AudioController is made. The shipped
// texts are read once, in table order, so that position i holds the text of table i.
TableWorld::TableWorld() {
    engine::Resources::SetShared(FuzzAssetRoot());
    _controllers = engine::GameObject::Create("Controllers");
    _controllers->AddComponent<InfoManager>();
    _controllers->AddComponent<NetLoader>();
    engine::Audio::SetBackend(std::make_unique<engine::HeadlessAudioBackend>());
    _renewAudio();
    for (const NetLoader::Table& table : NetLoader::Tables()) {
        _shipped.push_back(ReadAssetFile("Infos/" + *table.Name + ".txt"));
    }
}

// Destroys the objects while the members of this class are still alive, as members go only after
// this body.
TableWorld::~TableWorld() {
    _world.DestroyAll();
}

// Calls through a pointer to member on the single NetLoader. The index is not checked: it must be
// from 0 to kTableCount - 1.
void TableWorld::Load(int index, std::string_view text) {
    (NetLoader::One->*NetLoader::Tables()[index].Load)(text);
}

void TableWorld::Forget(int index) {
    const std::string& name = *NetLoader::Tables()[index].Name;
    ForgetTable(Registry(), name);
    // Reading either sound table also leaves state in the AudioController, which emptying the
    // registry does not reach, so the controller is replaced.
    if (name == NetLoader::SoundUrl || name == NetLoader::TroopSoundUrl) {
        _renewAudio();
    }
}

// Serves the constructor, where there is no old object to destroy, and Forget, where the old one
// goes before its successor is made.
void TableWorld::_renewAudio() {
    if (_audio != nullptr) {
        engine::GameObject::DestroyNow(_audio);  // with its short sounds and clip lengths
    }
    _audio = engine::GameObject::Create("Audio");
    _audio->AddComponent<AudioController>();
}
