#pragma once
// Plays every sound of the game: the music, the interface and scene sounds, and the units'
// sounds. Sounds are numbered by the sound table (InfoManager::SoundDic).
//
// A sound marked `shot` is a short sound: loaded once into the native short-sound player
// right after the sound table is read, and played there, so frequent battle sounds take no
// audio source and load nothing mid-battle. Every other sound is a clip loaded on first use
// from "Prefabs/Running/Audio/" + its name and played on an audio source: `Music` for music,
// `Scenes` for interface and scene sounds, a unit's own sources for its sounds.
//
// Template properties: "homeMusic" (clip name of the home music, "bgm_home" by default),
// "sceneSources" (number of scene sources, at least 1, 4 by default), "musicVolume" (0..1).
//
// The player's switches, kept in the settings store and applied when the controller wakes:
// with the music off the music plays on silently (it comes back where it is when switched on);
// with the sound off no other sound starts, and the scene sounds and unit loops playing stop.
// Random draws of the sound choices are made either way, so a battle plays the same with the
// sound off.

#include "engine_interfaces/Audio.h"
#include "game_flow/AssetPaths.h"
#include "game_flow/BaseController.h"

#include <array>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

class TroopSoundInfo;

class AudioController : public BaseController<AudioController> {
public:
    /// Fixed ids of the sound table.
    static constexpr int ButtonID = 139;
    static constexpr int NeedMore = 132;
    static constexpr int Upgrade = 135;
    static constexpr int SuccessID = 138;
    static constexpr int FailureID = 137;
    static constexpr std::array<int, 5> FixedIDs = {ButtonID, NeedMore, Upgrade, SuccessID, FailureID};

    /// Settings keys of the switches: 1 on (also when absent), 0 off.
    static inline const std::string KeyMusicOn = "KeyMusicOn";
    static inline const std::string KeySoundOn = "KeySoundOn";

    /// Streams asked of the native player.
    static constexpr int kShortSoundStreams = 16;

    /// A unit's sound sources, in order (the unit owns them; destroyed ones are skipped).
    using SourceList = std::span<const engine::Handle<engine::AudioSource>>;

    engine::Handle<engine::AudioSource> Music;
    std::shared_ptr<const engine::AudioClip> Home;
    std::vector<engine::Handle<engine::AudioSource>> Scenes;

    /// Clip name of the home music under AssetPaths::AudioClips.
    std::string HomeMusic = AssetPaths::HomeMusic;
    /// Scene sources made at start-up.
    int SceneSourceCount = 4;
    /// [0, 1] volume of the music source.
    float MusicVolume = 1;

    /// Clips looked up so far by sound id; null for a sound without a clip (or not in the
    /// sound table), so each id is looked up once.
    std::map<int, std::shared_ptr<const engine::AudioClip>> _audioClips;
    /// Sound id -> native player file id, for every short sound.
    std::map<int, int> _shotDic;

    /// Loads every short sound of the sound table into the native player (16 streams).
    void LoadAndroidSound();

    bool IsMusicOn() const { return _musicOn; }
    bool IsSoundOn() const { return _soundOn; }
    /// Switches the music / every other sound, and stores the choice.
    void SetMusicOn(bool on);
    void SetSoundOn(bool on);

    /// Music loops the Home clip from its start.
    void PlayHome();
    void StopMusic();
    /// Music stops and plays the clip AssetPaths::AudioClips + `name`; its loop flag stays as it was.
    void PlayBattle(const std::string& name);

    /// The clip of sound `id`; null when it has none or the id is not in the sound table.
    std::shared_ptr<const engine::AudioClip> _getAudioClip(int id);
    /// [s] length of the clip of sound `id`; 0 when it has none.
    float GetAudioClipLength(int id);

    void PlayButton();
    void PlaySuccess();
    void PlayFailure();
    void PlayNeedMoreTips();
    /// Scene sound `soundID` when it is 0 or more; nothing when negative.
    void PlayStorySound(int soundID);
    void PlaySceneSoundBySoundID(int soundID);
    /// A scene sound drawn uniformly from the Attack list of TroopSoundDic[troopSoundInfoID];
    /// nothing when the record is missing or its list is empty.
    void PlaySupportSceneSoundByTroopSoundInfo(int troopSoundInfoID);
    /// A short sound on the native player; otherwise the clip on the first idle Scenes source,
    /// or, when all are busy, on the first one (cutting it off).
    void _playSceneSoundID(int soundID);

