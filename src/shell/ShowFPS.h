#pragma once
// Frame-rate counter: sets the target frame rate when it starts and measures the frames per
// real second over intervals of `updateInterval`, shown with two decimals on `textUI`. The
// text is for developers: it stays empty unless the settings store holds ShowFPS = 1 or the
// command line asked for it (--show-fps, ShowByCommandLine) when the counter started.
//
// Template properties: "targetFrameRate" (60), "updateInterval" (0.5 s), "textUI" (path of a
// Text under the object; without it the Text on the object itself, if there is one).

#include "engine_interfaces/Component.h"
#include "engine_interfaces/UI.h"

#include <string>

class ShowFPS : public engine::Component {
public:
    ShowFPS() : engine::Component(engine::kFrameUpdate) {}

    int targetFrameRate = 60;
    float updateInterval = 0.5f;  ///< [s, real time]
    engine::Text* textUI = nullptr;
    double lastInterval = 0;  ///< [s] real time of the last measurement
    int frames = 0;
    float currFPS = 0;

    /// Settings key: 1 shows the counter's text.
    static inline const std::string KeyShowFPS = "ShowFPS";
    /// --show-fps: the text shows whatever the setting says (read when a counter starts).
    static void ShowByCommandLine(bool shown) { _commandLine = shown; }
    /// Whether this counter writes its text.
    bool IsShown() const { return _shown; }

    void Start() override;
    void Update(float deltaTime) override;
    void Load(const nlohmann::json& properties) override;

private:
    static inline bool _commandLine = false;
    std::string _textPath;
    bool _shown = false;
};
