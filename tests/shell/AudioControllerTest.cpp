/*
 * Drives an audio controller over a small sound table and generated sound files, and judges it by
 * the recorded audio events and the log. Sounds take two routes: rows marked as shot are loaded by
 * LoadAndroidSound and appear as Stream events, while the other rows are clips played on audio
 * sources and appear as Play or OneShot events. Tests that expect short sounds therefore call
 * LoadAndroidSound first. Events pile up until ClearEvents, so a test either looks at the latest
 * one or clears the list before the step it checks.
 */
#include "platform/AudioFixture.h"
#include "platform/OggBuilder.h"
#include "shell/AudioController.h"
#include "tables/InfoManager.h"

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Random.h"
#include "engine_interfaces/Services.h"
#include "platform/settings/JsonSettings.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using engine::AudioClip;
using engine::AudioEvent;
using engine::AudioSource;
using engine::GameObject;
using engine::Handle;

// Sound ids of the fixture's sound table.
constexpr int kAlarm = 0;         // short
constexpr int kShotA = 1;         // short
constexpr int kShotB = 2;         // short
constexpr int kNoShortFile = 3;   // short, its file is missing
constexpr int kReload = 50;       // clip, 2 s
constexpr int kEngine = 60;       // clip, 1 s
constexpr int kStory = 110;       // clip, 5 s
constexpr int kNoClip = 111;      // clip, its file is missing
// No row is added for this id, unlike kNoShortFile and kNoClip, which have rows but no file.
constexpr int kNotInTable = 999;
// Short sounds that tell the hit and miss lists apart.
const std::map<int, std::string> kHitSounds = {
    {11, "b0normal"}, {12, "b0matal"}, {13, "b1normal"}, {14, "b1matal"},
    {15, "b0building"}, {16, "b1building"}, {17, "b0miss"}, {18, "b1miss"},
};

// Holds the sound table, the controller under test and two sources that stand for one unit.
class AudioControllerTest : public AudioFixture {
protected:
    // Files and table rows come first and the controller last, so whatever it looks up when it is
    // added is already there.
    AudioControllerTest() {
        // The music is Ogg Vorbis, as shipped.
        assets.Write("Prefabs/Running/Audio/bgm_home.ogg", testing_support::OggOfSeconds(3));
        assets.Write("Prefabs/Running/Audio/bgm_battle.ogg", testing_support::OggOfSeconds(3));
        WriteWav("Prefabs/Running/Audio/button.wav", 0.1);
        WriteWav("Prefabs/Running/Audio/reload.wav", 2);
        WriteWav("Prefabs/Running/Audio/engine.wav", 1);
        WriteWav("Prefabs/Running/Audio/story.wav", 5);
        // Short sounds live under Audios, while clips live under Prefabs/Running/Audio. The same
        // folders appear in the log lines checked below.
        for (const char* name : {"alarm", "shot_a", "shot_b"}) {
            WriteWav(std::string("Audios/") + name + ".wav", 0.2);
        }
        GameObject* controllers = GameObject::Create("Controllers");
        registry = controllers->AddComponent<InfoManager>();
        // A row with id -1 and no name. Loading has to pass over it, which the first test checks.
        AddSound(-1, "", "", false);
        AddSound(kAlarm, "alarm", "wav", true);
        AddSound(kShotA, "shot_a", "wav", true);
        AddSound(kShotB, "shot_b", "wav", true);
        AddSound(kNoShortFile, "gone", "wav", true);
        // Each file carries the name of the list it will stand for, so a played file name tells
        // which list was chosen.
        for (const auto& [id, name] : kHitSounds) {
            WriteWav("Audios/" + name + ".wav", 0.2);
            AddSound(id, name, "wav", true);
        }
        AddSound(kReload, "reload", "wav", false);
        AddSound(kEngine, "engine", "wav", false);
        AddSound(kStory, "story", "wav", false);
        AddSound(kNoClip, "missing", "wav", false);
        AddSound(AudioController::ButtonID, "button", "wav", false);
        controller = controllers->AddComponent<AudioController>();

        GameObject* unit = GameObject::Create("Unit");
        for (const char* name : {"Sound1", "Sound2"}) {
            unitSources.emplace_back(GameObject::Create(name, unit)->AddComponent<AudioSource>());
        }
        // A fixed seed makes the random draws repeat from run to run, so the statistical bounds
        // below do not fail by chance now and then.
        engine::Random::Shared().Seed(42);
    }

