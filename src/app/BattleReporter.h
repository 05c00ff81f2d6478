#pragma once
// The report of one battle played headless or recorded (`simulate`, `replay`, a recording made
// in the window), as one JSON object, and what it needs to be gathered while the battle runs.
// Same battle, same report, byte for byte.

#include <cstdint>
#include <map>
#include <set>
#include <string>

class StageInfo;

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
    uint64_t stateHash = 0;  ///< of the whole battle state at the end (BattleController::Walk)

    std::string ToJson() const;
};

/// A 64-bit hash as it is shown and stored: 16 lowercase hexadecimal digits.
std::string HashText(uint64_t hash);

class BattleReporter {
public:
    /// Notes the player's units that have joined the battle since the last call. Call it before
    /// every frame of the battle and once after the last: a unit counts once, by its record.
    void NoteTrainedUnits();
    /// The report of the battle as it stands: "timeout" while it has not ended.
    SimulationReport Report(bool endless, uint64_t seed) const;

    /// The battle has reached its result (victory or defeat shown).
    static bool BattleEnded();
    /// The place of `stage` in the normal stage list; -1 when it is not there.
    static int StageIndex(const StageInfo* stage);

private:
    std::map<int, int> _trained;
    std::set<unsigned long long> _seenUnits;  ///< (generation, index) of each unit noted
};
