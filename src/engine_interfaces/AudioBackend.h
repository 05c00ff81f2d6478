#pragma once
// The device side of audio, chosen at start-up (engine::Audio::SetBackend): the headless
// backend plays nothing and records what would play; a mixer backend plays it.
//
// Shaped after a software mixer: one chunk per loaded sound file, one channel per audio
// source (its clip plus any one-shots overlaid on it) and a separate pool of streams for the
// short-sound player. Ids handed out are > 0; -1 is the failure sentinel. Ids the backend
// does not know are ignored, so a stale id never plays someone else's sound.
//
// All calls come from the main thread.

#include <filesystem>
#include <string_view>

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    /// Loads a whole sound file from its bytes.
    /// @param[in] file   where the bytes were read (for log lines and records; not opened)
    /// @param[in] bytes  the whole file, as the resources read it
    /// @return a chunk id > 0, or -1 when the bytes cannot be decoded (logged with the file and
    ///         the reason)
    virtual int LoadChunk(const std::filesystem::path& file, std::string_view bytes) = 0;
    /// Frees a chunk; channels and streams playing it stop.
    virtual void FreeChunk(int chunk) = 0;
    /// [s] playing time of the chunk at normal rate; 0 when unknown or not decodable here.
    virtual float ChunkLength(int chunk) const = 0;

    /// A new, silent channel for one audio source.
    virtual int OpenChannel() = 0;
    /// Stops the channel and forgets it.
    virtual void CloseChannel(int channel) = 0;
    /// Plays `chunk` on `channel` from its start, cutting off everything the channel played
    /// (one-shots included).
    /// @param[in] loop    repeat until stopped
    /// @param[in] volume  [0, 1], clamped
    virtual void Play(int channel, int chunk, bool loop, float volume) = 0;
    /// Plays `chunk` once on top of whatever the channel plays. `volume` [0, 1], clamped.
    virtual void PlayOneShot(int channel, int chunk, float volume) = 0;
    /// [0, 1] volume of the channel's looping/main sound from now on.
    virtual void SetVolume(int channel, float volume) = 0;
    /// Silences the channel: its chunk and every one-shot.
    virtual void Stop(int channel) = 0;
    /// True while the channel's chunk or one of its one-shots is still sounding.
    virtual bool IsBusy(int channel) const = 0;

    /// Reserves `streams` (>= 1) streams for short sounds. False when already open or
    /// `streams` < 1.
    virtual bool OpenStreamPool(int streams) = 0;
    /// Stops every stream and releases the pool.
    virtual void CloseStreamPool() = 0;
    /// Plays `chunk` on a free stream of the pool. When every stream is busy, the stream of
    /// lowest priority (the oldest among equals) is cut off, unless `priority` is lower still.
    /// @param[in] leftVolume, rightVolume  [0, 1], clamped
    /// @param[in] priority  higher wins a stream
    /// @param[in] loops     0 plays once, n repeats n more times, -1 repeats until the pool closes
    /// @param[in] rate      playback speed, clamped to [0.5, 2]
    /// @return a stream id > 0, or -1 with no pool, an unknown chunk or no stream to take
    virtual int PlayOnStream(int chunk, float leftVolume, float rightVolume, int priority, int loops,
                             float rate) = 0;
};

}  // namespace engine