    // Puts a row straight into the dictionary without parsing table text. The shot flag decides
    // which of the two routes the sound takes.
    void AddSound(int id, const std::string& name, const std::string& postfix, bool shot) {
        registry->SoundDic.TryAdd(id, SoundInfo{.ID = id, .Name = name, .Postfix = postfix, .shot = shot});
    }
    int ChannelOf(const Handle<AudioSource>& source) const { return source->Channel(); }
    // Names of the short sounds played, oldest first and without folder or extension. Repeats are
    // kept, so the result can be counted as well as compared.
    std::vector<std::string> StreamFiles() const {
        std::vector<std::string> files;
        for (const AudioEvent& event : EventsOf(AudioEvent::Kind::Stream)) {
            files.push_back(event.file.stem().string());
        }
        return files;
    }
    /// Keeps both unit sources busy with the 5 s story clip.
    void FillUnitSources() {
        for (const auto& source : unitSources) {
            source->PlayOneShot(controller->_getAudioClip(kStory));
        }
    }

    InfoManager* registry = nullptr;
    AudioController* controller = nullptr;
    std::vector<Handle<AudioSource>> unitSources;
};

TEST_F(AudioControllerTest, ShortSoundsAreLoadedIntoTheNativePlayerAndLogged) {
    controller->LoadAndroidSound();

    EXPECT_TRUE(controller->ShortSounds().HasPool());
    // A set drops repeated ids, so three entries mean three different ones.
    std::set<int> fileIds;
    for (int id : {kAlarm, kShotA, kShotB}) {
        ASSERT_TRUE(controller->_shotDic.count(id)) << id;
        fileIds.insert(controller->_shotDic.at(id));
    }
    EXPECT_EQ(fileIds.size(), 3u) << "every file has its own id";
    // The set is sorted, so a positive first entry means all three are positive.
    EXPECT_GT(*fileIds.begin(), 0);
    EXPECT_EQ(controller->_shotDic.at(kNoShortFile), -1) << "a missing file is kept with id -1";
    EXPECT_EQ(controller->_shotDic.count(kReload), 0u) << "clips are not short sounds";
    EXPECT_EQ(controller->_shotDic.count(-1), 0u);

    EXPECT_TRUE(log.Contains("sound.key = 1 , sid = " + std::to_string(controller->_shotDic.at(kShotA)) +
                             " , sound.key=Audios/shot_a.wav"));
    EXPECT_TRUE(log.Contains("sound.key = 3 , sid = -1 , sound.key=Audios/gone.wav"));
    // Twelve lines are expected: alarm, shot_a, shot_b and the missing gone, plus the eight hit
    // and miss sounds. Clips and the row with id -1 add none.
    EXPECT_EQ(log.CountStartingWith("sound.key = "), 4 + static_cast<int>(kHitSounds.size()));
}

TEST_F(AudioControllerTest, QuittingUnloadsTheShortSoundsAndReleasesThePool) {
    controller->LoadAndroidSound();
    // LoadedChunks counts clips and short sounds together, so taking the short ones off leaves the
    // number that must survive quitting.
    const int clipsLoaded = audio->LoadedChunks() - controller->ShortSounds().LoadedCount();
    world.NotifyQuit();
    EXPECT_EQ(controller->ShortSounds().LoadedCount(), 0);
    EXPECT_FALSE(controller->ShortSounds().HasPool());
    // With the pool released the count reads -1, which keeps "no pool" apart from a pool with
    // nothing playing.
    EXPECT_EQ(audio->BusyStreams(), -1);
    EXPECT_EQ(audio->LoadedChunks(), clipsLoaded) << "clips stay loaded";
}

