#include "game_flow/PlayerData.h"

#include "engine_interfaces/Random.h"
#include "engine_interfaces/Services.h"
#include "shell/UIController.h"

void PlayerData::InAwake() {
    _currentStage = engine::Services::GetSettings().GetInt(KeyCurrentStage, _currentStage);
}

void PlayerData::SetCurrentStageIndex(int index) {
    _currentStage = index;
    if (!engine::Services::GetSettings().SetInt(KeyCurrentStage, index)) {
        TellIfProgressIsNotSaved();
    }
}

void PlayerData::TellIfProgressIsNotSaved() {
    if (_toldNotSaved || engine::Services::GetSettings().WriteFailure().empty() || !UIController::One) {
        return;
    }
    _toldNotSaved = true;
    UIController::One->ShowGameTips(ProgressNotSaved);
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
