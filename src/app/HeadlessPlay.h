#pragma once
// What the headless commands (simulate, soak) share to play the game's own flow without a
// window: where the flow stands, the story a player closes, the particles nobody sees, and a
// scratch data directory that keeps the player's stored progress out of the run.

#include <filesystem>

/// [s] real time allowed for one step of the flow (reaching home, one battle), whatever the
/// battle clock says: a guard against a rule that stops the clock, not a pace.
inline constexpr double kMaxRealSeconds = 900;

/// The home screen shows its entry button: start-up is over.
bool HomeShown();
/// A battle runs (its fixed-step drive is on).
bool BattleRunning();
/// A battle has ended and its result panel is (or is about to be) shown.
bool BattleEnded();
/// A player reads a story and closes it: taps the story's close button when it shows (a story
/// without one closes by itself).
void CloseOpenStory();

/// Nothing draws a headless battle: while one of these lives, effects keep their timing but
/// make no particles.
class ParticlesOff {
public:
    ParticlesOff();
    ~ParticlesOff();
    ParticlesOff(const ParticlesOff&) = delete;
    ParticlesOff& operator=(const ParticlesOff&) = delete;
};

/// A fresh data directory under the system's temporary folder when `chosen` is empty, removed
/// with everything in it when this goes; `chosen` itself otherwise, left as it is.
class ScratchDataDirectory {
public:
    ScratchDataDirectory(const std::filesystem::path& chosen, const char* command);
    ~ScratchDataDirectory();
    ScratchDataDirectory(const ScratchDataDirectory&) = delete;
    ScratchDataDirectory& operator=(const ScratchDataDirectory&) = delete;

    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
    bool _scratch = false;
};
