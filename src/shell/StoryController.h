#pragma once
// The story box over the running battle: header picture, title and text, and a close button.
// Opening it pauses the battle (time scale 0); closing resumes it.
//
// A story without a close button must still end: the whole box then closes on a tap anywhere
// ("TapAnywhere", a full-box button shown only then), and closes itself after
// `ReadingSeconds` of real time (the battle clock is stopped, so the wait is unscaled).
//
// Children of the panel's object, found when it wakes: "Box/Header" (Image), "Box/Title",
// "Box/Content" (Texts), "Box/Close" and "TapAnywhere" (Buttons).

#include "engine_interfaces/Routine.h"
#include "engine_interfaces/UI.h"
#include "game_flow/BaseController.h"

#include <functional>
#include <string>

class StoryController : public BaseController<StoryController> {
public:
    engine::Image* Header = nullptr;
    engine::Text* Title = nullptr;
    engine::Text* Content = nullptr;
    engine::Button* Close = nullptr;
    /// Covers the box; shown only for a story without a close button.
    engine::Button* TapAnywhere = nullptr;
    /// [s, real time] a story without a close button closes itself after this long.
    float ReadingSeconds = 6;

    /// Stops the battle, shows the story and, when given, runs `actBack` at once (the story
    /// stays open). [in] header: sprite name under "Prefabs/Running/UI/"; button: show Close.
    void OpenStory(const std::string& header, const std::string& title, const std::string& content, bool button,
                   std::function<void()> actBack);
    /// True while a story is open.
    bool IsOpen() const { return _open; }
    /// Forgets an open story without resuming the battle (the battle is being left).
    void Dismiss();

    void Load(const nlohmann::json& properties) override;

protected:
    void InAwake() override;

private:
    /// Resumes the battle and hides the panel.
    void _close();
    engine::Routine _coCloseAfterReading();

    bool _open = false;
    engine::RoutineId _readingRoutine;
};
