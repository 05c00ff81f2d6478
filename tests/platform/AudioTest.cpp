/*
 * Checks sound from the reading of file headers up to timed playback. The header tests feed
 * hand-built WAV and Ogg bytes to the readers, which answer with either a format or the reason for
 * a refusal. The fixture tests write small files, play them through clips, sources or the short
 * sound player, and then look at the backend's events and busy counts. Playback runs on the clock
 * that the tests step by hand, so clip lengths and step sizes are chosen to fall on either side of
 * the moment a sound ends.
 */
#include "platform/AudioFixture.h"
#include "platform/OggBuilder.h"
#include "platform/audio/OggVorbisHeader.h"
#include "platform/audio/WavHeader.h"

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Time.h"

#include <nlohmann/json.hpp>

#include <sstream>
#include <variant>

namespace {

using engine::AudioClip;
using engine::AudioEvent;
using engine::AudioSource;
using engine::GameObject;
using engine::ShortSoundPlayer;
using testing_support::OggBytes;
using testing_support::OggPage;
using testing_support::OggSpec;
using testing_support::WavBytes;
using testing_support::WavChunk;
using testing_support::WavSpec;

// "RIFF", a size, "WAVE": the start of every WAV file.
const std::string kRiffHeader("RIFF\0\0\0\0WAVE", 12);

// The variant holds the format on success and the reason as text on refusal, so a caller has to
// ask which one it got.
std::variant<engine::WavFormat, std::string> ReadHeader(const std::string& bytes) {
    std::istringstream in(bytes);
    return engine::ReadWavHeader(in);
}

TEST(WavHeaderTest, LengthIsTheDataSizeOverTheByteRate) {
    struct Case {
        const char* what;
        WavSpec spec;
        double seconds;
    };
    // RIFF pads chunks to an even size, so after the 3-byte LIST chunk a reader that forgot the
    // pad byte would look for the data one byte too early. Where the declared size runs past the
    // end of the file, the bytes really present count: 0xFFFFFFFF over 0.75 s of sound still gives
    // 0.75.
    const Case cases[] = {
        {"mono 16-bit", {.seconds = 1.0}, 1.0},
        {"stereo 44.1 kHz", {.seconds = 2.5, .sampleRate = 44100, .channels = 2}, 2.5},
        {"8-bit 8 kHz", {.seconds = 0.5, .sampleRate = 8000, .bitsPerSample = 8}, 0.5},
        {"32-bit float", {.seconds = 0.25, .bitsPerSample = 32, .formatTag = 3}, 0.25},
        {"odd-sized chunk before the data", {.seconds = 1.0, .chunksBeforeData = WavChunk("LIST", "abc")}, 1.0},
        {"data size larger than the file", {.seconds = 1.0, .declaredDataBytes = 10 * 44100}, 1.0},
        {"streaming writer's unknown size", {.seconds = 0.75, .declaredDataBytes = 0xFFFFFFFF}, 0.75},
    };
    for (const Case& c : cases) {
        auto header = ReadHeader(WavBytes(c.spec));
        // The message reads the string alternative, which is there whenever this fails, because
        // the text is put together only on failure.
        ASSERT_TRUE(std::holds_alternative<engine::WavFormat>(header)) << c.what << ": " << std::get<std::string>(header);
        EXPECT_NEAR(std::get<engine::WavFormat>(header).Seconds(), c.seconds, 1e-4) << c.what;
    }
}

TEST(WavHeaderTest, DamagedHeadersAreRefusedWithTheReason) {
    // The chunk starts behind the 12 bytes of the RIFF header and takes 8 + 16 = 24 bytes.
    const std::string fmtChunk = WavBytes({}).substr(12, 24);  // "fmt " header + 16 bytes
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    // The tag 0x55 shows up as 85 because the message prints it in decimal. A data chunk that
    // comes before the format is refused, since its length in seconds cannot be worked out without
    // the byte rate.
    const Case cases[] = {
        {"empty file", "", "not a RIFF/WAVE file"},
        {"an OGG file", std::string("OggS\0\2\0\0", 8), "not a RIFF/WAVE file"},
        {"compressed format", WavBytes({.formatTag = 0x55}), "unsupported WAV format tag 85"},
        {"byte rate 0", WavBytes({.byteRateZero = true}), "0 channels, sample rate or byte rate"},
        {"no data chunk", kRiffHeader + fmtChunk, "without a data chunk"},
        {"no format chunk", kRiffHeader + WavChunk("data", "abcd"), "before the format chunk"},
        {"format chunk too short", kRiffHeader + WavChunk("fmt ", "12345678"), "format chunk too short"},
    };
    for (const Case& c : cases) {
        auto header = ReadHeader(c.bytes);
        ASSERT_TRUE(std::holds_alternative<std::string>(header)) << c.what;
        EXPECT_NE(std::get<std::string>(header).find(c.reason), std::string::npos)
            << c.what << ": " << std::get<std::string>(header);
    }
}

std::variant<engine::OggVorbisFormat, std::string> ReadOgg(const std::string& bytes) {
    std::istringstream in(bytes);
    return engine::ReadOggVorbisHeader(in);
}

TEST(OggVorbisHeaderTest, LengthIsTheLastWholePagesGranuleOverTheSampleRate) {
    // Granules are running totals of samples, so the last one gives 88200 / 44100 = 2 s. Cutting
    // off 100 bytes spoils the second page only; the first still counts and gives 1 s.
    const std::string twoSeconds = OggBytes({.granules = {44100, 88200}});
    struct Case {
        const char* what;
        std::string bytes;
        double seconds;
    };
    // A page on which no packet ends carries no usable position, so the 88200 before it decides.
    // The extra page belongs to another stream, so its 999999 must not count. A file with nothing
    // but headers is accepted with length 0.
    const Case cases[] = {
        {"stereo 44.1 kHz", twoSeconds, 2.0},
        {"mono 22.05 kHz", OggBytes({.sampleRate = 22050, .channels = 1, .granules = {11025}}), 0.5},
        {"a last page on which no packet ends",
         OggBytes({.granules = {88200, testing_support::kOggNoGranule}}), 2.0},
        {"cut inside its last page", twoSeconds.substr(0, twoSeconds.size() - 100), 1.0},
        {"another stream's page after it", twoSeconds + OggPage(999999, 8, 0, "x"), 2.0},
        {"headers only", OggBytes({}), 0.0},
    };
    for (const Case& c : cases) {
        auto header = ReadOgg(c.bytes);
        ASSERT_TRUE(std::holds_alternative<engine::OggVorbisFormat>(header))
            << c.what << ": " << std::get<std::string>(header);
        EXPECT_NEAR(std::get<engine::OggVorbisFormat>(header).Seconds(), c.seconds, 1e-6) << c.what;
    }
}

TEST(OggVorbisHeaderTest, DamagedOrOtherFilesAreRefusedWithTheReason) {
    const std::string headers = OggBytes({});
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    // An Ogg page header has 27 bytes before its segment table, so 20 bytes cannot hold one.
    // Taking 4 bytes off the headers-only file leaves no complete page at all, which is refused,
    // while a cut behind an earlier whole page is accepted in the test above.
    const Case cases[] = {
        {"empty file", "", "not an Ogg file"},
        {"a WAV file", WavBytes({}), "not an Ogg file"},
        {"page header cut short", headers.substr(0, 20), "damaged first Ogg page"},
        {"an Opus stream", OggBytes({.codec = "OpusHead", .granules = {48000}}), "not an Ogg Vorbis stream"},
        {"sample rate 0", OggBytes({.sampleRate = 0, .granules = {100}}), "0 channels or sample rate"},
        {"its only page cut short", headers.substr(0, headers.size() - 4), "without a whole page"},
    };
    for (const Case& c : cases) {
        auto header = ReadOgg(c.bytes);
        ASSERT_TRUE(std::holds_alternative<std::string>(header)) << c.what;
        EXPECT_NE(std::get<std::string>(header).find(c.reason), std::string::npos)
            << c.what << ": " << std::get<std::string>(header);
    }
}

using AudioClipTest = AudioFixture;

TEST_F(AudioClipTest, ClipsKnowTheirLengthAndAreLoadedOnce) {
    WriteWav("Prefabs/Running/Audio/reload.wav", 2.0);
    auto clip = AudioClip::Load("Prefabs/Running/Audio/reload");
    ASSERT_NE(clip, nullptr);
    EXPECT_FLOAT_EQ(clip->Length(), 2.0f);
    // The first clip is still held here, so the second load must hand back the same object and put
    // no second chunk into the backend.
    EXPECT_EQ(AudioClip::Load("Prefabs/Running/Audio/reload"), clip);
    EXPECT_EQ(audio->LoadedChunks(), 1);
}

TEST_F(AudioClipTest, MissingOrDamagedClipsAreNullAndLoggedOnce) {
    // The file begins like a WAV and goes on with junk, so it is found but its header cannot be
    // read.
    assets.Write("Prefabs/Running/Audio/broken.wav", kRiffHeader + "junk");
    // The second round shows that a failure is remembered: the result is null again, but the log
    // gains no further line.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(AudioClip::Load("Prefabs/Running/Audio/nothing"), nullptr);
        EXPECT_EQ(AudioClip::Load("Prefabs/Running/Audio/broken"), nullptr);
    }
    EXPECT_EQ(log.CountStartingWith("audio clip \"Prefabs/Running/Audio/nothing\" not found"), 1);
    EXPECT_EQ(log.CountStartingWith("audio: cannot load "), 1);
}

