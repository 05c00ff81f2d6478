// The SDL_mixer backend on SDL's dummy driver (no sound card needed) and on its disk driver,
// which writes the mixed output to a file so what reaches the speakers can be checked.

#include "platform/TempDirectory.h"
#include "platform/audio/OggVorbisHeader.h"
#include "platform/sdl/MixerAudioBackend.h"
#include "platform/sdl/PlaybackRate.h"

#include "engine_interfaces/Log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace {

using engine::MixerAudioBackend;
using testing_support::TempDirectory;

// Appends the low `bytes` bytes of `value`, lowest byte first, the order RIFF fields are stored
// in. PutLe(out, 22050, 4) appends 22 56 00 00 in hex, as 22050 is 0x5622.
void PutLe(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// A mono 16-bit 22.05 kHz WAV of a 440 Hz tone at half of full scale.
std::string ToneWav(double seconds) {
    constexpr uint32_t kRate = 22050;
    std::string samples;
    // The cast drops a part frame: 0.5 s gives 11025 frames, 0.05 s gives 1102 and not 1102.5.
    const auto frames = static_cast<uint32_t>(seconds * kRate);
    for (uint32_t i = 0; i < frames; ++i) {
        const double value = 0.5 * 32767 * std::sin(2 * M_PI * 440 * i / kRate);
        // Going through int16_t to uint16_t keeps the two's complement bits of a negative sample,
        // so -2 is written as FE FF.
        PutLe(samples, static_cast<uint16_t>(static_cast<int16_t>(std::lround(value))), 2);
    }
    // The 16-byte PCM format block, in its fixed order: format 1, one channel, frames per second,
    // bytes per second, bytes per frame, bits per sample.
    std::string fmt;
    PutLe(fmt, 1, 2);
    PutLe(fmt, 1, 2);
    PutLe(fmt, kRate, 4);
    PutLe(fmt, kRate * 2, 4);
    PutLe(fmt, 2, 2);
    PutLe(fmt, 16, 2);
    // "WAVE" stands inside the body because the RIFF size counts it, and the blank after "fmt"
    // belongs to that four-letter chunk name.
    std::string body = "WAVEfmt ";
    PutLe(body, static_cast<uint32_t>(fmt.size()), 4);
    body += fmt + "data";
    PutLe(body, static_cast<uint32_t>(samples.size()), 4);
    body += samples;
    std::string file = "RIFF";
    // The size covers what follows this field: 36 bytes of headings and format plus the samples,
    // so 22086 for a tone of 0.5 s.
    PutLe(file, static_cast<uint32_t>(body.size()), 4);
    return file + body;
}

// Waits up to `seconds` of real time for `condition`.
bool WaitFor(const std::function<bool()>& condition, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the deadline, so one that already holds succeeds whatever the
    // time allowed, and one that comes true during the last sleep still counts.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class MixerAudioBackendTest : public ::testing::Test {
protected:
    void SetUp() override { Open("dummy"); }

    // Replaces the backend with one on the named SDL driver. The old one goes first, so its device
    // is closed before the variable changes and the next is opened; SDL reads the variable when
    // its audio starts.
    void Open(const char* driver) {
        backend.reset();
        setenv("SDL_AUDIODRIVER", driver, 1);
        std::string error;
        backend = MixerAudioBackend::Open(error);
        ASSERT_NE(backend, nullptr) << error;
    }

    // Hands the tone over as bytes in memory without writing a file; the path goes along with
    // them, and for bad data it is what the log message quotes.
    int Load(const std::string& name, double seconds) {
        const std::string wav = ToneWav(seconds);
        return backend->LoadChunk(files.Path() / name, wav);
    }

    // Declared before the backend and so destroyed after it: the folder is still there while the
    // backend closes, which matters when the disk driver writes into it.
    TempDirectory files;
    std::unique_ptr<MixerAudioBackend> backend;
};

TEST_F(MixerAudioBackendTest, ChunksLoadWithTheirLengthAndBadFilesAreRefusedWithTheReason) {
    const int tone = Load("tone.wav", 0.5);
    ASSERT_GT(tone, 0);
    EXPECT_NEAR(backend->ChunkLength(tone), 0.5, 0.01);

    engine::LogCapture log;
    const std::filesystem::path junk = files.Path() / "junk.wav";
    EXPECT_EQ(backend->LoadChunk(junk, "RIFF....not a sound"), -1);
    EXPECT_EQ(backend->LoadChunk(files.Path() / "empty.wav", ""), -1);
    // The prefix holds the junk file's own path, so the refusal of the empty file is not counted
    // here.
    EXPECT_EQ(log.CountStartingWith("audio: cannot load " + junk.string() + ": "), 1);

    backend->FreeChunk(tone);
    EXPECT_EQ(backend->ChunkLength(tone), 0);
    backend->FreeChunk(tone);  // twice, or an id never handed out: nothing happens
    backend->FreeChunk(12345);
}

TEST_F(MixerAudioBackendTest, TheShippedOggMusicDecodesToTheLengthItsHeaderGives) {
    const std::filesystem::path music =
        std::filesystem::path(ARMORFRONT_SOURCE_ASSETS) / "Prefabs/Running/Audio/bgm_home.ogg";
    auto header = engine::ReadOggVorbisHeader(music);
    // The message reads the variant's error text, which is held just when the assertion fails;
    // gtest does not evaluate the streamed part otherwise, so std::get cannot throw on success.
    ASSERT_TRUE(std::holds_alternative<engine::OggVorbisFormat>(header)) << std::get<std::string>(header);
    const int chunk = backend->LoadChunk(music, testing_support::ReadFile(music));
    ASSERT_GT(chunk, 0);
    // The floor of a minute keeps the comparison below from passing on two lengths that agree but
    // are both far too short.
    EXPECT_GE(backend->ChunkLength(chunk), 60.0f);
    EXPECT_NEAR(backend->ChunkLength(chunk), std::get<engine::OggVorbisFormat>(header).Seconds(), 1e-3);
}

TEST_F(MixerAudioBackendTest, ASourceIsBusyWhileItsClipOrAOneShotSounds) {
    const int shortTone = Load("short.wav", 0.1);
    const int longTone = Load("long.wav", 0.4);
    const int source = backend->OpenChannel();
    EXPECT_FALSE(backend->IsBusy(source));

    backend->Play(source, shortTone, false, 1);
    EXPECT_TRUE(backend->IsBusy(source));
    EXPECT_TRUE(WaitFor([&] { return !backend->IsBusy(source); }, 2));

    // A one-shot laid over a finished clip keeps the source busy until it ends too.
    backend->Play(source, shortTone, false, 1);
    backend->PlayOneShot(source, longTone, 0.5f);
    // After 200 ms the 0.1 s clip is over and the 0.4 s one-shot is not, so the source can be busy
    // only through the one-shot.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(backend->IsBusy(source));
    EXPECT_TRUE(WaitFor([&] { return !backend->IsBusy(source); }, 2));

    // A looping clip sounds until stopped; Stop silences one-shots as well.
    backend->Play(source, shortTone, true, 1);
    backend->PlayOneShot(source, longTone, 1);
    // At 250 ms the looping clip is in its third pass and the 0.4 s one-shot still sounds, so Stop
    // has two sounds to silence.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_TRUE(backend->IsBusy(source));
    backend->Stop(source);
    EXPECT_FALSE(backend->IsBusy(source));

    // Unknown ids are ignored; a closed channel is never busy.
    backend->Play(source, 999, true, 1);
    backend->Play(999, shortTone, true, 1);
    EXPECT_FALSE(backend->IsBusy(source));
    // The clip loops, so without CloseChannel the source would stay busy for good.
    backend->Play(source, longTone, true, 1);
    backend->CloseChannel(source);
    EXPECT_FALSE(backend->IsBusy(source));
}

TEST_F(MixerAudioBackendTest, ManySourcesAndOneShotsBorrowMixerChannelsAndGiveThemBack) {
    const int tone = Load("tone.wav", 0.05);
    std::vector<int> sources;
    // Each of the 40 sources holds a loop and a one-shot at the same time, so the mixer needs at
    // least 80 channels.
    for (int i = 0; i < 40; ++i) {
        sources.push_back(backend->OpenChannel());
        backend->Play(sources.back(), tone, true, 1);
        backend->PlayOneShot(sources.back(), tone, 1);
    }
    for (int source : sources) {
        EXPECT_TRUE(backend->IsBusy(source));
    }
    const int grown = backend->MixerChannelCount();
    EXPECT_GE(grown, 80);

    // Ended one-shots hand their channels back, so steady play does not grow the mixer.
    for (int round = 0; round < 5; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(80));  // the last one-shots ended
        for (int source : sources) {
            backend->PlayOneShot(source, tone, 1);
        }
    }
    // Each round needs 40 channels for the loops and 40 for new one-shots, the same 80 as before.
    // Were ended one-shots to keep theirs, five rounds would ask for 200 more.
    EXPECT_EQ(backend->MixerChannelCount(), grown);
    backend->FreeChunk(tone);
    for (int source : sources) {
        EXPECT_FALSE(backend->IsBusy(source)) << "a freed chunk stops every channel playing it";
    }
}

