#pragma once
// `armorfront soak`: many battles in one process, each through the game's own flow (stage
// selection, battle with the built-in player, result, continue, back to stage selection),
// with the memory the process holds printed after each one. Memory that keeps growing once
// the first battles have filled the caches is a leak, and fails the run.

#include "app/GameApp.h"

#include <string>
#include <vector>

namespace CLI {
class App;
}

struct SoakOptions {
    GameOptions game;
    int battles = 20;
    /// Normal stages by their place in the stage list, or "endless", played in turn; empty:
    /// every normal stage.
    std::vector<std::string> stages;
    double maxSeconds = 1800;  ///< [s] of battle clock; a battle still running then is ended as lost
    /// [s] of battle clock between the samples taken during a battle; 0: after it only.
    double sampleSeconds = 0;
    /// The player's base keeps its invulnerability, so that a battle lasts to maxSeconds (a long
    /// endless battle); the fight around it is the usual one.
    bool holdBase = false;
    int warmUp = 5;              ///< battles that may fill caches before growth counts
    double allowedGrowth = 0.01; ///< fraction of the memory after the warm-up
    /// Blocks from operator new that are alive; negative where they are not counted. Null:
    /// none is counted.
    long long (*liveAllocations)() = nullptr;
};

/// Adds the `soak` command and its options to `app`; returns it.
CLI::App* AddSoakCommand(CLI::App& app, SoakOptions& options);

/// Entry point of the command; returns the exit code: 0 when memory stayed flat, 1 when a
/// battle could not be played, 2 when memory grew after the warm-up.
int RunSoak(SoakOptions options);