TEST_F(AudioControllerTest, HomeMusicLoopsAndBattleMusicKeepsTheLoopFlag) {
    ASSERT_TRUE(controller->Music);
    // The takeover test further down relies on there being exactly four scene sources.
    ASSERT_EQ(controller->Scenes.size(), 4u);

    controller->PlayHome();
    AudioEvent home = EventsOf(AudioEvent::Kind::Play).back();
    EXPECT_EQ(home.file.filename(), "bgm_home.ogg");
    EXPECT_TRUE(home.loop);
    EXPECT_EQ(home.channel, ChannelOf(controller->Music));

    // The flag is cleared by hand because PlayHome had set it. If PlayBattle set it as well, the
    // loop check below would fail.
    controller->Music->SetLoop(false);
    audio->ClearEvents();
    controller->PlayBattle("bgm_battle");
    // Exactly two events are allowed, and their order matters: the home music stops before the
    // battle music starts.
    ASSERT_EQ(audio->Events().size(), 2u);
    EXPECT_EQ(audio->Events()[0].kind, AudioEvent::Kind::Stop);
    EXPECT_EQ(audio->Events()[1].file.filename(), "bgm_battle.ogg");
    EXPECT_FALSE(audio->Events()[1].loop);

    // The music is stopped first, so that silence after the unknown name shows that nothing new
    // was started.
    controller->StopMusic();
    EXPECT_FALSE(controller->Music->IsPlaying());
    controller->PlayBattle("bgm_none");
    EXPECT_FALSE(controller->Music->IsPlaying()) << "a missing battle music plays nothing";
}

TEST_F(AudioControllerTest, StorySoundsPlayForIdsFromZeroOn) {
    controller->LoadAndroidSound();
    // Negative ids mean no sound. Zero is a real id, so a guard that also refused 0 would lose the
    // alarm below.
    controller->PlayStorySound(-1);
    controller->PlaySceneSoundBySoundID(-1);
    EXPECT_TRUE(audio->Events().empty());

    controller->PlayStorySound(kAlarm);
    EXPECT_EQ(StreamFiles(), std::vector<std::string>{"alarm"}) << "sound 0 is a short sound";

    controller->PlaySceneSoundBySoundID(kStory);
    const AudioEvent story = EventsOf(AudioEvent::Kind::Play).back();
    EXPECT_EQ(story.file.filename(), "story.wav");
    // The first idle source is Scenes[0], and the log counts from one, so it appears as index 1.
    EXPECT_EQ(story.channel, ChannelOf(controller->Scenes[0]));
    EXPECT_TRUE(log.Contains("index = 1"));
}

TEST_F(AudioControllerTest, WhenEverySceneSourceIsBusyTheFirstIsTakenOver) {
    // Each story clip lasts 5 s, far longer than this loop, so every call finds the earlier
    // sources still busy and moves on to the next.
    for (int i = 0; i < 4; ++i) {
        controller->PlayStorySound(kStory);
    }
    for (const char* line : {"index = 1", "index = 2", "index = 3", "index = 4"}) {
        EXPECT_TRUE(log.Contains(line)) << line;
    }
    EXPECT_FALSE(log.Contains("no audio source..."));

    // The fifth sound finds no idle source. It is not dropped as a unit's sound would be: the
    // controller logs the shortage and plays it on Scenes[0].
    controller->PlayButton();
    EXPECT_TRUE(log.Contains("no audio source..."));
    const AudioEvent button = EventsOf(AudioEvent::Kind::Play).back();
    EXPECT_EQ(button.file.filename(), "button.wav");
    EXPECT_EQ(button.channel, ChannelOf(controller->Scenes[0]));
}