TEST_F(MixerAudioBackendTest, TheStreamPoolCutsOffTheLowestPriorityOldestFirst) {
    const int tone = Load("tone.wav", 0.2);
    // The arguments after the chunk are the left volume, right volume, priority, loops and rate.
    // Loops counts the repeats after the first pass, with -1 for endless.
    EXPECT_EQ(backend->PlayOnStream(tone, 1, 1, 1, 0, 1), -1) << "no pool yet";
    EXPECT_FALSE(backend->OpenStreamPool(0));
    ASSERT_TRUE(backend->OpenStreamPool(16));
    EXPECT_FALSE(backend->OpenStreamPool(16)) << "already open";
    EXPECT_EQ(backend->PlayOnStream(999, 1, 1, 1, 0, 1), -1) << "unknown chunk";

    std::vector<int> streams;
    // Fills the pool with endless streams, so none frees itself during the test. Stream 5 has
    // priority 0 and the others 2, which makes it the one to go first though it is not the oldest.
    for (int i = 0; i < 16; ++i) {
        streams.push_back(backend->PlayOnStream(tone, 1, 1, i == 5 ? 0 : 2, -1, 1));
        ASSERT_GT(streams.back(), 0);
    }
    EXPECT_EQ(backend->PlayOnStream(tone, 1, 1, -1, 0, 1), -1) << "lower than every stream playing";

    const int first = backend->PlayOnStream(tone, 1, 1, 2, 0, 1);
    ASSERT_GT(first, 0);
    EXPECT_FALSE(backend->IsStreamPlaying(streams[5])) << "the lowest priority goes first";
    // Now every stream has priority 2. An equal priority is enough to take a place, and streams[0]
    // has been playing longest.
    const int second = backend->PlayOnStream(tone, 1, 1, 2, 0, 1);
    ASSERT_GT(second, 0);
    EXPECT_FALSE(backend->IsStreamPlaying(streams[0])) << "then the oldest among equals";
    EXPECT_TRUE(backend->IsStreamPlaying(streams[1]));
    EXPECT_TRUE(backend->IsStreamPlaying(first));

    // Once played out (loops 0), a stream is free again for anyone.
    EXPECT_TRUE(WaitFor([&] { return !backend->IsStreamPlaying(first); }, 2));
    // Priority -5 is too low to cut anything off, as the refusal of -1 above shows, so success
    // means a finished stream was reused.
    EXPECT_GT(backend->PlayOnStream(tone, 1, 1, -5, 0, 1), 0);

    backend->CloseStreamPool();
    EXPECT_FALSE(backend->IsStreamPlaying(streams[1]));
    EXPECT_EQ(backend->PlayOnStream(tone, 1, 1, 1, 0, 1), -1);
}

