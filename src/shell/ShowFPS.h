#pragma once
// Frame-rate counter: sets the target frame rate when it starts and measures the frames per
// real second over intervals of `updateInterval`, shown with two decimals on `textUI`.
//
// Template properties: "targetFrameRate" (60), "updateInterval" (0.5 s), "textUI" (path of a
// Text under the object; without it the Text on the object itself, if there is one).

#include "engine_interfaces/Component.h"
#include "engine_interfaces/UI.h"

class ShowFPS : public engine::Component {
public:
    ShowFPS() : engine::Component(engine::kFrameUpdate) {}

    int targetFrameRate = 60;
    float updateInterval = 0.5f;  ///< [s, real time]
    engine::Text* textUI = nullptr;
    double lastInterval = 0;  ///< [s] real time of the last measurement
    int frames = 0;
    float currFPS = 0;

    void Start() override;
    void Update(float deltaTime) override;
    void Load(const nlohmann::json& properties) override;

private:
    std::string _textPath;
};
