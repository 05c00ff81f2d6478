#pragma once
// `armorfront simulate`: one battle played headless from the home screen to its result (or a
// time limit), as fast as the CPU allows, reported as one JSON object. Same arguments, same
// report, byte for byte.

#include "app/GameApp.h"

#include <functional>
#include <map>
#include <string>

struct SimulationOptions {
    GameOptions game;
    int stageIndex = 0;       ///< position in the normal stage list
    bool endless = false;
    std::string player = "idle";  ///< "auto", "idle" or the path of a JSON input script
    double maxSeconds = 1800;     ///< [s] of battle clock
};

struct SimulationReport {
    int stage = 0;
    std::string mode;
    uint64_t seed = 0;
    std::string result;  ///< "victory", "defeat" or "timeout"
    float battleTime = 0;
    int destroyedTanks = 0;
    int destroyedDefenders = 0;
    int wave = 0;
    std::map<int, int> trained;  ///< record ID -> units of it that joined the player's side
    int funds = 0;
    uint64_t stateHash = 0;

    std::string ToJson() const;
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
    /// Plays the battle; false (with a message on standard error) when it could not start.
    bool Run(SimulationReport& report);

private:
    bool _reachHome(GameApp& game);
    bool _startBattle(GameApp& game);
    void _playUntilResult(GameApp& game, SimulatedPlayer* player);
    void _noteTrainedUnits();
    void _fillReport(SimulationReport& report) const;

    SimulationOptions _options;
    std::map<int, int> _trained;
    std::map<unsigned long long, bool> _seenUnits;
};

/// Entry point of the command; returns the exit code.
int RunSimulate(SimulationOptions options);