TEST_F(MixerAudioBackendTest, StreamRatesChangeHowLongAShortSoundLasts) {
    const int tone = Load("tone.wav", 0.3);
    ASSERT_TRUE(backend->OpenStreamPool(16));
    const int fast = backend->PlayOnStream(tone, 1, 1, 1, 0, 4);     // clamped to 2: about 0.15 s
    const int slow = backend->PlayOnStream(tone, 1, 1, 1, 0, 0.5f);  // about 0.6 s
    const int twice = backend->PlayOnStream(tone, 1, 1, 1, 1, 1);    // one repeat: about 0.6 s
    // The fast stream ends near 0.15 s and the other two near 0.6 s, which leaves about 0.45 s for
    // the two checks that follow.
    ASSERT_TRUE(WaitFor([&] { return !backend->IsStreamPlaying(fast); }, 2));
    EXPECT_TRUE(backend->IsStreamPlaying(slow));
    EXPECT_TRUE(backend->IsStreamPlaying(twice));
    EXPECT_TRUE(
        WaitFor([&] { return !backend->IsStreamPlaying(slow) && !backend->IsStreamPlaying(twice); }, 3));
}

TEST_F(MixerAudioBackendTest, WhatIsPlayedReachesTheOutputWithItsVolumesAndPanning) {
    const std::filesystem::path output = files.Path() / "out.raw";
    // Must be set before Open, because SDL's disk driver reads the file name when it opens the
    // device.
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    Open("disk");
    const int tone = Load("tone.wav", 0.2);
    ASSERT_TRUE(backend->OpenStreamPool(16));
    const int stream = backend->PlayOnStream(tone, 1, 0, 1, 0, 1);  // left speaker only
    ASSERT_GT(stream, 0);
    const int source = backend->OpenChannel();
    backend->Play(source, tone, false, 0);  // a silent source adds nothing
    // Until the whole tone is mixed, however slowly a loaded machine runs the audio thread.
    ASSERT_TRUE(WaitFor([&] { return !backend->IsStreamPlaying(stream); }, 10));
    backend.reset();  // closes the device, which flushes the file

    std::ifstream in(output, std::ios::binary);
    std::vector<int16_t> samples;
    int16_t sample = 0;
    while (in.read(reinterpret_cast<char*>(&sample), sizeof(sample))) {
        samples.push_back(sample);
    }
    int left = 0;
    int right = 0;
    // The output is read as 16-bit stereo, left and right in turn: even indexes are left, odd ones
    // right. The bound i + 1 leaves out a last sample without a partner.
    for (size_t i = 0; i + 1 < samples.size(); i += 2) {
        left = std::max(left, std::abs(static_cast<int>(samples[i])));
        right = std::max(right, std::abs(static_cast<int>(samples[i + 1])));
    }
    // Half of 32767 rounds to a peak of 16384, so the left side may lie between 15184 and 17584.
    EXPECT_NEAR(left, 16384, 1200) << "the tone at its own level on the left";
    EXPECT_EQ(right, 0);
}

