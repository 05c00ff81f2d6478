#pragma once
// The audio backend of headless runs: plays nothing, keeps channels and streams busy for as long
// as their sounds would last, on the real (unscaled) clock of the current world, which is
// virtual in headless runs, and, when asked (tests), records every sound started or stopped.
// Without a reader the record would grow by thousands of events a battle, so it is off by
// default.
//
// Lengths come from the files' headers (WAV, Ogg Vorbis); nothing is decoded.

#include "engine_interfaces/AudioBackend.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace engine {

struct AudioEvent {
    enum class Kind {
        Play,     ///< a source's own clip started (channel)
        OneShot,  ///< a one-shot on a source (channel)
        Stop,     ///< a source was silenced (channel)
        Stream,   ///< a short sound on the stream pool (stream)
    };
    Kind kind = Kind::Play;
    std::filesystem::path file;  ///< the sound's file; empty for Stop
    int channel = -1;            ///< the source's channel; -1 for streams
    int stream = -1;             ///< stream id; -1 for channel events
    double time = 0;             ///< [s] real time when it happened
    bool loop = false;           ///< Play: looping; Stream: loops != 0
    float volume = 1;            ///< channel volume, or the stream's left volume
    float rightVolume = 1;       ///< Stream only
    int priority = 0;            ///< Stream only
    int loops = 0;               ///< Stream only
    float rate = 1;              ///< Stream only
};

class HeadlessAudioBackend : public AudioBackend {
public:
    /// With `recordEvents`, Events() lists every sound from now on.
    explicit HeadlessAudioBackend(bool recordEvents = false) : _recording(recordEvents) {}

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

    /// Every sound started or stopped, in order, while events are recorded; empty otherwise.
    const std::vector<AudioEvent>& Events() const { return _events; }
    void ClearEvents() { _events.clear(); }
    /// Streams still sounding now; -1 while no pool is open.
    int BusyStreams() const;
    int LoadedChunks() const { return static_cast<int>(_chunks.size()); }

private:
    struct Chunk {
        std::filesystem::path file;
        float length = 0;  ///< [s]
    };
    struct Sounding {
        int chunk = 0;
        double end = 0;  ///< [s] real time it ends; infinity while looping
    };
    struct Channel {
        Sounding clip;
        std::vector<Sounding> oneShots;
        float volume = 1;
    };
    struct Stream {
        int id = 0;
        int priority = 0;
        Sounding sound;
    };

    const Chunk* _findChunk(int chunk) const;
    AudioEvent _channelEvent(AudioEvent::Kind kind, int channel, const Chunk* chunk) const;
    void _dropEndedStreams();
    /// Index in _streams of the stream to cut off for a new one of `priority`, or -1.
    int _streamToTake(int priority) const;

    std::map<int, Chunk> _chunks;
    std::map<int, Channel> _channels;
    std::vector<Stream> _streams;  ///< sounding streams, oldest first
    int _poolSize = 0;             ///< 0: no pool
    int _nextChunk = 1;
    int _nextChannel = 1;
    int _nextStream = 1;
    bool _recording;
    std::vector<AudioEvent> _events;
};

}  // namespace engine
