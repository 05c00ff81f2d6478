/*
 * Turns sound ids into playback and picks the player and source for each. InAwake builds the
 * sources from the values Load has set, and LoadAndroidSound fills _shotDic once the sound table
 * exists. Scene sounds and unit one-shots look in _shotDic first: an id found there goes to the
 * native player, another gets its clip through the _audioClips cache and then an audio source.
 * Unit loops skip that lookup and take a source directly. Random choices are drawn before _soundOn
 * is tested, so the switch does not shift the shared random sequence.
 */
#include "shell/AudioController.h"

#include "engine_interfaces/Application.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Json.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Random.h"
#include "engine_interfaces/Services.h"
#include "tables/InfoManager.h"

#include <algorithm>
#include <string>

using engine::AudioClip;
using engine::AudioSource;
using engine::Handle;
using engine::Log;

namespace {

constexpr int kNoSound = -1;
// Unit kinds (the troop table's BID) that pick the hit lists.
constexpr int kInfantryBID = 0;
constexpr int kArmouredBID = 1;
constexpr int kTankBID = 2;
constexpr int kNoBulletType = -1;
constexpr int kPercent = 100;

// Short-sound play settings: full volume on both sides, priority 1, once, normal rate.
constexpr float kShortVolume = 1;
constexpr int kShortPriority = 1;
constexpr int kShortLoops = 0;
constexpr float kShortRate = 1;

// The chance and the list of one hit or miss event of a troop-sound record.
struct RatedSounds {
    int rate;
    // Points into the TroopSoundInfo it was taken from, so it must not be used after that record
    // is gone.
    const std::vector<int>* ids;
};

// The hit unit's kind picks Normal (infantry), Matal (vehicles, tanks) or Building (any other
// kind); the shot's kind picks Bullet0 (kind 0) or Bullet1 (any other, -1 included).
RatedSounds HitSounds(const TroopSoundInfo& sounds, int bid, bool plainShot) {
    // For example, kind 2 hit by a shot of kind 0 gives Bullet0MatalRate with the Bullet0Matal
    // list.
    if (bid == kInfantryBID) {
        return plainShot ? RatedSounds{sounds.Bullet0NormalRate, &sounds.Bullet0Normal}
                         : RatedSounds{sounds.Bullet1NormalRate, &sounds.Bullet1Normal};
    }
    if (bid == kArmouredBID || bid == kTankBID) {
        return plainShot ? RatedSounds{sounds.Bullet0MatalRate, &sounds.Bullet0Matal}
                         : RatedSounds{sounds.Bullet1MatalRate, &sounds.Bullet1Matal};
    }
    return plainShot ? RatedSounds{sounds.Bullet0BuildingRate, &sounds.Bullet0Building}
                     : RatedSounds{sounds.Bullet1BuildingRate, &sounds.Bullet1Building};
}

void LogBadProperty(const char* key, const char* expected) {
    Log::Error(std::string("AudioController: \"") + key + "\" must be " + expected + "; default kept");
}

}  // namespace

// --- set-up and quitting ---

void AudioController::Load(const nlohmann::json& properties) {
    // Each key is optional: an absent one is passed over silently, while a bad one is logged and
    // leaves its field as it was.
    if (auto home = properties.find("homeMusic"); home != properties.end()) {
        if (home->is_string()) {
            HomeMusic = home->get<std::string>();
        } else {
            LogBadProperty("homeMusic", "a clip name");
        }
    }
    if (auto count = properties.find("sceneSources"); count != properties.end()) {
        // The type is tested first because get<int> throws on a string. A number written as 4.0 is
        // a float to the JSON library and is refused as well.
        if (count->is_number_integer() && count->get<int>() >= 1) {
            SceneSourceCount = count->get<int>();
        } else {
            LogBadProperty("sceneSources", "an integer of at least 1");
        }
    }
    if (auto volume = properties.find("musicVolume"); volume != properties.end()) {
        if (volume->is_number()) {
            // Numbers out of range are clamped rather than refused: 1.5 becomes 1 and -0.2 becomes
            // 0.
            MusicVolume = std::clamp(volume->get<float>(), 0.0f, 1.0f);
        } else {
            LogBadProperty("musicVolume", "a number from 0 to 1");
        }
    }
}

