/*
 * Shows a story over the battle and holds the battle until the story is over. OpenStory stops the
 * battle, fills the box and picks one of two ways out: the close button, or a full-box tap
 * together with a timed routine. The ways out meet in _close, where the _open flag lets the first
 * one through and turns later ones away, so one story does not resume the battle twice.
 */
#include "shell/StoryController.h"

#include "battle/BattleController.h"
#include "game_flow/AssetPaths.h"
#include "shell/AudioController.h"
#include "shell/PropertyReader.h"
#include "shell/UIController.h"
#include "shell/WidgetLookup.h"

namespace {

constexpr const char* kOwner = "StoryController";

}  // namespace

void StoryController::Load(const nlohmann::json& properties) {
    PropertyReader(properties, kOwner).Read("readingSeconds", ReadingSeconds);
}

void StoryController::InAwake() {
    const engine::GameObject& root = Owner();
    Header = FindWidget<engine::Image>(root, "Box/Header", kOwner);
    Title = FindWidget<engine::Text>(root, "Box/Title", kOwner);
    Content = FindWidget<engine::Text>(root, "Box/Content", kOwner);
    Close = FindWidget<engine::Button>(root, "Box/Close", kOwner);
    TapAnywhere = FindWidget<engine::Button>(root, "TapAnywhere", kOwner);
    if (Close) {
        Close->AddListener([this] {
            if (AudioController::One) {
                AudioController::One->PlayButton();
            }
            _close();
        });
    }
    if (TapAnywhere) {
        TapAnywhere->AddListener([this] { _close(); });
    }
}

void StoryController::OpenStory(const std::string& header, const std::string& title, const std::string& content,
                                bool button, std::function<void()> actBack) {
    if (BattleController::One) {
        BattleController::One->BattleStop();
    }
    _open = true;
    ShowWidget(Close, button);
    // Without its close button the story would hold the battle forever: a tap anywhere or the
    // reading time ends it instead.
    ShowWidget(TapAnywhere, !button);
    // A story opened over another would otherwise inherit the earlier timer and be closed too
    // soon.
    StopRoutine(_readingRoutine);
    _readingRoutine = {};
    if (!button) {
        _readingRoutine = StartRoutine(_coCloseAfterReading(), "_coCloseAfterReading");
    }
    if (Title) {
        Title->SetText(title);
    }
    if (Content) {
        Content->SetText(content);
    }
    if (Header) {
        Header->LoadSprite(AssetPaths::Sprites + header);
    }
    if (actBack) {
        actBack();
    }
}

engine::Routine StoryController::_coCloseAfterReading() {
    co_await engine::WaitRealSeconds{ReadingSeconds};
    // Forgotten before closing, or Dismiss would call StopRoutine on the routine that is running
    // this very line.
    _readingRoutine = {};
    _close();
}

// Leaves the battle and the panel alone: _close adds both steps after it, while
// UIController::BattleCleanUp hides the panel itself and resumes nothing.
void StoryController::Dismiss() {
    _open = false;
    if (_readingRoutine) {
        StopRoutine(_readingRoutine);
        _readingRoutine = {};
    }
}

void StoryController::_close() {
    if (!_open) {
        return;  // a second tap in the same frame, or the reading time after a tap
    }
    Dismiss();
    if (BattleController::One) {
        BattleController::One->BattleMoveOn();
    }
    if (UIController::One) {
        UIController::One->CloseStoryPanel();
    }
}
