/*
 * Mirrors the stage index in memory, reading it at awake and writing each change through to the
 * settings store; the user id is not kept in memory but read from the store at each call.
 */
#include "game_flow/PlayerData.h"

#include "engine_interfaces/Random.h"
#include "engine_interfaces/Services.h"

void PlayerData::InAwake() {
    _currentStage = engine::Services::GetSettings().GetInt(KeyCurrentStage, _currentStage);
}

void PlayerData::SetCurrentStageIndex(int index) {
    _currentStage = index;
    engine::Services::GetSettings().SetInt(KeyCurrentStage, index);
}

std::string PlayerData::GetUserID() {
    engine::Settings& settings = engine::Services::GetSettings();
    std::string id = settings.GetString(KeyUserID, "");
    if (id.empty()) {
        id = engine::Random::Shared().NewGuidCompact();
        settings.SetString(KeyUserID, id);
    }
    return id;
}