void AudioController::InAwake() {
    const engine::Settings& settings = engine::Services::GetSettings();
    // The switches are read before the music source is made, because _applyMusicVolume below needs
    // _musicOn to mute it when the stored choice is off.
    _musicOn = settings.GetInt(KeyMusicOn, 1) != 0;
    _soundOn = settings.GetInt(KeySoundOn, 1) != 0;
    Music = _makeSource("Music", true, MusicVolume);
    _applyMusicVolume();
    // At least one source is made even if the public SceneSourceCount was set below 1. Names count
    // from 1: Scene1, Scene2 and so on.
    for (int i = 1; i <= std::max(1, SceneSourceCount); ++i) {
        Scenes.emplace_back(_makeSource("Scene" + std::to_string(i), false, 1));
    }
    Home = AudioClip::Load(AssetPaths::AudioClips + HomeMusic);
    _quitListener = engine::Application::AddQuitListener([this] { _onQuit(); });
}

void AudioController::SetMusicOn(bool on) {
    _musicOn = on;
    engine::Services::GetSettings().SetInt(KeyMusicOn, on ? 1 : 0);
    _applyMusicVolume();
}

void AudioController::_applyMusicVolume() {
    // Without a live music source only the stored flag counts; InAwake applies it once the source
    // is made.
    if (AudioSource* music = Music.Get()) {
        music->SetVolume(_musicOn ? MusicVolume : 0.0f);
    }
}

void AudioController::SetSoundOn(bool on) {
    _soundOn = on;
    engine::Services::GetSettings().SetInt(KeySoundOn, on ? 1 : 0);
    // Switching on restarts nothing: the loops stopped earlier have left _loops, so a unit is
    // heard moving again only after another PlayMove.
    if (on) {
        return;
    }
    for (const auto& source : Scenes) {
        if (AudioSource* playing = source.Get()) {
            playing->Stop();
        }
    }
    // Only sources that were given a loop are listed here. Short sounds already started on the
    // native player are not stopped.
    for (const auto& loop : _loops) {
        if (AudioSource* playing = loop.Get()) {
            playing->Stop();
        }
    }
    _loops.clear();
}

AudioSource* AudioController::_makeSource(const std::string& name, bool loop, float volume) {
    // Each source sits on a child object of its own under the owner. Callers keep the returned
    // pointer as a handle and do not own it.
    auto* source = engine::GameObject::Create(name, &Owner())->AddComponent<AudioSource>();
    source->SetLoop(loop);
    source->SetVolume(volume);
    return source;
}

void AudioController::OnDestroy() {
    // The quit callback captures this controller, so it has to be removed before the controller
    // goes away.
    engine::Application::RemoveListener(_quitListener);
    BaseController<AudioController>::OnDestroy();
}

void AudioController::_onQuit() {
    // The files are unloaded by the native player's file id, not by sound id, and before the pool
    // itself is released.
    for (const auto& [soundId, fileId] : _shotDic) {
        _shortSounds.Unload(fileId);
    }
    _shortSounds.Release();
}

// --- short sounds and clips ---

