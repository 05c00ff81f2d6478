#pragma once
// Audio: clips, audio sources, the short-sound player and the backend behind them.
//
// The backend is chosen at start-up with Audio::SetBackend; until then a headless backend is
// used, which plays nothing and records what would play.

#include "engine_interfaces/AudioBackend.h"
#include "engine_interfaces/AudioClip.h"
#include "engine_interfaces/AudioSource.h"
#include "engine_interfaces/ShortSoundPlayer.h"

#include <memory>

namespace engine {

class Audio {
public:
    /// The backend in use (never null).
    static AudioBackend& Backend();
    /// Installs `backend` (start-up, tests; null installs a new headless backend). Cached
    /// clips are dropped; sources open new channels on it when they next play, and ids made
    /// by the previous backend are no longer used.
    static void SetBackend(std::unique_ptr<AudioBackend> backend);
    /// Counts SetBackend calls, so holders of backend ids can tell whether theirs are current.
    static unsigned Generation();
};

/// Registers "AudioSource" for templates.
void RegisterAudioComponents();

}  // namespace engine
