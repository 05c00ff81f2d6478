#pragma once
// The steps of a battle played headless that `simulate`, `replay` and `soak` share: start-up
// to the home screen, the stage chosen and the battle asked for as the stage selection's
// buttons do, the wait for it to start, the story a player closes, and no particles. What goes
// wrong is said on standard error after "armorfront <command>: ".

#include "app/GameApp.h"

#include <filesystem>
#include <optional>
#include <string>

/// A data directory of its own for a headless run, which must not touch the player's stored
/// progress: made in the system's temporary folder when the options name none, and removed
/// with everything in it when this goes.
class ScratchDataDirectory {
public:
    ScratchDataDirectory(GameOptions& options, const std::string& command);
    ~ScratchDataDirectory();
    ScratchDataDirectory(const ScratchDataDirectory&) = delete;
    ScratchDataDirectory& operator=(const ScratchDataDirectory&) = delete;

private:
    std::filesystem::path _directory;  ///< empty: the options named one
};

class HeadlessBattle {
public:
    /// [s] real time a headless battle may take, whatever its battle clock says: a guard
    /// against a rule that stops the clock, not a pace.
    static constexpr double kMaxRealSeconds = 900;

    HeadlessBattle(GameApp& game, std::string command);
    ~HeadlessBattle();
    HeadlessBattle(const HeadlessBattle&) = delete;
    HeadlessBattle& operator=(const HeadlessBattle&) = delete;

    /// Builds the main scene and runs frames until the home screen shows; false (said) when it
    /// does not.
    bool ReachHome();
    /// Asks for the endless battle, or for the normal stage at `stageIndex` of the normal stage
    /// list (empty: the stage the stored progress points to); the battle then loads in the
    /// frames that follow. False, with nothing asked for or said, when `stageIndex` is outside
    /// a list that has stages: the caller says why in its own terms. (With no stage at all the
    /// game itself refuses the battle, and says why.)
    static bool Request(const std::optional<int>& stageIndex, bool endless);
    static int NormalStageCount();
    /// The game refused the battle asked for (said, with the game's reason).
    bool Refused() const;
    /// Runs frames until the battle asked for runs, has already ended (a stage with no enemy to
    /// beat is over in its first step: that is a result) or is refused; false (said) unless it
    /// runs or has ended.
    bool AwaitStart();
    /// A player reads a story and closes it: taps the story's close button when it shows (a
    /// story without one closes by itself).
    static void CloseOpenStory();

private:
    GameApp& _game;
    std::string _command;
};
