/*
 * Gathers what a battle's report needs and writes it as one JSON object. NoteTrainedUnits adds to
 * the tallies while the battle runs; Report then reads the rest from the battle and base
 * singletons at one moment and copies the tallies in. Those singletons must exist by then.
 * BattleEnded decides between a timeout and a real result, and ToJson fixes the order and form of
 * the fields.
 */
#include "app/BattleReporter.h"

#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "battle/EndlessBarracksManager.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/StateVisitor.h"
#include "game_flow/GameController.h"
#include "tables/InfoManager.h"
#include "units/TroopEntity.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

// Sixteen digits and the closing null fill the 17 characters exactly. Leading zeros are kept: 255
// gives 00000000000000ff.
std::string HashText(uint64_t hash) {
    char text[17];
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string SimulationReport::ToJson() const {
    // ordered_json keeps the fields in the order they are set here, so moving a line changes the
    // report's bytes.
    nlohmann::ordered_json report;
    report["stage"] = stage;
    report["stageIndex"] = stageIndex;
    report["mode"] = mode;
    report["seed"] = seed;
    report["result"] = result;
    // The float's own shortest digits, not those of the double it widens to.
    report["battleTime"] = std::stod(engine::FormatFloat(battleTime));
    report["destroyedTanks"] = destroyedTanks;
    report["destroyedDefenders"] = destroyedDefenders;
    report["wave"] = wave;
    nlohmann::ordered_json trainedList = nlohmann::ordered_json::array();
    for (const auto& [id, count] : trained) {
        // Two integers make an inner array: 2 units of record 3 and 1 of record 7 are written
        // [[3,2],[7,1]], in ascending ID as the map is sorted.
        trainedList.push_back({id, count});
    }
    report["trained"] = trainedList;
    report["funds"] = funds;
    report["stateHash"] = HashText(stateHash);
    return report.dump();
}

bool BattleReporter::BattleEnded() {
    const RunState state = GameController::One->CurrentState;
    return state == RunState::NormalBattleResult || state == RunState::EndlessBattleResult;
}

int BattleReporter::StageIndex(const StageInfo* stage) {
    const auto& stages = InfoManager::One->NormalStageList;
    // Stages are matched by address, so a copy of a listed record would not be found.
    const auto found = std::find(stages.begin(), stages.end(), stage);
    return found == stages.end() ? -1 : static_cast<int>(found - stages.begin());
}

void BattleReporter::NoteTrainedUnits() {
    for (TroopEntity* unit : BattleController::One->GetAllToops()) {
        if (!unit->IsMy() || unit->GetInfo() == nullptr ||
            unit->GetInfo()->ID == TroopEntity::SpecialTroop_Base) {
            continue;
        }
        const engine::ObjectId id = unit->Id();
        // The generation fills the upper half and the index the lower, so units that share an
        // index but not a generation count separately. Generation 2, index 5 gives 0x200000005.
        const unsigned long long key = (static_cast<unsigned long long>(id.generation) << 32) | id.index;
        if (_seenUnits.insert(key).second) {
            ++_trained[unit->GetInfo()->ID];
        }
    }
}

SimulationReport BattleReporter::Report(bool endless, uint64_t seed) const {
    const BattleController& battle = *BattleController::One;
    SimulationReport report;
    report.stage = battle.GetStageInfo() ? battle.GetStageInfo()->ID : 0;
    report.stageIndex = StageIndex(battle.GetStageInfo());
    report.mode = endless ? "endless" : "normal";
    report.seed = seed;
    // The end is checked before the base, so a battle cut short is a timeout whatever state the
    // base is in.
    if (!BattleEnded()) {
        report.result = "timeout";
    } else {
        report.result = BaseManager::One->IsBaseDead() ? "defeat" : "victory";
    }
    report.battleTime = battle.GetBattlePass();
    report.destroyedTanks = battle.GetDestroyTankCount();
    report.destroyedDefenders = battle.GetDestroyDenfenderCount();
    if (endless) {
        if (auto* barracks =
                dynamic_cast<EndlessBarracksManager*>(BattleController::One->GetBarracksManager())) {
            report.wave = barracks->GetWavesSent();
        }
    }
    report.trained = _trained;
    report.funds = BaseManager::One->GetResource();
    engine::StateHash hash;
    battle.Walk(hash);
    report.stateHash = hash.Value();
    return report;
}
