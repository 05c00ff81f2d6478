/*
 * Carries a windowless battle from start-up to its first running frame. A caller goes through
 * ReachHome, Request and AwaitStart in that order, since the later steps use controllers that
 * exist only once the main scene is built. The steps share no state of their own beyond the
 * GameApp: progress is read from the game's singletons after frames have run.
 */
#include "app/HeadlessBattle.h"

#include "app/BattleReporter.h"
#include "app/TouchHand.h"
#include "engine_interfaces/Particles.h"
#include "game_flow/GameController.h"
#include "game_flow/PlayerData.h"
#include "shell/StoryController.h"
#include "shell/UIController.h"
#include "tables/InfoManager.h"

#include <iostream>
#include <random>
#include <system_error>

// Writes the chosen folder back into the options, so it has to run before a GameApp is built from
// them. Declared ahead of the GameApp, it is also destroyed after it, when nothing writes to the
// folder any more. The random number keeps runs of the same command apart.
ScratchDataDirectory::ScratchDataDirectory(GameOptions& options, const std::string& command) {
    if (options.dataDirectory.empty()) {
        _directory = std::filesystem::temp_directory_path() /
                     ("armorfront-" + command + "-" + std::to_string(std::random_device{}()));
        options.dataDirectory = _directory;
    }
}

ScratchDataDirectory::~ScratchDataDirectory() {
    if (!_directory.empty()) {
        std::error_code ignored;
        // The error_code form reports failure without throwing, as a destructor needs; a folder
        // that cannot be removed is left behind.
        std::filesystem::remove_all(_directory, ignored);
    }
}

// Nothing draws a headless battle: while one runs, its effects keep their timing but make no
// particles.
HeadlessBattle::HeadlessBattle(GameApp& game, std::string command)
    : _game(game), _command(std::move(command)) {
    engine::ParticleSystem::SetParticlesMade(false);
}

// The switch is global and is set to true whatever it was before, so two HeadlessBattle objects
// should not overlap.
HeadlessBattle::~HeadlessBattle() {
    engine::ParticleSystem::SetParticlesMade(true);
}

bool HeadlessBattle::ReachHome() {
    if (!_game.BuildMainScene()) {
        return false;
    }
    const bool home = _game.RunHeadlessUntil(
        [] { return UIController::One->LoadBattle && UIController::One->LoadBattle->ActiveSelf(); },
        kMaxRealSeconds);
    if (!home) {
        std::cerr << "armorfront " << _command << ": the home screen was not reached\n";
    }
    return home;
}

bool HeadlessBattle::Request(const std::optional<int>& stageIndex, bool endless) {
    if (endless) {
        GameController::One->LoadEndlessBattle();
        return true;
    }
    const int count = NormalStageCount();
    // With 5 stages, indices 0 to 4 pass and 5 is turned down. With an empty list the index is not
    // checked or stored, and the request goes on to the game.
    if (stageIndex && count > 0) {
        if (*stageIndex < 0 || *stageIndex >= count) {
            return false;
        }
        PlayerData::One->SetCurrentStageIndex(*stageIndex);
    }
    GameController::One->LoadNormalBattle();
    return true;
}

int HeadlessBattle::NormalStageCount() {
    return static_cast<int>(InfoManager::One->NormalStageList.size());
}

bool HeadlessBattle::Refused() const {
    const BattleRefusal& refusal = GameController::One->LastBattleRefusal();
    if (refusal) {
        std::cerr << "armorfront " << _command << ": the battle was refused: " << refusal.message << "\n";
    }
    return static_cast<bool>(refusal);
}

bool HeadlessBattle::AwaitStart() {
    const GameController& flow = *GameController::One;
    // The result is not used: a time-out is recognized below by none of the three conditions
    // holding.
    _game.RunHeadlessUntil(
        [&] { return flow.IsInBattle() || BattleReporter::BattleEnded() || flow.LastBattleRefusal(); },
        kMaxRealSeconds);
    if (Refused()) {
        return false;
    }
    if (!flow.IsInBattle() && !BattleReporter::BattleEnded()) {
        std::cerr << "armorfront " << _command << ": the battle did not start\n";
        return false;
    }
    return true;
}

void HeadlessBattle::CloseOpenStory() {
    // The story controller may be absent, in which case there is nothing to close.
    if (StoryController::One) {
        TouchHand::TapButton(StoryController::One->Close);
    }
}
