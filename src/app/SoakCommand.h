#pragma once
// `armorfront soak`: many battles in one process, each through the game's own flow (stage
// selection, battle with the built-in player, result, continue, back to stage selection),
// with the memory the process holds printed after each one. Memory that keeps growing once
// the first battles have filled the caches is a leak, and fails the run.

#include "app/GameApp.h"
#include "app/MemorySample.h"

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
    /// The player's base and units keep their invulnerability, so that a battle lasts to
    /// maxSeconds (a long endless battle); the enemy's side fights and dies as usual.
    bool holdPlayer = false;
    /// Battles that may fill caches before growth counts; two passes through `stages` at least.
    int warmUp = 5;
    double allowedGrowth = 0.01;  ///< fraction of the memory at the end of the warm-up
    /// Counts the live heap of operator new; null: it is not counted (nor judged).
    HeapCounter heapCounter = nullptr;
};

/// What grew from `before` to `after` by more than `allowedGrowth` (a fraction) of it, among
/// "objects" and, when both samples count the live heap, "allocations" and "heap"; empty when
/// nothing did. Malloc's count and the resident memory are shown, not judged: malloc keeps
/// free blocks at hand and does not always give freed pages back.
std::vector<std::string> GrownMeasures(const MemorySample& before, const MemorySample& after,
                                       double allowedGrowth);

/// Adds the `soak` command and its options to `app`; returns it.
CLI::App* AddSoakCommand(CLI::App& app, SoakOptions& options);

/// Entry point of the command; returns the exit code: 0 when memory stayed flat, 1 when a
/// battle could not be played, 2 when memory grew after the warm-up.
int RunSoak(SoakOptions options);