TEST_F(AudioControllerTest, BusyUnitSourcesDropSoundsButNotTheMoveLoopOrShortSounds) {
    controller->LoadAndroidSound();
    // The last argument is the force flag. Unforced, the two calls fill the two sources in order.
    controller->_playTroopSound(unitSources, kStory, false);
    controller->_playTroopSound(unitSources, kStory, false);
    auto oneShots = EventsOf(AudioEvent::Kind::OneShot);
    ASSERT_EQ(oneShots.size(), 2u);
    EXPECT_EQ(oneShots[0].channel, ChannelOf(unitSources[0]));
    EXPECT_EQ(oneShots[1].channel, ChannelOf(unitSources[1]));

    controller->_playTroopSound(unitSources, kStory, false);
    EXPECT_EQ(EventsOf(AudioEvent::Kind::OneShot).size(), 2u) << "dropped: both sources busy";
    // Forcing skips the search for an idle source and uses the first one, although it is still
    // playing.
    controller->_playTroopSound(unitSources, kStory, true);
    EXPECT_EQ(EventsOf(AudioEvent::Kind::OneShot).back().channel, ChannelOf(unitSources[0])) << "forced";

    // A short sound plays through the native player and needs no unit source, so it is heard even
    // with both busy.
    controller->_playTroopSound(unitSources, kShotA, false);
    EXPECT_EQ(StreamFiles(), std::vector<std::string>{"shot_a"});

    TroopSoundInfo sounds;
    sounds.Move = kEngine;
    // The move loop also takes the first source while it is busy. The returned handle is what
    // StopMove needs later to end the loop.
    const Handle<AudioSource> moving = controller->PlayMove(sounds, unitSources);
    EXPECT_TRUE(moving == unitSources[0]);
    const AudioEvent loop = EventsOf(AudioEvent::Kind::Play).back();
    EXPECT_EQ(loop.file.filename(), "engine.wav");
    EXPECT_TRUE(loop.loop);
    EXPECT_EQ(loop.channel, ChannelOf(unitSources[0]));
    EXPECT_TRUE(log.Contains("play move "));

    // Stopping also clears the loop flag and the clip, so nothing of the engine loop stays behind
    // on the source.
    controller->StopMove(moving);
    EXPECT_FALSE(moving->IsPlaying());
    EXPECT_FALSE(moving->Loop());
    EXPECT_EQ(moving->Clip(), nullptr);
}

TEST_F(AudioControllerTest, AUnitWithoutMoveSoundOrSourcesGetsNone) {
    TroopSoundInfo silent;
    silent.Move = -1;
    EXPECT_FALSE(controller->PlayMove(silent, unitSources));
    EXPECT_FALSE(log.Contains("play move "));
    // With no sources the result is an empty handle, which tests as false.
    EXPECT_FALSE(controller->_playTroopSoundLoopAndForce({}, kEngine));
    // Forcing normally takes the first source, so an empty list has to be caught before that.
    controller->_playTroopSound({}, kStory, true);
    EXPECT_TRUE(audio->Events().empty());
}

TEST_F(AudioControllerTest, UnknownSoundsAndMissingClipsPlayNothing) {
    controller->PlaySceneSoundBySoundID(kNotInTable);
    controller->_playTroopSound(unitSources, kNotInTable, false);
    controller->PlaySceneSoundBySoundID(kNoClip);
    EXPECT_TRUE(audio->Events().empty());
    // Id 999 was played twice above but may be reported once, so the failed lookup has to be
    // remembered.
    EXPECT_EQ(log.CountStartingWith("AudioController: sound id = 999 is not in the sound table"), 1)
        << "looked up once";
    EXPECT_EQ(log.CountStartingWith("audio clip \"Prefabs/Running/Audio/missing\" not found"), 1);

    EXPECT_FLOAT_EQ(controller->GetAudioClipLength(kReload), 2.0f);
    // A length of 0 stands both for a clip without a file and for an id without a row, so callers
    // get a usable number in either case.
    EXPECT_EQ(controller->GetAudioClipLength(kNoClip), 0.0f);
    EXPECT_EQ(controller->GetAudioClipLength(kNotInTable), 0.0f);
}

TEST_F(AudioControllerTest, ReloadTimeIsTheLengthOfTheReloadClip) {
    // Builds a row of 57 columns: two written here and columns 2 to 56 by the loop. Column 55 gets
    // 50, the id of the reload clip, and the others get -1.
    std::string row = "7,label";
    for (int column = 2; column < 57; ++column) {
        row += column == 55 ? ",50" : ",-1";
    }
    TroopSoundInfo sounds;
    ASSERT_TRUE(sounds.Parse(row));
    // The row holds no time, only the id 50. The 2 s come from the length of reload.wav.
    EXPECT_FLOAT_EQ(sounds.ReloadTime, 2.0f);
}