TEST_F(AudioClipTest, OggClipsKnowTheirLengthAndWavIsPreferred) {
    assets.Write("Prefabs/Running/Audio/music.ogg", testing_support::OggOfSeconds(64.0));
    auto ogg = AudioClip::Load("Prefabs/Running/Audio/music");
    ASSERT_NE(ogg, nullptr);
    EXPECT_FLOAT_EQ(ogg->Length(), 64.0f);

    WriteWav("Prefabs/Running/Audio/both.wav", 0.5);
    assets.Write("Prefabs/Running/Audio/both.ogg", testing_support::OggOfSeconds(3.0));
    // Both files share one name and differ in length, so 0.5 rather than 3 tells which of them was
    // taken.
    EXPECT_FLOAT_EQ(AudioClip::Load("Prefabs/Running/Audio/both")->Length(), 0.5f);

    // The length is given because the literal contains zero bytes, and the string would otherwise
    // end at the first of them.
    assets.Write("Prefabs/Running/Audio/broken.ogg", std::string("OggS\0\2\0\0", 8));
    EXPECT_EQ(AudioClip::Load("Prefabs/Running/Audio/broken"), nullptr);
    EXPECT_EQ(log.CountStartingWith("audio: cannot load "), 1);
}

class AudioSourceTest : public AudioFixture {
protected:
    // The base constructor has already set the backend and the asset root, so clips can be written
    // and loaded here.
    AudioSourceTest() {
        WriteWav("Prefabs/Running/Audio/long.wav", 1.0);
        WriteWav("Prefabs/Running/Audio/short.wav", 0.1);
        longClip = AudioClip::Load("Prefabs/Running/Audio/long");
        shortClip = AudioClip::Load("Prefabs/Running/Audio/short");
        source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    }
    std::shared_ptr<const AudioClip> longClip;
    std::shared_ptr<const AudioClip> shortClip;
    AudioSource* source = nullptr;
};

