#pragma once
// `armorfront simulate`: one battle played headless from the home screen to its result (or a
// time limit), as fast as the CPU allows, reported as one JSON object. Same arguments, same
// report, byte for byte.

#include "app/GameApp.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

struct SimulationOptions {
    GameOptions game;
    /// Position in the normal stage list; empty: the stage the stored progress points to.
    std::optional<int> stageIndex;
    bool endless = false;
    std::string player = "idle";  ///< "auto", "idle" or the path of a JSON input script
    double maxSeconds = 1800;     ///< [s] of battle clock
};

struct SimulationReport {
    int stage = 0;        ///< the stage record's ID
    int stageIndex = -1;  ///< its position in the normal stage list; -1 when it is not there
    std::string mode;
    uint64_t seed = 0;
    std::string result;  ///< "victory", "defeat" or "timeout"
    float battleTime = 0;
    int destroyedTanks = 0;
    int destroyedDefenders = 0;
    int wave = 0;                ///< endless waves sent; 0 in a normal battle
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
    /// Plays the battle; false (with a message on standard error) when it could not start,
    /// such as when the game refused it.
    bool Run(SimulationReport& report);

private:
    bool _reachHome(GameApp& game);
    bool _startBattle(GameApp& game);
    /// Stores `index` as the stage to play; false (said on standard error) when it is outside
    /// the loaded stage list.
    bool _chooseStage(int index);
    void _playUntilResult(GameApp& game, SimulatedPlayer* player);
    void _noteTrainedUnits();
    void _fillReport(SimulationReport& report) const;

    SimulationOptions _options;
    std::map<int, int> _trained;
    std::map<unsigned long long, bool> _seenUnits;
};

/// Entry point of the command; returns the exit code.
int RunSimulate(SimulationOptions options);
