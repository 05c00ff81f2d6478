#pragma once
// `armorfront replay FILE`: plays a recorded battle (ReplayFile.h) again headless, frame by
// frame as it was played, with its inputs fed in where they came, and prints its report. On the
// build and tables it was recorded with, the report and every state hash agree with the
// recording; on another build or table set the replay names the first fixed step whose state
// hash differs from the recorded one.
//
// The battle starts where the recording says: the run reaches its home screen on the recorded
// screen size and seed, takes the recorded draws from the random generator and the recorded
// clocks, then asks for the recorded battle, as its loading began in the recording.

#include "app/BattleReporter.h"
#include "app/GameApp.h"
#include "app/ReplayFile.h"

#include <filesystem>

class HeadlessBattle;
namespace engine {
class World;
}

/// How a replay went, against its recording.
struct ReplayVerdict {
    SimulationReport report;
    bool tablesDiffer = false;   ///< the tables loaded are not those of the recording
    long long partedAt = 0;      ///< the first fixed step whose state hash differs; 0: none did
    uint64_t hash = 0;           ///< the replay's state hash at `partedAt`; 0 when it never got there
    uint64_t recordedHash = 0;   ///< the recording's at `partedAt`
    bool reportDiffers = false;  ///< every hash agrees, yet the reports differ

    bool Agrees() const { return partedAt == 0 && !reportDiffers; }
};

class BattleReplay {
public:
    /// `options` give the tables and the log; the seed and a scratch data directory come from
    /// the replay.
    BattleReplay(ReplayFile replay, GameOptions options);
    /// Plays it; false (said on standard error) when it cannot be played at all: the recorded
    /// stage is not among these tables' stages, the game refused the battle, or it ran out of
    /// real time.
    bool Run(ReplayVerdict& verdict);

private:
    bool _startBattle(GameApp& game, const HeadlessBattle& battle);
    bool _playFrames(GameApp& game, const HeadlessBattle& battle);
    /// Feeds the inputs of frame `frame`, from input `next` on (which it moves past them): those
    /// that came between frames now, as their source sent them, and the touches that came inside
    /// the frame for its input system's turn.
    void _feedInputs(engine::World& world, long long frame, size_t& next) const;
    /// A state hash of the replay, against the recorded one of its step.
    void _compare(long long step, uint64_t hash);
    void _parted(long long step, uint64_t hash, uint64_t recordedHash);

    ReplayFile _replay;
    GameOptions _options;
    ReplayVerdict _verdict;
    size_t _nextHash = 0;  ///< the recorded hash to compare next
};

/// Entry point of the command: 0 when the replay agrees with its recording, 1 when it parts
/// from it, 2 when it cannot be played (a file that is not a whole replay of this format
/// included), each with one line on standard error saying why.
int RunReplay(const std::filesystem::path& file, GameOptions options);
