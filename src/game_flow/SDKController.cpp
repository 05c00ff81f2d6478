/*
 * Opens a statistics session at start-up and ties it to the application's life. Start picks the
 * identifier, starts the client, sets the user and then registers pause and quit listeners, which
 * stop or resume the session; OnDestroy removes them.
 */
#include "game_flow/SDKController.h"

#include "engine_interfaces/Application.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Services.h"
#include "game_flow/PlayerData.h"

#include <cctype>

namespace {

// The identifier is handed to an outside service; anything but its documented form is refused.
bool IsValidAppId(const std::string& id) {
    if (id.size() != 16) {
        return false;
    }
    for (char c : id) {
        // The cast matters because std::islower and std::isdigit are undefined for a negative
        // char.
        if (!std::islower(static_cast<unsigned char>(c)) && !std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

}  // namespace

void SDKController::LogStage(int stage) { engine::Services::Statistics().SetLevel(stage); }

void SDKController::LogEndlessWave(int wave) { engine::Services::Statistics().SetUser(std::to_string(wave)); }

void SDKController::Start() {
    std::string appId = engine::Services::GetSettings().GetString(AppIdKey, DefaultAppId);
    if (!IsValidAppId(appId)) {
        engine::Log::Error("setting " + AppIdKey + " is not 16 lowercase letters and digits; using the default");
        appId = DefaultAppId;
    }
    engine::Services::Statistics().Start(appId, Channel, Version);
    // Reads PlayerData::One, so that controller must already exist when this runs; on a first run
    // this call also creates and stores the id.
    engine::Services::Statistics().SetUser(PlayerData::One->GetUserID());
    // The lambdas capture this, so both handles are kept and must be removed before the component
    // goes away.
    _pauseListener = engine::Application::AddPauseListener([this](bool paused) { OnApplicationPause(paused); });
    _quitListener = engine::Application::AddQuitListener([this] { OnApplicationQuit(); });
}

void SDKController::OnDestroy() {
    engine::Application::RemoveListener(_pauseListener);
    engine::Application::RemoveListener(_quitListener);
}

void SDKController::OnApplicationPause(bool pauseStatus) {
    if (pauseStatus) {
        engine::Services::Statistics().Stop();
    } else {
        engine::Services::Statistics().Resume();
    }
    engine::Log::Debug("OnApplicationPause");
}

void SDKController::OnApplicationQuit() {
    engine::Services::Statistics().Stop();
    engine::Log::Debug("OnApplicationQuit");
}