    /// Draws 0..99 and plays a random entry of `ids` when the draw is below `rate` (percent).
    void _playTroopSoundRandomWithRate(int rate, SourceList sources, const std::vector<int>& ids);
    /// Plays an entry of `ids` drawn uniformly; an empty list plays nothing.
    void _playTroopSoundRandom(SourceList sources, const std::vector<int>& ids);
    /// A short sound on the native player; otherwise a one-shot on the first idle source.
    /// When all are busy the sound is dropped, or with `force` played on the first source.
    void _playTroopSound(SourceList sources, int id, bool force);
    /// Loops the clip of `id` on the first idle source, or on the first source when all are
    /// busy (cutting it off), even for a short sound. Returns that source; none without a
    /// live source.
    engine::Handle<engine::AudioSource> _playTroopSoundLoopAndForce(SourceList sources, int id);
    // The unit sounds, from a unit's troop-sound record and its sound sources (TroopEntity's
    // GetTroopSoundInfo() and GetSoundAudioSource()).

    /// Loops the record's Move sound (loop-and-force) and returns that source; none when Move
    /// is -1.
    engine::Handle<engine::AudioSource> PlayMove(const TroopSoundInfo& sounds, SourceList sources);
    /// Stops a unit's move loop: the source stops and forgets its loop flag and clip.
    void StopMove(const engine::Handle<engine::AudioSource>& source);
    /// A random entry of the Attack list.
    void PlayAttack(const TroopSoundInfo& sounds, SourceList sources);
    /// The hit list of the unit that is hit, by the shot's kind (0 or any other) and the hit
    /// unit's kind `bid` (0 infantry: Normal, 1 and 2 vehicles and tanks: Matal, any other:
    /// Building), played with its rate.
    void PlayBulletHit(const TroopSoundInfo& sounds, int bid, SourceList sources, int bulletType);
    /// The miss list of the unit shot at: nothing for kind -1, Bullet0Miss for 0, Bullet1Miss
    /// otherwise, played with its rate.
    void PlayMiss(int bulletType, const TroopSoundInfo& sounds, SourceList sources);
    /// A random entry of the Death list.
    void PlayDeath(const TroopSoundInfo& sounds, SourceList sources);
    /// The Weak sound (no table cell fills it, so sound 0).
    void PlayWeak(const TroopSoundInfo& sounds, SourceList sources);
    void PlayReload(const TroopSoundInfo& sounds, SourceList sources);
    /// Sound Upgrade on the unit's sources.
    void PlayUpdateSuccess(SourceList sources);
    void PlaySelect(const TroopSoundInfo& sounds, SourceList sources);

    /// The native player (state for tests and diagnostics).
    const engine::ShortSoundPlayer& ShortSounds() const { return _shortSounds; }

    void Load(const nlohmann::json& properties) override;
    void OnDestroy() override;

protected:
    /// Makes the Music source and the Scenes sources on child objects, loads Home and hooks
    /// the application's quit.
    void InAwake() override;

private:
    /// One play of a loaded short sound: full volume on both sides, priority 1, once, rate 1.
    void _playShortSound(int fileId);
    /// The first live source that is not playing, or null.
    static engine::AudioSource* _firstIdle(SourceList sources);
    static engine::AudioSource* _first(SourceList sources);
    engine::AudioSource* _makeSource(const std::string& name, bool loop, float volume);
    /// Unloads every short sound and releases the native pool.
    void _onQuit();

    /// The music source's volume: MusicVolume, or 0 with the music off.
    void _applyMusicVolume();

    engine::ShortSoundPlayer _shortSounds;
    int _quitListener = 0;
    bool _musicOn = true;
    bool _soundOn = true;
    /// Sources given a unit's loop, so that switching the sound off can stop them.
    std::vector<engine::Handle<engine::AudioSource>> _loops;
};
