#pragma once
// Writes a battle as it goes, for the designers' balance lab (`simulate --timeline FILE`), as
// JSON lines: first a "battle" record saying which battle it is, then a "sample" of the state
// after the first fixed step at or past every whole second of battle clock, and between them
// the events (units trained and destroyed, waves ordered, supports called, forts taken and
// lost) as they happen; when the battle is over, a last sample, one "tally" per unit type and
// side (units fielded, their cost, damage dealt, kills) and the "end". README.md gives every
// field.
//
// The timeline only looks (BattleObserver.h): a battle plays the same, to its state hash, with
// or without one.

#include "app/BattleReporter.h"
#include "battle/BattleObserver.h"
#include "engine_interfaces/Application.h"

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <unordered_map>

namespace engine {
class World;
}

/// What the battle record of a timeline says beside the battle itself.
struct TimelineHeader {
    std::string label;   ///< free text of the caller's (a sweep's table set); may be empty
    std::string player;  ///< "auto", "idle" or the input script's path
    uint64_t seed = 0;
    bool endless = false;
};

class BattleTimeline final : public engine::FrameSystem, public BattleObserver {
public:
    /// After every other system of a fixed step, as the state hash is taken.
    static constexpr int kOrder = (1 << 20) + 1;

    /// Watches the battles of `world`, whose main scene is built, from now on, and writes them
    /// to `out` (not owned; it must outlive this).
    BattleTimeline(engine::World& world, std::ostream& out, TimelineHeader header);
    ~BattleTimeline() override;
    BattleTimeline(const BattleTimeline&) = delete;
    BattleTimeline& operator=(const BattleTimeline&) = delete;

    /// The battle is over (or cut short): writes the last sample, the tallies and the end with
    /// the report's result.
    void Finish(const SimulationReport& report);

    void FixedUpdate(float fixedDeltaTime) override;

    void UnitJoined(const TroopEntity& unit) override;
    void UnitDamaged(const TroopEntity& unit, const TroopEntity* attacker, int hitPoints) override;
    void UnitDestroyed(const TroopEntity& unit, const TroopEntity* killer) override;
    void SupportCalled(const SupportInfo& support) override;
    void WaveOrdered(int space, int units) override;
    void FortTaken(const FortEntity& fort) override;
    void FortLost(const FortEntity& fort) override;

private:
    /// What the units of one type and side did in the battle.
    struct Tally {
        std::string name;
        int units = 0;       ///< that joined the battle
        long long cost = 0;  ///< their records' Cost when they joined
        long long damage = 0;
        int kills = 0;
        long long killedCost = 0;  ///< the Cost of the records of the units they destroyed
        int lost = 0;              ///< of them destroyed
    };
    /// (of the enemy, TID): the player's types first.
    using TallyKey = std::tuple<bool, int>;
    /// What hit a unit last: a unit, or a bombardment's shell. Kept apart from the unit that
    /// hit, which may have gone from the field (the oldest dead do) by the time its target dies.
    struct Hit {
        bool bombardment = false;
        bool my = false;  ///< the hitting unit's side, its record ID, battle number and TID
        int unit = 0;
        int number = 0;
        int type = 0;
    };

    void _sample();
    void _fortEvent(const char* kind, const FortEntity& fort);
    /// Writes `record` as one line, after the battle record when it is the first.
    void _write(const std::string& record);
    std::string _battleRecord() const;
    Tally& _tally(const TroopEntity& unit);
    Tally& _tally(bool my, int type);
    static Hit _hitBy(const TroopEntity* attacker);

    engine::World& _world;
    std::ostream& _out;
    TimelineHeader _header;
    std::map<TallyKey, Tally> _tallies;
    std::unordered_map<int, Hit> _lastHits;  ///< by the battle number of the living unit hit
    bool _begun = false;
    long long _lastStep = -1;
    float _nextSample = 0;    ///< [s] battle clock of the next sample
    float _lastSampled = -1;  ///< [s] battle clock of the last sample written
    int _waves = 0;
};
