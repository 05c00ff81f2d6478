/*
 * Turns a battle's callbacks and fixed steps into JSON lines. The constructor registers the object
 * both as a system of the world and as the battle's observer: FixedUpdate writes the periodic
 * samples, while the observer methods write events and add to _tallies, which Finish writes out at
 * the end. _lastHits carries the latest blow on a unit from UnitDamaged to UnitDestroyed, for
 * deaths reported without a killer. Every line goes through _write, which puts the battle record
 * first. Finish must be called before destruction, since the destructor only unregisters.
 */
#include "app/BattleTimeline.h"

#include "battle/BarracksManager.h"
#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "battle/FortEntity.h"
#include "engine_interfaces/Log.h"
#include "platform/core/World.h"
#include "tables/FortInfo.h"
#include "tables/NetLoader.h"
#include "tables/StageInfo.h"
#include "tables/SupportInfo.h"
#include "tables/TroopInfo.h"
#include "units/TroopEntity.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace {

using Record = nlohmann::ordered_json;

// The order matters: LivingUnits uses a unit's GetBID as the position in this list.
constexpr std::array<const char*, 4> kKindNames = {"infantry", "armoured", "tank", "defence"};

const char* SideName(bool my) {
    return my ? "player" : "enemy";
}

// The float's own shortest digits, as the report writes its battle time.
double Seconds(float seconds) {
    return std::stod(engine::FormatFloat(seconds));
}

float BattleClock() {
    return BattleController::One->GetBattlePass();
}

Record Event(const char* kind) {
    Record record;
    record["kind"] = kind;
    record["t"] = Seconds(BattleClock());
    return record;
}

bool IsBase(const TroopEntity& unit) {
    return unit.GetID() == TroopEntity::SpecialTroop_Base;
}

// Each inner pair begins with a string, so the JSON library reads the list as an object and not as
// an array.
Record UnitRecord(bool my, int unit, int number) {
    return {{"side", SideName(my)}, {"unit", unit}, {"number", number}};
}

// Living units of one side by kind (the base is not counted: its hit points are sampled).
Record LivingUnits(bool my) {
    std::array<int, kKindNames.size()> counts{};
    for (const TroopEntity* unit : BattleController::One->GetAllToops()) {
        const int kind = unit->GetBID();
        // A unit whose kind falls outside 0 to 3 is left out of the counts, which also keeps the
        // subscript in range.
        if (unit->IsMy() == my && !IsBase(*unit) && kind >= 0 && kind < static_cast<int>(counts.size())) {
            ++counts[kind];
        }
    }
    Record living;
    // All four kinds are written even at zero, so the samples have the same fields throughout.
    for (size_t kind = 0; kind < counts.size(); ++kind) {
        living[kKindNames[kind]] = counts[kind];
    }
    return living;
}

}  // namespace

BattleTimeline::BattleTimeline(engine::World& world, std::ostream& out, TimelineHeader header)
    : _world(world), _out(out), _header(std::move(header)) {
    _world.AddSystem(this, kOrder);
    BattleController::One->SetObserver(this);
}

BattleTimeline::~BattleTimeline() {
    // The controller may already be gone when the timeline is destroyed. The world is held by
    // reference and must still be there.
    if (BattleController::One != nullptr) {
        BattleController::One->SetObserver(nullptr);
    }
    _world.RemoveSystem(this);
}

void BattleTimeline::FixedUpdate(float /*fixedDeltaTime*/) {
    // The count moves only in the steps that drive a battle (from 1, once it is loaded).
    const long long step = BattleController::One->GetDrivenSteps();
    // Zero means no battle is being driven yet, and an unchanged count means this fixed step did
    // not drive it. Neither may produce a sample.
    if (step == 0 || step == _lastStep) {
        return;
    }
    _lastStep = step;
    // _nextSample starts at 0, so the first driven step is sampled. At a clock of 3.02 the next is
    // due at 4; a jump from there to 6.1 gives one sample and sets 7, with no late samples for 4
    // and 5.
    if (BattleClock() >= _nextSample) {
        _sample();
        _nextSample = std::floor(BattleClock()) + 1;
    }
}