TEST_F(AudioSourceTest, OneShotsKeepTheSourceBusyOnTheRealClockEvenWhenPaused) {
    // Scale 0 halts game time, yet the step of 0.5 s still moves the clock that sounds are timed
    // by, as the time in the event shows.
    engine::Time::SetTimeScale(0);
    world.StepFrame(0.5);
    source->PlayOneShot(longClip, 0.5f);

    ASSERT_EQ(EventsOf(AudioEvent::Kind::OneShot).size(), 1u);
    const AudioEvent shot = EventsOf(AudioEvent::Kind::OneShot)[0];
    EXPECT_EQ(shot.file.filename(), "long.wav");
    EXPECT_EQ(shot.channel, source->Channel());
    EXPECT_DOUBLE_EQ(shot.time, 0.5);
    EXPECT_FLOAT_EQ(shot.volume, 0.5f);

    // The shot started at 0.5 s and lasts 1 s. After 0.9 s it has 0.1 s left, and the 0.2 s that
    // follow take it past its end.
    world.StepFrame(0.9);
    EXPECT_TRUE(source->IsPlaying());
    world.StepFrame(0.2);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, PlayCutsOffOneShotsAndALoopLastsUntilStopped) {
    source->PlayOneShot(longClip);
    source->SetClip(shortClip);
    source->Play();
    // 0.2 s is longer than the short clip's 0.1 s but shorter than the one-shot's 1 s, so a source
    // still busy now would mean that the one-shot went on.
    world.StepFrame(0.2);
    EXPECT_FALSE(source->IsPlaying()) << "the one-shot was cut off by Play";

    source->SetLoop(true);
    source->Play();
    // Ten seconds are a hundred times the length of the clip, so only the loop can keep the source
    // busy.
    world.StepFrame(10);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_TRUE(EventsOf(AudioEvent::Kind::Play).back().loop);

    source->PlayOneShot(longClip);
    source->Stop();
    EXPECT_FALSE(source->IsPlaying()) << "Stop silences the loop and its one-shots";
}

