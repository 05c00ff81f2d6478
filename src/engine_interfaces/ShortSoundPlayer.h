#pragma once
// The low-latency player for short, frequent sounds (shots, hits, clicks): files are loaded
// once into the player and played on a fixed pool of streams, without audio sources.
//
// Life: CreatePool, then Load each file (an id per file), Play as often as needed, Unload,
// Release. Release (also run by the destructor) unloads whatever is still loaded.

#include <string_view>
#include <vector>

namespace engine {

class ShortSoundPlayer {
public:
    ShortSoundPlayer() = default;
    ~ShortSoundPlayer();
    ShortSoundPlayer(const ShortSoundPlayer&) = delete;
    ShortSoundPlayer& operator=(const ShortSoundPlayer&) = delete;

    /// Reserves `streams` (>= 1) streams. False (logged) when a pool exists already or the
    /// backend refuses.
    bool CreatePool(int streams);
    bool HasPool() const;

    /// Loads a packaged file.
    /// @param[in] path  resource path with its extension ("Audios/ui_button.wav", kind File)
    /// @return a file id > 0, or -1 without a pool or when the file is missing, refused or
    ///         undecodable (logged)
    int Load(std::string_view path);
    /// Forgets a loaded file. False for an id this player does not hold.
    bool Unload(int fileId);
    /// Number of files loaded now.
    int LoadedCount() const { return static_cast<int>(_files.size()); }

    /// Plays a loaded file on the pool.
    /// @param[in] leftVolume, rightVolume  [0, 1]
    /// @param[in] priority  higher wins a stream when every stream is busy
    /// @param[in] loop      0 once, n: n repeats more, -1: until released
    /// @param[in] rate      playback speed [0.5, 2], 1 normal
    /// @return a stream id > 0, or -1 for an unknown file id, without a pool, or when no
    ///         stream can be taken
    int Play(int fileId, float leftVolume, float rightVolume, int priority, int loop, float rate);

    /// Unloads every file and releases the pool. Safe to call twice.
    void Release();

private:
    /// False when the backend changed since the pool was made (its ids mean nothing there).
    bool _backendIsCurrent() const;

    std::vector<int> _files;  ///< file ids = backend chunk ids
    bool _pool = false;
    unsigned _backendGeneration = 0;
};

}  // namespace engine
