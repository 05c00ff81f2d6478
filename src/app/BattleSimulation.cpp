#include "app/BattleSimulation.h"

#include "app/AutoPlayer.h"
#include "app/TouchHand.h"

#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "battle/EndlessBarracksManager.h"
#include "engine_interfaces/Gestures.h"
#include "engine_interfaces/InputScript.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Particles.h"
#include "game_flow/GameController.h"
#include "game_flow/PlayerData.h"
#include "shell/StoryController.h"
#include "shell/UIController.h"
#include "tables/InfoManager.h"
#include "units/TroopEntity.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <random>

namespace {

// Real seconds allowed for one simulated battle, whatever the battle clock says: a guard
// against a rule that stops the clock, not a pace.
constexpr double kMaxRealSeconds = 900;

bool BattleEnded() {
    const RunState state = GameController::One->CurrentState;
    return state == RunState::NormalBattleResult || state == RunState::EndlessBattleResult;
}

bool BattleRunning() { return GameController::One->IsInBattle(); }

/// Nothing draws a simulated battle: while one runs, its effects keep their timing but make no
/// particles.
class ParticlesOff {
public:
    ParticlesOff() { engine::ParticleSystem::SetParticlesMade(false); }
    ~ParticlesOff() { engine::ParticleSystem::SetParticlesMade(true); }
    ParticlesOff(const ParticlesOff&) = delete;
    ParticlesOff& operator=(const ParticlesOff&) = delete;
};

// FNV-1a over the bytes of each value, in registry order.
class StateHash {
public:
    template <class T>
    void Add(const T& value) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
        for (size_t i = 0; i < sizeof(T); ++i) {
            _hash = (_hash ^ bytes[i]) * 1099511628211ull;
        }
    }
    uint64_t Value() const { return _hash; }

private:
    uint64_t _hash = 14695981039346656037ull;
};

std::string Hex(uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// Plays a timed input script from the moment the battle starts.
class ScriptedPlayer : public SimulatedPlayer {
public:
    explicit ScriptedPlayer(engine::InputScript script) : _script(std::move(script)) {}
    void Frame() override {
        if (!_started) {
            _started = true;
            engine::Gestures::PlayScript(_script);
        }
    }

private:
    engine::InputScript _script;
    bool _started = false;
};

// A player reads a story and closes it, so every simulated player taps the story's close
// button as soon as it shows (a story without one closes by itself).
void CloseOpenStory() {
    if (StoryController::One) {
        TouchHand::TapButton(StoryController::One->Close);
    }
}

}  // namespace

std::string SimulationReport::ToJson() const {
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
        trainedList.push_back({id, count});
    }
    report["trained"] = trainedList;
    report["funds"] = funds;
    report["stateHash"] = Hex(stateHash);
    return report.dump();
}

BattleSimulation::BattleSimulation(SimulationOptions options) : _options(std::move(options)) {}

bool BattleSimulation::Run(SimulationReport& report) {
    std::unique_ptr<SimulatedPlayer> player;
    if (_options.player == "auto") {
        player = std::make_unique<AutoPlayer>();
    } else if (_options.player != "idle") {
        engine::InputScript script;
        std::string error;
        if (!engine::InputScript::LoadFile(_options.player, script, error)) {
            std::cerr << "armorfront simulate: " << error << "\n";
            return false;
        }
        player = std::make_unique<ScriptedPlayer>(std::move(script));
    }
    const ParticlesOff particlesOff;
    GameApp game(_options.game);
    if (!game.DataDirectoryFailure().empty()) {
        return false;  // said on standard error: a battle whose progress would be lost is not played
    }
    if (!_reachHome(game) || !_startBattle(game)) {
        return false;
    }
    _playUntilResult(game, player.get());
    _fillReport(report);
    return true;
}

bool BattleSimulation::_reachHome(GameApp& game) {
    if (!game.BuildMainScene()) {
        return false;
    }
    const bool home = game.RunHeadlessUntil(
        [] { return UIController::One->LoadBattle && UIController::One->LoadBattle->ActiveSelf(); }, kMaxRealSeconds);
    if (!home) {
        std::cerr << "armorfront simulate: the home screen was not reached\n";
    }
    return home;
}