TEST(PlaybackRateTest, ResamplingKeepsChannelsApartAndScalesTheLength) {
    const std::vector<int16_t> stereo = {0, 100, 10, 200, 20, 300, 30, 400};  // 4 frames
    // At rate 2 every second frame is kept: frames 0 and 2, which are (0, 100) and (20, 300).
    EXPECT_EQ(engine::ResampleForRate(stereo.data(), stereo.size(), 2, 2),
              (std::vector<int16_t>{0, 100, 20, 300}));
    // At rate 0.5 the 4 frames become 8, with the new ones halfway between neighbours of the same
    // channel: (0, 100) and (10, 200) give (5, 150). The last has no right neighbour and repeats
    // (30, 400).
    EXPECT_EQ(engine::ResampleForRate(stereo.data(), stereo.size(), 2, 0.5f),
              (std::vector<int16_t>{0, 100, 5, 150, 10, 200, 15, 250, 20, 300, 25, 350, 30, 400, 30, 400}));
    // No samples, no channels or a rate of zero each give an empty result.
    EXPECT_TRUE(engine::ResampleForRate(stereo.data(), 0, 2, 1).empty());
    EXPECT_TRUE(engine::ResampleForRate(stereo.data(), stereo.size(), 0, 1).empty());
    EXPECT_TRUE(engine::ResampleForRate(stereo.data(), stereo.size(), 2, 0).empty());
}

}  // namespace