void AudioController::LoadAndroidSound() {
    const InfoManager* registry = InfoManager::One;
    // Must run after the sound table is there. Without it _shotDic stays empty, and sounds marked
    // `shot` are then looked up as clips like the rest.
    if (registry == nullptr) {
        Log::Error("AudioController: no InfoManager, short sounds not loaded");
        return;
    }
    _shortSounds.CreatePool(kShortSoundStreams);
    for (const auto& entry : registry->SoundDic) {
        const SoundInfo& sound = entry.Item;
        if (!sound.shot) {
            continue;
        }
        // Short sounds need the full file name: Name "fire" with Postfix "ogg" gives "fire.ogg"
        // under ShortSounds. Clips are loaded by Name alone.
        const std::string file = AssetPaths::ShortSounds + sound.Name + "." + sound.Postfix;
        const int fileId = _shortSounds.Load(file);
        _shotDic.insert_or_assign(entry.Key, fileId);
        Log::Debug("sound.key = " + std::to_string(entry.Key) + " , sid = " + std::to_string(fileId) +
                   " , sound.key=" + file);
    }
}

void AudioController::_playShortSound(int fileId) {
    // The switch is tested here because both callers hand over a short sound before they reach
    // their own test of it.
    if (!_soundOn) {
        return;
    }
    _shortSounds.Play(fileId, kShortVolume, kShortVolume, kShortPriority, kShortLoops, kShortRate);
}

std::shared_ptr<const AudioClip> AudioController::_getAudioClip(int id) {
    // The cached entry may be null; it is returned as it is, so an id missing from the table is
    // logged once and not at each play.
    if (auto cached = _audioClips.find(id); cached != _audioClips.end()) {
        return cached->second;
    }
    // Nothing is cached in this case: a stored null would keep the id silent even after the table
    // arrives.
    if (InfoManager::One == nullptr) {
        Log::Error("AudioController: no sound table yet, sound id = " + std::to_string(id) + " plays nothing");
        return nullptr;
    }
    std::shared_ptr<const AudioClip> clip;
    if (const SoundInfo* sound = InfoManager::One->SoundDic.Find(id)) {
        clip = AudioClip::Load(AssetPaths::AudioClips + sound->Name);
    } else {
        Log::Error("AudioController: sound id = " + std::to_string(id) + " is not in the sound table, it plays nothing");
    }
    _audioClips.emplace(id, clip);
    return clip;
}

float AudioController::GetAudioClipLength(int id) {
    // Goes through the clip cache without looking at _shotDic, so asking for the length of a short
    // sound loads its clip too.
    std::shared_ptr<const AudioClip> clip = _getAudioClip(id);
    return clip ? clip->Length() : 0.0f;
}

// --- music ---

void AudioController::PlayHome() {
    if (AudioSource* music = Music.Get()) {
        music->SetClip(Home);
        music->SetLoop(true);
        music->Play();
    }
}

void AudioController::StopMusic() {
    if (AudioSource* music = Music.Get()) {
        music->Stop();
    }
}

void AudioController::PlayBattle(const std::string& name) {
    if (AudioSource* music = Music.Get()) {
        music->Stop();
        // Loaded by name, outside the cache by sound id. The loop flag was set when the source was
        // made and is not touched here, so battle music loops unless other code clears it.
        music->SetClip(AudioClip::Load(AssetPaths::AudioClips + name));
        music->Play();
    }
}

// --- interface and scene sounds ---

void AudioController::PlayButton() { _playSceneSoundID(ButtonID); }
void AudioController::PlaySuccess() { _playSceneSoundID(SuccessID); }
void AudioController::PlayFailure() { _playSceneSoundID(FailureID); }
void AudioController::PlayNeedMoreTips() { _playSceneSoundID(NeedMore); }

void AudioController::PlayStorySound(int soundID) {
    // Negative ids stop here, before a lookup would log them as missing from the sound table.
    if (soundID >= 0) {
        _playSceneSoundID(soundID);
    }
}

void AudioController::PlaySceneSoundBySoundID(int soundID) {
    if (soundID >= 0) {
        _playSceneSoundID(soundID);
    }
}