TEST_F(AudioSourceTest, ASwitchedOffSourceStaysSilent) {
    source->SetClip(longClip);
    source->Play();
    source->SetEnabled(false);
    EXPECT_FALSE(source->IsPlaying()) << "disabling stops it";

    source->Play();
    source->PlayOneShot(longClip);
    // Now the other way round: the component is on but its object is off, which has to silence it
    // just as well.
    source->Owner().SetActive(false);
    source->SetEnabled(true);
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
    // Only the first Play, made while the source was on, may have reached the backend.
    EXPECT_EQ(EventsOf(AudioEvent::Kind::Play).size(), 1u);
    EXPECT_TRUE(EventsOf(AudioEvent::Kind::OneShot).empty());
}

TEST_F(AudioSourceTest, TemplatePropertiesSetClipLoopAndVolume) {
    source->Load(nlohmann::json{{"clip", "Prefabs/Running/Audio/long"}, {"loop", true}, {"volume", 3}});
    EXPECT_EQ(source->Clip(), longClip);
    EXPECT_TRUE(source->Loop());
    EXPECT_FLOAT_EQ(source->Volume(), 1.0f) << "volume is clamped to 0..1";

    // Values of the wrong type are logged and skipped, so loop keeps the true set before.
    source->Load(nlohmann::json{{"loop", "yes"}, {"volume", "loud"}});
    EXPECT_TRUE(source->Loop());
    EXPECT_EQ(log.CountStartingWith("AudioSource on \"Speaker\": \"loop\" must be true or false"), 1);
    EXPECT_EQ(log.CountStartingWith("AudioSource on \"Speaker\": \"volume\" must be"), 1);
}

class ShortSoundPlayerTest : public AudioFixture {
protected:
    // The player is given paths with their extension, unlike AudioClip::Load, which gets the name
    // without one.
    ShortSoundPlayerTest() {
        WriteWav("Audios/boom.wav", 1.0);
        WriteWav("Audios/tick.wav", 0.2);
    }
    ShortSoundPlayer player;
};

TEST_F(ShortSoundPlayerTest, FilesAreLoadedPlayedAndReleased) {
    EXPECT_EQ(player.Load("Audios/boom.wav"), -1) << "no pool yet";
    ASSERT_TRUE(player.CreatePool(16));
    // A second pool is refused while the first one exists.
    EXPECT_FALSE(player.CreatePool(16));
    EXPECT_EQ(player.Load("Audios/none.wav"), -1);
    EXPECT_EQ(log.CountStartingWith("short sounds: \"Audios/none.wav\" not found"), 1);

    const int boom = player.Load("Audios/boom.wav");
    // Valid ids of files and streams are above 0, and -1 reports failure from both Load and Play.
    ASSERT_GT(boom, 0);
    EXPECT_EQ(player.Play(boom + 100, 1, 1, 1, 0, 1), -1) << "unknown file id";
    // After the file id come the two volumes, the priority, the loops and the rate. Each has a
    // value of its own, so arguments passed on in the wrong order would show in the event.
    const int stream = player.Play(boom, 0.25f, 0.75f, 3, 0, 1.5f);
    ASSERT_GT(stream, 0);
    const AudioEvent played = EventsOf(AudioEvent::Kind::Stream).back();
    EXPECT_EQ(played.file.filename(), "boom.wav");
    EXPECT_EQ(played.stream, stream);
    // Pool streams do not belong to a source's channel, which the event marks with -1.
    EXPECT_EQ(played.channel, -1);
    EXPECT_FLOAT_EQ(played.volume, 0.25f);
    EXPECT_FLOAT_EQ(played.rightVolume, 0.75f);
    EXPECT_EQ(played.priority, 3);
    EXPECT_FLOAT_EQ(played.rate, 1.5f);

    EXPECT_TRUE(player.Unload(boom));
    EXPECT_FALSE(player.Unload(boom));
    EXPECT_EQ(player.Play(boom, 1, 1, 1, 0, 1), -1) << "unloaded";
    // This file is left loaded on purpose, so that Release has a file to free as well as the pool.
    player.Load("Audios/tick.wav");
    player.Release();
    EXPECT_EQ(audio->LoadedChunks(), 0);
    // -1 means that there is no pool, as distinct from 0 for a pool with nothing playing.
    EXPECT_EQ(audio->BusyStreams(), -1) << "pool released";
    EXPECT_FALSE(player.HasPool());
}

