#pragma once
// The audio backend of the window front end: SDL2_mixer plays every sound on the audio device.
//
// Mixer channels are handed out from one pool that grows as needed: each audio source gets a
// mixer channel for its own clip and borrows one for every one-shot laid over it (given back
// once the one-shot has ended); the short-sound player's streams are a fixed block of mixer
// channels taken when its pool opens. Music is an ordinary source (a looping clip), so it needs
// nothing of its own.
//
// SDL_mixer has no playback rate: a stream played at another rate plays a copy of the chunk
// resampled to that rate (kept with the chunk for the next time, by steps of 1/100).
//
// The device is opened at 44.1 kHz, 16-bit stereo; SDL converts to what the hardware takes.
// With SDL_AUDIODRIVER=dummy (no sound card, CI) the same code runs and sounds last as long as
// they would on a device.

#include "engine_interfaces/AudioBackend.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace engine {

class MixerAudioBackend final : public AudioBackend {
public:
    /// Opens the audio device (SDL's audio subsystem and the mixer).
    ///  [out] error  why no device could be opened (SDL's reason)
    /// Returns null on failure, with `error` set. One backend at a time owns the device.
    static std::unique_ptr<MixerAudioBackend> Open(std::string& error);
    /// Stops every sound, frees every chunk and closes the device.
    ~MixerAudioBackend() override;
    MixerAudioBackend(const MixerAudioBackend&) = delete;
    MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

    int LoadChunk(const std::filesystem::path& file, std::string_view bytes) override;
    void FreeChunk(int chunk) override;
    float ChunkLength(int chunk) const override;

    int OpenChannel() override;
    void CloseChannel(int channel) override;
    void Play(int channel, int chunk, bool loop, float volume) override;
    void PlayOneShot(int channel, int chunk, float volume) override;
    void SetVolume(int channel, float volume) override;
    void Stop(int channel) override;
    bool IsBusy(int channel) const override;

    bool OpenStreamPool(int streams) override;
    void CloseStreamPool() override;
    int PlayOnStream(int chunk, float leftVolume, float rightVolume, int priority, int loops,
                     float rate) override;

    /// True while stream `stream` (an id PlayOnStream returned) still sounds; false once it
    /// ended, was cut off by another stream or the pool closed.
    bool IsStreamPlaying(int stream) const;
    /// Mixer channels in use or free to lend (sources, one-shots, streams).
    int MixerChannelCount() const { return _mixerChannels; }

private:
    struct Chunk {
        Mix_Chunk* chunk = nullptr;
        float length = 0;  ///< [s] at normal rate
        /// Copies for other playback rates, by rate × 100; the samples are owned here.
        struct Resampled {
            std::vector<int16_t> samples;
            Mix_Chunk* chunk = nullptr;
        };
        std::map<int, Resampled> rates;
    };
    struct Source {
        int clipChannel = -1;       ///< mixer channel of the source's own clip
        std::vector<int> oneShots;  ///< mixer channels lent to one-shots
    };
    struct Stream {
        int mixerChannel = -1;
        int id = 0;  ///< 0: never used
        int priority = 0;
        uint64_t started = 0;  ///< order of starting, to find the oldest
    };

    MixerAudioBackend(int frequency, int channels);
    Chunk* _findChunk(int chunk);
    const Chunk* _findChunk(int chunk) const;
    /// The chunk to play at `rate` (clamped): the chunk itself at 1, else a resampled copy.
    Mix_Chunk* _chunkAtRate(Chunk& chunk, float rate);
    int _borrowMixerChannel();
    void _returnMixerChannel(int mixerChannel);
    /// Gives back the mixer channels of the source's one-shots that have ended.
    void _dropEndedOneShots(Source& source);
    void _haltOneShots(Source& source);
    /// The pool slot a new stream of `priority` plays on, or -1 (see AudioBackend.h).
    int _streamSlotFor(int priority) const;
    static void _freeChunk(Chunk& chunk);

    int _frequency;
    int _outputChannels;
    std::map<int, Chunk> _chunks;
    std::map<int, Source> _sources;
    std::vector<Stream> _streams;  ///< the pool; empty while none is open
    std::vector<int> _freeMixerChannels;
    int _mixerChannels = 0;
    int _nextChunk = 1;
    int _nextSource = 1;
    int _nextStream = 1;
    uint64_t _streamStarts = 0;
};

}  // namespace engine