void AudioController::PlaySupportSceneSoundByTroopSoundInfo(int troopSoundInfoID) {
    if (InfoManager::One == nullptr) {
        return;
    }
    const TroopSoundInfo* sounds = InfoManager::One->TroopSoundDic.Find(troopSoundInfoID);
    if (sounds == nullptr || sounds->Attack.empty()) {
        return;  // an empty list has nothing to draw from
    }
    // Range leaves out its upper bound, so three entries give an index from 0 to 2.
    const int index = engine::Random::Shared().Range(0, static_cast<int>(sounds->Attack.size()));
    _playSceneSoundID(sounds->Attack[static_cast<size_t>(index)]);
}

void AudioController::_playSceneSoundID(int soundID) {
    if (auto shot = _shotDic.find(soundID); shot != _shotDic.end()) {
        _playShortSound(shot->second);
        return;
    }
    std::shared_ptr<const AudioClip> clip = _getAudioClip(soundID);
    // The clip is fetched before the switch is tested, so the cache fills and unknown ids are
    // logged even with the sound off.
    if (!clip || !_soundOn) {
        return;
    }
    // The same search as _firstIdle, written out because the log needs the position; i + 1 matches
    // the number in the child object's name.
    for (size_t i = 0; i < Scenes.size(); ++i) {
        AudioSource* source = Scenes[i].Get();
        if (source != nullptr && !source->IsPlaying()) {
            Log::Debug("index = " + std::to_string(i + 1));
            source->SetClip(clip);
            source->Play();
            return;
        }
    }
    Log::Debug("no audio source...");
    if (AudioSource* first = _first(Scenes)) {
        first->SetClip(clip);
        first->Play();
    }
}

// --- unit sound routines ---

AudioSource* AudioController::_firstIdle(SourceList sources) {
    // Earlier sources in the list are preferred. An empty list, or one with only dead or busy
    // sources, gives null.
    for (const auto& handle : sources) {
        AudioSource* source = handle.Get();
        if (source != nullptr && !source->IsPlaying()) {
            return source;
        }
    }
    return nullptr;
}

AudioSource* AudioController::_first(SourceList sources) {
    // Ignores whether the source is playing, so callers turn to it only after the search for an
    // idle one has failed.
    for (const auto& handle : sources) {
        if (AudioSource* source = handle.Get()) {
            return source;
        }
    }
    return nullptr;
}

void AudioController::_playTroopSoundRandomWithRate(int rate, SourceList sources, const std::vector<int>& ids) {
    // The draw runs from 0 to 99: rate 30 passes for 0 to 29, rate 100 passes each time and rate 0
    // never. It is made even when `ids` is empty.
    if (engine::Random::Shared().Range(0, kPercent) < rate) {
        _playTroopSoundRandom(sources, ids);
    }
}

void AudioController::_playTroopSoundRandom(SourceList sources, const std::vector<int>& ids) {
    // Tested before the draw, since an empty list has no valid index.
    if (ids.empty()) {
        return;
    }
    const int index = engine::Random::Shared().Range(0, static_cast<int>(ids.size()));
    _playTroopSound(sources, ids[static_cast<size_t>(index)], false);
}

void AudioController::_playTroopSound(SourceList sources, int id, bool force) {
    if (auto shot = _shotDic.find(id); shot != _shotDic.end()) {
        _playShortSound(shot->second);
        return;
    }
    if (!_soundOn) {
        return;
    }
    if (AudioSource* idle = _firstIdle(sources)) {
        // A source stopped by SetSoundOn still carries the loop flag of its move loop, which would
        // otherwise stay set for this one-shot.
        idle->SetLoop(false);
        idle->PlayOneShot(_getAudioClip(id));
        return;
    }
    if (!force) {
        return;  // every source busy: the sound is dropped
    }
    if (AudioSource* first = _first(sources)) {
        // Loop flag and clip are left alone here, because this source may be busy with a unit's
        // move loop.
        first->PlayOneShot(_getAudioClip(id));
    }
}