TEST_F(ShortSoundPlayerTest, AFullPoolGivesWayToEqualOrHigherPriority) {
    ASSERT_TRUE(player.CreatePool(2));
    const int boom = player.Load("Audios/boom.wav");
    const int first = player.Play(boom, 1, 1, 1, 0, 1);
    const int second = player.Play(boom, 1, 1, 2, 0, 1);
    ASSERT_GT(second, first);
    // The pool is full with priorities 1 and 2. Priority 0 is below both and gets nothing, while
    // another sound of priority 1 may replace the first stream, because an equal priority is
    // enough.
    EXPECT_EQ(player.Play(boom, 1, 1, 0, 0, 1), -1) << "lower than every stream";
    EXPECT_GT(player.Play(boom, 1, 1, 1, 0, 1), second) << "takes the priority-1 stream";
    EXPECT_EQ(audio->BusyStreams(), 2);
    // The sounds last 1 s and all began at the same moment, so this step ends them together.
    world.StepFrame(1.01);
    EXPECT_EQ(audio->BusyStreams(), 0);
}

TEST_F(ShortSoundPlayerTest, RateAndLoopsSetHowLongAStreamSounds) {
    // Four places hold all the sounds below, so none has to give way and only their own lengths
    // end them.
    ASSERT_TRUE(player.CreatePool(4));
    const int boom = player.Load("Audios/boom.wav");
    player.Play(boom, 1, 1, 1, 0, 2);   // 0.5 s
    // The loop count is the number of repeats after the first play, so 1 means twice in all, and
    // -1 goes on without end.
    player.Play(boom, 1, 1, 1, 1, 1);   // played twice: 2 s
    player.Play(boom, 1, 1, 1, -1, 1);  // until released
    player.Play(boom, 1, 1, 1, 0, 9);   // rate clamped to 2: 0.5 s
    EXPECT_FLOAT_EQ(EventsOf(AudioEvent::Kind::Stream).back().rate, 2.0f);
    // After 0.6 s the two streams of 0.5 s are over. After 2.1 s in all the repeated one has ended
    // too, and the endless one remains.
    world.StepFrame(0.6);
    EXPECT_EQ(audio->BusyStreams(), 2);
    world.StepFrame(1.5);
    EXPECT_EQ(audio->BusyStreams(), 1);
    world.StepFrame(100);
    EXPECT_EQ(audio->BusyStreams(), 1);
}

}  // namespace

// This backend is made without the flag for recording that the fixture passes, so its event list
// stays empty while it still keeps track of what is busy.
TEST(HeadlessAudioBackend, WithoutAReaderSoundsAreTimedButNotRecorded) {
    engine::World world;
    engine::HeadlessAudioBackend backend;
    const int chunk = backend.LoadChunk("boom.wav", testing_support::WavOfSeconds(1.0));
    const int channel = backend.OpenChannel();
    backend.Play(channel, chunk, false, 1);
    backend.PlayOneShot(channel, chunk, 1);
    ASSERT_TRUE(backend.OpenStreamPool(4));
    EXPECT_GT(backend.PlayOnStream(chunk, 1, 1, 0, 0, 1), 0);
    // Stop silences the channel, so the busy check below rests on the Play that follows. The
    // stream in the pool is not touched by it and still counts as 1.
    backend.Stop(channel);
    backend.Play(channel, chunk, false, 1);

    EXPECT_TRUE(backend.IsBusy(channel));
    EXPECT_EQ(backend.BusyStreams(), 1);
    EXPECT_TRUE(backend.Events().empty()) << "a battle plays thousands of sounds; nobody reads them";
}