TEST_F(AudioControllerTest, RatesDecideWhetherAListPlaysAndEntriesAreDrawnUniformly) {
    controller->LoadAndroidSound();
    // Short sounds are used because busy unit sources cannot drop them, so the number of Stream
    // events equals the number of plays.
    const std::vector<int> ids = {kShotA, kShotB};
    constexpr int kTries = 400;
    struct Case {
        int rate;
        int fewest;
        int most;
    };
    // The rate is a percentage. At 50 about 200 of 400 tries should play, and 160 to 240 allows
    // four standard deviations of 10 either way.
    for (const Case& c : {Case{0, 0, 0}, Case{100, kTries, kTries}, Case{50, 160, 240}}) {
        audio->ClearEvents();
        for (int i = 0; i < kTries; ++i) {
            controller->_playTroopSoundRandomWithRate(c.rate, unitSources, ids);
        }
        const std::vector<std::string> files = StreamFiles();
        const auto played = static_cast<int>(files.size());
        EXPECT_GE(played, c.fewest) << "rate " << c.rate;
        EXPECT_LE(played, c.most) << "rate " << c.rate;
        // At rate 100 all 400 tries play, so each of the two entries should come up about 200
        // times. The count for shot_a must lie between 160 and 240.
        if (c.rate == 100) {
            const auto a = std::count(files.begin(), files.end(), "shot_a");
            EXPECT_GT(a, kTries * 4 / 10);
            EXPECT_LT(a, kTries * 6 / 10);
        }
    }
    audio->ClearEvents();
    // An empty list has no entry to draw, so the call must return without playing anything.
    controller->_playTroopSoundRandom(unitSources, {});
    EXPECT_TRUE(audio->Events().empty());
}

TEST_F(AudioControllerTest, HitAndMissListsFollowTheShotKindAndTheHitUnitsKind) {
    controller->LoadAndroidSound();
    TroopSoundInfo sounds;
    // Each list holds a single id and each rate becomes 100, which takes chance out: the sound
    // heard depends on the chosen list alone.
    sounds.Bullet0Normal = {11};
    sounds.Bullet0Matal = {12};
    sounds.Bullet1Normal = {13};
    sounds.Bullet1Matal = {14};
    sounds.Bullet0Building = {15};
    sounds.Bullet1Building = {16};
    sounds.Bullet0Miss = {17};
    sounds.Bullet1Miss = {18};
    for (int* rate : {&sounds.Bullet0NormalRate, &sounds.Bullet0MatalRate, &sounds.Bullet1NormalRate,
                      &sounds.Bullet1MatalRate, &sounds.Bullet0BuildingRate, &sounds.Bullet1BuildingRate,
                      &sounds.Bullet0MissRate, &sounds.Bullet1MissRate}) {
        *rate = 100;
    }
    struct HitCase {
        int bid;
        int bulletType;
        const char* sound;
    };
    // Kind 0 uses the Normal lists, 1 and 2 the Matal lists, 3 and 100 the Building lists. Bullet
    // type 0 picks the Bullet0 set, and the other types tried here, -1, 1 and 4, pick Bullet1.
    const HitCase hits[] = {
        {0, 0, "b0normal"},   {0, -1, "b1normal"},   {0, 4, "b1normal"},     {1, 0, "b0matal"},
        {2, 1, "b1matal"},    {3, 0, "b0building"},  {100, -1, "b1building"},
    };
    for (const HitCase& hit : hits) {
        audio->ClearEvents();
        controller->PlayBulletHit(sounds, hit.bid, unitSources, hit.bulletType);
        EXPECT_EQ(StreamFiles(), std::vector<std::string>{hit.sound}) << hit.bid << " hit by " << hit.bulletType;
    }
    // A miss treats bullet type -1 differently from a hit: it plays nothing, where a hit falls to
    // the Bullet1 lists.
    const std::pair<int, std::vector<std::string>> misses[] = {{-1, {}}, {0, {"b0miss"}}, {2, {"b1miss"}}};
    for (const auto& [bulletType, expected] : misses) {
        audio->ClearEvents();
        controller->PlayMiss(bulletType, sounds, unitSources);
        EXPECT_EQ(StreamFiles(), expected) << "miss by " << bulletType;
    }
}