Handle<AudioSource> AudioController::_playTroopSoundLoopAndForce(SourceList sources, int id) {
    if (!_soundOn) {
        return {};
    }
    AudioSource* source = _firstIdle(sources);
    if (source == nullptr) {
        source = _first(sources);  // cuts off what it plays
    }
    if (source == nullptr) {
        return {};
    }
    // Taken as a clip even when the id is in _shotDic: the loop must be stopped later through its
    // source, and _playShortSound returns nothing to stop it by.
    source->SetClip(_getAudioClip(id));
    source->SetLoop(true);
    source->Play();
    // Dead and stopped loops are dropped each time a new one starts, which keeps the list short. A
    // source taken over from an earlier loop can be listed twice; SetSoundOn then just stops it
    // twice.
    std::erase_if(_loops,
                  [](const Handle<AudioSource>& loop) { return !loop.Get() || !loop.Get()->IsPlaying(); });
    _loops.emplace_back(source);
    return source;
}

// --- unit sounds ---

Handle<AudioSource> AudioController::PlayMove(const TroopSoundInfo& sounds, SourceList sources) {
    if (sounds.Move == kNoSound) {
        return {};
    }
    // The caller keeps this handle for StopMove. It is also empty when the sound is off or no
    // source is alive.
    Handle<AudioSource> source = _playTroopSoundLoopAndForce(sources, sounds.Move);
    Log::Debug("play move ");
    return source;
}

void AudioController::StopMove(const Handle<AudioSource>& source) {
    // An empty handle from PlayMove, or one whose source has been destroyed, is accepted and does
    // nothing.
    if (AudioSource* playing = source.Get()) {
        playing->Stop();
        // Clearing the flag and the clip leaves a plain idle source for the unit's next sound. Its
        // entry in _loops stays until the next loop starts and prunes the list.
        playing->SetLoop(false);
        playing->SetClip(nullptr);
    }
}

void AudioController::PlayAttack(const TroopSoundInfo& sounds, SourceList sources) {
    _playTroopSoundRandom(sources, sounds.Attack);
}

void AudioController::PlayBulletHit(const TroopSoundInfo& sounds, int bid, SourceList sources, int bulletType) {
    // With bid 1 and bulletType 3 this is the Bullet1Matal list; at a Bullet1MatalRate of 40 a
    // draw of 39 plays and 40 does not.
    const RatedSounds hit = HitSounds(sounds, bid, bulletType == 0);
    _playTroopSoundRandomWithRate(hit.rate, sources, *hit.ids);
}

void AudioController::PlayMiss(int bulletType, const TroopSoundInfo& sounds, SourceList sources) {
    // Returns before any draw, so a miss of kind -1 leaves the random sequence where it was.
    // PlayBulletHit has no such test and treats -1 as a Bullet1 shot.
    if (bulletType == kNoBulletType) {
        return;
    }
    const RatedSounds miss = bulletType == 0 ? RatedSounds{sounds.Bullet0MissRate, &sounds.Bullet0Miss}
                                             : RatedSounds{sounds.Bullet1MissRate, &sounds.Bullet1Miss};
    _playTroopSoundRandomWithRate(miss.rate, sources, *miss.ids);
}

void AudioController::PlayDeath(const TroopSoundInfo& sounds, SourceList sources) {
    // No rate applies: an entry is chosen at each call with a non-empty list, though it is still
    // dropped when every source is busy.
    _playTroopSoundRandom(sources, sounds.Death);
}

void AudioController::PlayWeak(const TroopSoundInfo& sounds, SourceList sources) {
    _playTroopSound(sources, sounds.Weak, false);
}

void AudioController::PlayReload(const TroopSoundInfo& sounds, SourceList sources) {
    // Not forced, so a reload never cuts into what the unit's sources are already playing; the
    // upgrade and select sounds below follow the same rule.
    _playTroopSound(sources, sounds.Reload, false);
}

void AudioController::PlayUpdateSuccess(SourceList sources) { _playTroopSound(sources, Upgrade, false); }

void AudioController::PlaySelect(const TroopSoundInfo& sounds, SourceList sources) {
    _playTroopSound(sources, sounds.Select, false);
}
