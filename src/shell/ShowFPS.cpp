/*
 * Counts Update calls over stretches of real time and turns them into a frame rate. Start finds
 * the text and opens the first interval; Update closes each interval and begins the next.
 */
#include "shell/ShowFPS.h"

#include "engine_interfaces/Application.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Services.h"
#include "engine_interfaces/Time.h"
#include "shell/PropertyReader.h"
#include "shell/WidgetLookup.h"

#include <cstdio>

namespace {

constexpr const char* kOwner = "ShowFPS";

}  // namespace

void ShowFPS::Load(const nlohmann::json& properties) {
    const PropertyReader reader(properties, kOwner);
    reader.Read("targetFrameRate", targetFrameRate);
    reader.Read("updateInterval", updateInterval);
    reader.Read("textUI", _textPath);
}

void ShowFPS::Start() {
    // The counter's text: a Text under the object by path, or else one on the object itself.
    textUI = _textPath.empty() ? Owner().GetComponent<engine::Text>() : FindWidget<engine::Text>(Owner(), _textPath, kOwner);
    _shown = _commandLine || engine::Services::GetSettings().GetInt(KeyShowFPS, 0) == 1;
    if (textUI) {
        // Clears whatever text the template holds, which would otherwise stay until the first
        // measurement, or for good on a hidden counter.
        textUI->SetText("");
    }
    engine::Application::SetTargetFrameRate(targetFrameRate);
    engine::Log::Debug("targetFrameRate = " + std::to_string(targetFrameRate));
    lastInterval = engine::Time::RealTime();
    frames = 0;
}

void ShowFPS::Update(float /*deltaTime*/) {
    ++frames;
    const double now = engine::Time::RealTime();
    if (lastInterval + updateInterval >= now) {
        return;
    }
    // Divides by the time that really passed, which runs a little over updateInterval: 31 frames
    // in 0.516 s give about 60.08.
    currFPS = static_cast<float>(frames / (now - lastInterval));
    frames = 0;
    lastInterval = now;
    if (textUI && _shown) {
        char shown[32];
        std::snprintf(shown, sizeof shown, "%.2f", currFPS);
        textUI->SetText(shown);
    }
}