void BattleTimeline::Finish(const SimulationReport& report) {
    // Skips the closing sample when one was written at this very clock value. Exact comparison
    // works because _lastSampled is a copy of the same clock, and its start of -1 lets a battle
    // with no sample yet get one.
    if (BattleClock() != _lastSampled) {
        _sample();
    }
    for (const auto& [key, tally] : _tallies) {
        Record record;
        record["kind"] = "tally";
        // The key holds whether the type is the enemy's, so it is negated to get the player's side
        // back.
        record["side"] = SideName(!std::get<0>(key));
        record["type"] = std::get<1>(key);
        record["name"] = tally.name;
        record["units"] = tally.units;
        record["cost"] = tally.cost;
        record["damage"] = tally.damage;
        record["kills"] = tally.kills;
        record["killedCost"] = tally.killedCost;
        record["lost"] = tally.lost;
        _write(record.dump());
    }
    Record end = Event("end");
    end["result"] = report.result;
    _write(end.dump());
    // Flushed here so that the caller can check the stream for failed writes right after.
    _out.flush();
}

void BattleTimeline::_sample() {
    const BaseManager& base = *BaseManager::One;
    const BarracksManager* barracks = BattleController::One->GetBarracksManager();
    Record sample = Event("sample");
    sample["funds"] = base.GetResource();
    sample["population"] = base.GetCurrentSpace();
    sample["populationLimit"] = base.GetTotalSpace();
    sample["player"] = LivingUnits(true);
    sample["enemy"] = LivingUnits(false);
    // The endless mode has no budget to run out.
    if (_header.endless || barracks == nullptr) {
        sample["enemyBudget"] = nullptr;
    } else {
        sample["enemyBudget"] = barracks->GetRemainSpace();
    }
    sample["waves"] = _waves;
    sample["baseHP"] = base.GetCurrentHP();
    const std::vector<FortEntity*>& forts = base.GetForts();
    sample["forts"] =
        std::count_if(forts.begin(), forts.end(), [](const FortEntity* fort) { return fort->IsHold(); });
    _write(sample.dump());
    _lastSampled = BattleClock();
}

void BattleTimeline::UnitJoined(const TroopEntity& unit) {
    if (IsBase(unit)) {
        return;
    }
    Tally& tally = _tally(unit);
    ++tally.units;
    tally.cost += unit.GetCost();
    // Both sides are tallied, but only the player's units get a line of their own; the enemy's
    // arrivals show as waves and in the samples.
    if (unit.IsMy()) {
        Record trained = Event("trained");
        trained["unit"] = unit.GetID();
        trained["number"] = unit.GetBattleNumber();
        trained["name"] = unit.GetName();
        _write(trained.dump());
    }
}

BattleTimeline::Hit BattleTimeline::_hitBy(const TroopEntity* attacker) {
    // A hit without an attacker is taken as a bombardment's shell; the remaining fields then keep
    // their defaults and must not be read as a unit.
    if (attacker == nullptr) {
        return Hit{true};
    }
    return Hit{false, attacker->IsMy(), attacker->GetID(), attacker->GetBattleNumber(), attacker->GetTID()};
}

void BattleTimeline::UnitDamaged(const TroopEntity& unit, const TroopEntity* attacker, int hitPoints) {
    // Each hit overwrites the one before, so the last stands. Hits by the base are remembered too,
    // to name it as a destroyer, though it has no tally.
    _lastHits[unit.GetBattleNumber()] = _hitBy(attacker);
    if (attacker != nullptr && !IsBase(*attacker)) {
        _tally(*attacker).damage += hitPoints;
    }
}

