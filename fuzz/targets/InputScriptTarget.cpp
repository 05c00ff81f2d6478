// Input scripts: read, then played into the gesture recogniser over a few seconds of frames,
// under a camera looking down on open ground, as a headless battle plays them.

#include "FuzzTarget.h"
#include "engine_interfaces/Camera.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Gestures.h"
#include "engine_interfaces/InputScript.h"
#include "engine_interfaces/Layers.h"
#include "engine_interfaces/Physics.h"
#include "platform/core/World.h"

namespace {

constexpr int kFrames = 40;
constexpr double kFrameSeconds = 0.1;  // 4 s of every script are played

class InputScriptTarget : public FuzzTarget {
public:
    // The scene is built once and kept for every input. The member `_world` is constructed before
    // this body runs, so it exists when the objects are created.
    InputScriptTarget() {
        engine::Layers::Define(14, "MapBottom");
        engine::GameObject* eye = engine::GameObject::Create("MainCamera");
        eye->GetTransform().SetPosition({0, 100, 0});
        eye->GetTransform().SetEulerAngles({90, 0, 0});
        eye->AddComponent<engine::Camera>()->SetMain(true);
        engine::GameObject* ground = engine::GameObject::Create("Ground");
        ground->SetLayer(14);
        ground->AddComponent<engine::BoxCollider>()->SetSize({80, 1, 120});
        // The handlers drop their result: they are there so that each recognised gesture also runs
        // the conversion from touch to world point. The depth of 100 matches the camera's height,
        // so the point lies around ground level.
        for (engine::GestureEvent event :
             {engine::GestureEvent::SimpleTap, engine::GestureEvent::Drag, engine::GestureEvent::Pinch}) {
            engine::Gestures::Add(
                event, [](const engine::Gesture& gesture) { gesture.TouchToWorldPointAtDepth(100); });
        }
    }

    void Run(std::string_view input) override {
        engine::InputScript script;
        std::string error;
        // A script that does not parse returns before anything is played, so the world is left as
        // it was.
        if (!engine::InputScript::Parse(input, script, error)) {
            return;
        }
        engine::Gestures::PlayScript(script);
        // Stops early once the script has played out, so a short script costs fewer than 40 steps.
        for (int frame = 0; frame < kFrames && engine::Gestures::IsPlayingScript(); ++frame) {
            _world.StepFrame(kFrameSeconds);
        }
        // A script with a tap at t = 10 is still playing after 4 s and would run on into the next
        // input unless stopped. The step after it runs one frame with no script playing.
        engine::Gestures::StopScript();
        _world.StepFrame(kFrameSeconds);
    }

private:
    engine::World _world;
};

// Between them the two seeds hold a tap, a drag and a pinch, the kinds the constructor listens
// for. The last event starts at 1.2 s, well inside the 4 s played.
std::vector<std::string> InputScriptSeeds() {
    return {
        R"([{"t": 0.5, "tap": [540, 900]}])",
        R"([{"t": 0, "drag": [[540, 900], [300, 900], [300, 500]], "seconds": 0.5, "fingers": 2},)"
        R"( {"t": 1, "pinch": [540, 960], "scale": 1.2, "seconds": 0.3, "spread": 200},)"
        R"( {"t": 1.2, "tap": [100, 100]}])",
    };
}

// With no mender and no length given, mutations stay as they are and inputs grow no longer than
// the longest seed.
const bool added =
    AddFuzzTarget({"input_script", [] { return std::make_unique<InputScriptTarget>(); }, InputScriptSeeds});

}  // namespace