bool BattleSimulation::_startBattle(GameApp& game) {
    if (_options.endless) {
        GameController::One->LoadEndlessBattle();
    } else {
        if (_options.stageIndex && !_chooseStage(*_options.stageIndex)) {
            return false;
        }
        GameController::One->LoadNormalBattle();
    }
    const GameController& flow = *GameController::One;
    // A battle may be over in its first step (a stage with no enemy to beat): that is a result.
    game.RunHeadlessUntil([&] { return BattleRunning() || BattleEnded() || flow.LastBattleRefusal(); },
                          kMaxRealSeconds);
    if (flow.LastBattleRefusal()) {
        std::cerr << "armorfront simulate: the battle was refused: " << flow.LastBattleRefusal().message
                  << "\n";
        return false;
    }
    if (!BattleRunning() && !BattleEnded()) {
        std::cerr << "armorfront simulate: the battle did not start\n";
        return false;
    }
    return true;
}

bool BattleSimulation::_chooseStage(int index) {
    // With no stage at all the game itself refuses the battle, and says why.
    const int count = static_cast<int>(InfoManager::One->NormalStageList.size());
    if (count > 0 && (index < 0 || index >= count)) {
        std::cerr << "armorfront simulate: --stage must be 0 to " << count - 1 << " (" << count
                  << " normal stages are loaded), not " << index << "\n";
        return false;
    }
    if (count > 0) {
        PlayerData::One->SetCurrentStageIndex(index);
    }
    return true;
}

void BattleSimulation::_playUntilResult(GameApp& game, SimulatedPlayer* player) {
    game.RunHeadlessUntil(
        [&] {
            _noteTrainedUnits();
            if (BattleEnded() || BattleController::One->GetBattlePass() >= _options.maxSeconds) {
                return true;
            }
            CloseOpenStory();
            if (player) {
                player->Frame();
            }
            return false;
        },
        kMaxRealSeconds);
}

void BattleSimulation::_noteTrainedUnits() {
    for (TroopEntity* unit : BattleController::One->GetAllToops()) {
        if (!unit->IsMy() || unit->GetInfo() == nullptr || unit->GetInfo()->ID == TroopEntity::SpecialTroop_Base) {
            continue;
        }
        const engine::ObjectId id = unit->Id();
        const unsigned long long key = (static_cast<unsigned long long>(id.generation) << 32) | id.index;
        if (_seenUnits.emplace(key, true).second) {
            ++_trained[unit->GetInfo()->ID];
        }
    }
}

void BattleSimulation::_fillReport(SimulationReport& report) const {
    const BattleController& battle = *BattleController::One;
    report.stage = battle.GetStageInfo() ? battle.GetStageInfo()->ID : 0;
    const auto& stages = InfoManager::One->NormalStageList;
    const auto played = std::find(stages.begin(), stages.end(), battle.GetStageInfo());
    report.stageIndex = played == stages.end() ? -1 : static_cast<int>(played - stages.begin());
    report.mode = _options.endless ? "endless" : "normal";
    report.seed = _options.game.seed.value_or(0);
    if (!BattleEnded()) {
        report.result = "timeout";
    } else {
        report.result = BaseManager::One->IsBaseDead() ? "defeat" : "victory";
    }
    report.battleTime = battle.GetBattlePass();
    report.destroyedTanks = battle.GetDestroyTankCount();
    report.destroyedDefenders = battle.GetDestroyDenfenderCount();
    if (_options.endless) {
        if (auto* endless = dynamic_cast<EndlessBarracksManager*>(BattleController::One->GetBarracksManager())) {
            report.wave = endless->GetWavesSent();
        }
    }
    report.trained = _trained;
    report.funds = BaseManager::One->GetResource();
    StateHash hash;
    for (const TroopEntity* unit : battle.GetAllToops()) {
        const engine::Vector3 position = unit->Owner().GetTransform().Position();
        hash.Add(unit->GetInfo() ? unit->GetInfo()->ID : -1);
        hash.Add(unit->IsMy());
        hash.Add(position);
        hash.Add(unit->GetCurrentHP());
    }
    report.stateHash = hash.Value();
}

int RunSimulate(SimulationOptions options) {
    // A simulation never touches the player's stored progress.
    std::filesystem::path scratch;
    if (options.game.dataDirectory.empty()) {
        scratch = std::filesystem::temp_directory_path() / ("armorfront-simulate-" + std::to_string(std::random_device{}()));
        options.game.dataDirectory = scratch;
    }
    if (!options.game.seed) {
        options.game.seed = 1;
    }
    SimulationReport report;
    const bool ran = BattleSimulation(options).Run(report);
    if (!scratch.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    }
    if (!ran) {
        return 1;
    }
    std::cout << report.ToJson() << "\n";
    return 0;
}
