/*
 * Answers where the game's flow stands by reading the live controllers' state, taps a story closed
 * as a player would, and ties the particle switch and a scratch directory to the lifetime of an
 * object.
 */
#include "app/HeadlessPlay.h"

#include "app/TouchHand.h"
#include "engine_interfaces/Particles.h"
#include "game_flow/GameController.h"
#include "shell/StoryController.h"
#include "shell/UIController.h"

#include <random>
#include <string>
#include <system_error>

bool HomeShown() {
    return UIController::One && UIController::One->LoadBattle && UIController::One->LoadBattle->ActiveSelf();
}

bool BattleRunning() {
    return GameController::One->IsInBattle();
}

bool BattleEnded() {
    const RunState state = GameController::One->CurrentState;
    return state == RunState::NormalBattleResult || state == RunState::EndlessBattleResult;
}

void CloseOpenStory() {
    if (StoryController::One) {
        TouchHand::TapButton(StoryController::One->Close);
    }
}

ParticlesOff::ParticlesOff() {
    engine::ParticleSystem::SetParticlesMade(false);
}
ParticlesOff::~ParticlesOff() {
    engine::ParticleSystem::SetParticlesMade(true);
}

ScratchDataDirectory::ScratchDataDirectory(const std::filesystem::path& chosen, const char* command)
    : _path(chosen), _scratch(chosen.empty()) {
    if (_scratch) {
        // Only the name is chosen here, nothing is created; the random number keeps runs of the
        // same command apart.
        _path = std::filesystem::temp_directory_path() /
                ("armorfront-" + std::string(command) + "-" + std::to_string(std::random_device{}()));
    }
}

ScratchDataDirectory::~ScratchDataDirectory() {
    if (_scratch) {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
}