void BattleTimeline::UnitDestroyed(const TroopEntity& unit, const TroopEntity* killer) {
    const auto remembered = _lastHits.find(unit.GetBattleNumber());
    std::optional<Hit> hit;
    // A killer passed in wins over the remembered hit. With none passed, the last hit decides: a
    // unit last struck by a shell is written as destroyed by "bombardment", and one never hit gets
    // null.
    if (killer != nullptr) {
        hit = _hitBy(killer);
    } else if (remembered != _lastHits.end()) {
        hit = remembered->second;
    }
    // The hit was copied above, so the entry can go. Erasing it keeps the map from growing with
    // the dead.
    if (remembered != _lastHits.end()) {
        _lastHits.erase(remembered);
    }
    Record destroyed = Event("destroyed");
    // Merges side, unit and number into the event itself, whereas the destroyer below is a nested
    // object.
    destroyed.update(UnitRecord(unit.IsMy(), unit.GetID(), unit.GetBattleNumber()));
    if (!hit) {
        destroyed["by"] = nullptr;  // it died without being hit
    } else if (hit->bombardment) {
        destroyed["by"] = "bombardment";
    } else {
        destroyed["by"] = UnitRecord(hit->my, hit->unit, hit->number);
    }
    _write(destroyed.dump());
    if (!IsBase(unit)) {
        ++_tally(unit).lost;
    }
    // Kills are credited from the stored side and type, as the attacker itself may be gone. If a
    // type 7 unit of the player's destroys one costing 120, that tally gains 1 kill and 120
    // killedCost. Bombardments and the base earn nothing.
    if (hit && !hit->bombardment && hit->unit != TroopEntity::SpecialTroop_Base) {
        Tally& tally = _tally(hit->my, hit->type);
        ++tally.kills;
        tally.killedCost += unit.GetCost();
    }
}

void BattleTimeline::SupportCalled(const SupportInfo& support) {
    Record called = Event("support");
    called["support"] = support.ID;
    called["type"] = support.TID;
    called["name"] = support.Name;
    _write(called.dump());
}

void BattleTimeline::WaveOrdered(int space, int units) {
    ++_waves;
    Record wave = Event("wave");
    wave["space"] = space;
    wave["units"] = units;
    _write(wave.dump());
}

void BattleTimeline::FortTaken(const FortEntity& fort) {
    _fortEvent("fortTaken", fort);
}

void BattleTimeline::FortLost(const FortEntity& fort) {
    _fortEvent("fortLost", fort);
}

void BattleTimeline::_fortEvent(const char* kind, const FortEntity& fort) {
    const std::vector<FortEntity*>& forts = BaseManager::One->GetForts();
    Record event = Event(kind);
    // The fort is named by its position in the base's list, so three forts are 0 to 2. The
    // record's ID goes beside it, or -1 when it has no record.
    event["fort"] = std::find(forts.begin(), forts.end(), &fort) - forts.begin();
    event["id"] = fort.GetInfo() != nullptr ? fort.GetInfo()->ID : -1;
    _write(event.dump());
}

void BattleTimeline::_write(const std::string& record) {
    // The battle record waits for the first line because the stage is not yet chosen when the
    // timeline is constructed.
    if (!_begun) {
        _begun = true;
        _out << _battleRecord() << "\n";
    }
    _out << record << "\n";
}

std::string BattleTimeline::_battleRecord() const {
    const StageInfo* stage = BattleController::One->GetStageInfo();
    Record record;
    record["kind"] = "battle";
    record["label"] = _header.label;
    record["stage"] = stage != nullptr ? stage->ID : 0;
    record["name"] = stage != nullptr ? stage->Name : "";
    record["stageIndex"] = BattleReporter::StageIndex(stage);
    record["mode"] = _header.endless ? "endless" : "normal";
    record["seed"] = _header.seed;
    record["player"] = _header.player;
    // Written as text, since JSON readers that hold numbers as doubles would round a 64-bit value.
    record["tables"] = HashText(NetLoader::One->TableSetHash());
    return record.dump();
}

BattleTimeline::Tally& BattleTimeline::_tally(const TroopEntity& unit) {
    Tally& tally = _tally(unit.IsMy(), unit.GetTID());
    // The first unit seen of a type and side gives the tally its name; later ones leave it.
    if (tally.name.empty()) {
        tally.name = unit.GetName();
    }
    return tally;
}

BattleTimeline::Tally& BattleTimeline::_tally(bool my, int type) {
    // Creates a zeroed tally on first use. Adding to a std::map does not move its other entries,
    // so a returned reference stays valid while more types appear.
    return _tallies[{!my, type}];
}