TEST_F(AudioControllerTest, BombardmentsDrawTheirSoundFromTheTroopSoundRecord) {
    controller->LoadAndroidSound();
    TroopSoundInfo shells;
    shells.Attack = {kShotA, kShotB};
    registry->TroopSoundDic.TryAdd(201, shells);
    // Record 202 exists but has an empty attack list, while kNotInTable has no record at all. Both
    // must stay silent.
    registry->TroopSoundDic.TryAdd(202, TroopSoundInfo{});

    controller->PlaySupportSceneSoundByTroopSoundInfo(201);
    ASSERT_EQ(StreamFiles().size(), 1u);
    EXPECT_TRUE(StreamFiles()[0] == "shot_a" || StreamFiles()[0] == "shot_b");
    controller->PlaySupportSceneSoundByTroopSoundInfo(202);
    controller->PlaySupportSceneSoundByTroopSoundInfo(kNotInTable);
    // The total is still the single event of the first call, so neither later call played
    // anything.
    EXPECT_EQ(audio->Events().size(), 1u);
}

TEST_F(AudioControllerTest, TheMusicAndSoundSwitchesAreStoredSilenceWhatTheyCoverAndHoldAtTheNextStart) {
    testing_support::TempDirectory data;
    engine::JsonSettings settings(data.Path());
    // The services now point at a local object, so Uninstall at the end has to run before settings
    // goes out of scope.
    engine::Services::Install(&settings, nullptr, nullptr);
    controller->LoadAndroidSound();
    controller->PlayHome();
    TroopSoundInfo sounds;
    sounds.Move = kEngine;
    const Handle<AudioSource> moving = controller->PlayMove(sounds, unitSources);
    controller->PlayStorySound(kStory);

    controller->SetMusicOn(false);
    controller->SetSoundOn(false);
    // The two switches work differently: music off sets the volume to 0 and lets the track run on,
    // while sound off stops the sources that are playing.
    EXPECT_FLOAT_EQ(controller->Music->Volume(), 0);
    EXPECT_TRUE(controller->Music->IsPlaying()) << "the music plays on, silently";
    EXPECT_FALSE(moving->IsPlaying());
    EXPECT_FALSE(controller->Scenes[0]->IsPlaying());
    audio->ClearEvents();
    engine::Random::Shared().Seed(7);
    controller->PlayButton();
    controller->PlayStorySound(kAlarm);
    controller->_playTroopSoundRandomWithRate(100, unitSources, {kReload, kStory});
    EXPECT_FALSE(controller->PlayMove(sounds, unitSources));
    EXPECT_TRUE(audio->Events().empty());
    // The next number drawn shows how far the silent call advanced the generator. The same seed,
    // call and draw are repeated below with sound on.
    const int drawnSilent = engine::Random::Shared().Range(0, 1000);

    // The next run wakes with the stored switches; switched on again, everything sounds, after
    // the very same random draws.
    controller->Owner().SetActive(false);
    // This second controller has to find both switches off in the settings, since nothing else
    // tells it about the first one's state.
    AudioController* next = GameObject::Create("NextRun")->AddComponent<AudioController>();
    EXPECT_FALSE(next->IsMusicOn());
    EXPECT_FALSE(next->IsSoundOn());
    EXPECT_FLOAT_EQ(next->Music->Volume(), 0);
    next->SetMusicOn(true);
    next->SetSoundOn(true);
    EXPECT_EQ(settings.GetInt(AudioController::KeyMusicOn), 1);
    EXPECT_EQ(settings.GetInt(AudioController::KeySoundOn), 1);
    EXPECT_FLOAT_EQ(next->Music->Volume(), next->MusicVolume);
    engine::Random::Shared().Seed(7);
    next->_playTroopSoundRandomWithRate(100, unitSources, {kReload, kStory});
    // Equal numbers mean the silent and the audible call used up the same draws, so switching
    // sound off does not shift later random results.
    EXPECT_EQ(engine::Random::Shared().Range(0, 1000), drawnSilent);
    next->PlayButton();
    EXPECT_EQ(EventsOf(AudioEvent::Kind::Play).back().file.filename(), "button.wav");
    engine::Services::Uninstall();
}

}  // namespace
