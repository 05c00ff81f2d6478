#pragma once
// `armorfront simulate`: one battle played headless from the home screen to its result (or a
// time limit), as fast as the CPU allows, reported as one JSON object. Same arguments, same
// report, byte for byte. With a recording file it also writes the battle's replay.

#include "app/BattleReporter.h"
#include "app/GameApp.h"

class HeadlessBattle;

#include <filesystem>
#include <optional>
#include <string>

struct SimulationOptions {
    GameOptions game;
    /// Position in the normal stage list; empty: the stage the stored progress points to.
    std::optional<int> stageIndex;
    bool endless = false;
    std::string player = "idle";  ///< "auto", "idle" or the path of a JSON input script
    double maxSeconds = 1800;     ///< [s] of battle clock
    std::filesystem::path record;  ///< where to write the battle's replay; empty: nowhere
    /// Where to write the battle's timeline (BattleTimeline.h): a file, "-" for standard
    /// output (the report's line then follows the timeline's); empty: nowhere.
    std::string timeline;
    std::string label;  ///< written into the timeline's battle record
};

/// Something that plays the battle for the player, once per frame, through the same buttons and
/// taps a person has.
class SimulatedPlayer {
public:
    virtual ~SimulatedPlayer() = default;
    virtual void Frame() = 0;
};

class BattleSimulation {
public:
    explicit BattleSimulation(SimulationOptions options);
    /// Plays the battle (and writes its replay when asked to); false (with a message on
    /// standard error) when it could not start, such as when the game refused it.
    bool Run(SimulationReport& report);
    /// The replay or the timeline asked for could not be written (said on standard error); the
    /// battle was played and reported all the same.
    bool OutputLost() const { return _outputLost; }

private:
    bool _startBattle(HeadlessBattle& battle);
    void _playUntilResult(GameApp& game, SimulatedPlayer* player);

    SimulationOptions _options;
    BattleReporter _reporter;
    bool _outputLost = false;
};

/// Entry point of the command; returns the exit code.
int RunSimulate(SimulationOptions options);
