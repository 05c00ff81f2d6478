/*
 * Opens and closes the pause panel and holds or releases the battle along with it. The panel's own
 * active state is the record of being open, so Open and Resume test it first and a repeated call
 * does nothing. Clicks, keys and application events arrive through listeners set up in InAwake.
 * Changes to music, sound or speed go to their controllers first, and _refresh then redraws the
 * buttons from what those controllers report.
 */
#include "shell/PauseMenu.h"

#include "battle/BattleController.h"
#include "game_flow/GameController.h"
#include "shell/AudioController.h"
#include "shell/WidgetLookup.h"
#include "tables/StageInfo.h"

namespace {

constexpr const char* kOwner = "PauseMenu";
constexpr const char* kOnSprite = "Prefabs/Running/UI/Btn_Green";
constexpr const char* kOffSprite = "Prefabs/Running/UI/Btn_Grey";
constexpr const char* kOnLabel = "开";
constexpr const char* kOffLabel = "关";

void PlayButtonSound() {
    if (AudioController::One) {
        AudioController::One->PlayButton();
    }
}

// The order of the tests guards the call on GameController::One. Open relies on this check when it
// uses BattleController::One without testing it again.
bool BattleRuns() {
    return GameController::One && GameController::One->IsInBattle() && BattleController::One;
}

}  // namespace

// The widgets must be found before _initButtons, which skips null buttons and would otherwise
// attach nothing. The sprites are loaded before the listeners are added, since Open draws with
// them through _refresh.
void PauseMenu::InAwake() {
    _findWidgets();
    _onSprite = engine::Sprite::Load(kOnSprite);
    _offSprite = engine::Sprite::Load(kOffSprite);
    _initButtons();
    _pauseListener = engine::Application::AddPauseListener([this](bool paused) {
        if (paused) {
            Open();
        }
    });
    // Only the loss of focus acts; when it returns the menu stays open until the player resumes.
    // If a pause event comes as well, the second Open returns early.
    _focusListener = engine::Application::AddFocusListener([this](bool focused) {
        if (!focused) {
            Open();
        }
    });
    _keyListener = engine::Application::AddKeyListener([this](engine::Key key) { _onKey(key); });
}

void PauseMenu::OnDestroy() {
    // The listeners capture this, so they must be removed before the object goes away.
    for (int listener : {_pauseListener, _focusListener, _keyListener}) {
        engine::Application::RemoveListener(listener);
    }
    BaseController<PauseMenu>::OnDestroy();
}

void PauseMenu::_findWidgets() {
    const engine::GameObject& root = Owner();
    PauseButton = FindWidget<engine::Button>(root, "RunningPanel/PauseButton", kOwner);
    Panel = FindWidgetObject(root, "PauseMenu", kOwner);
    StageName = FindWidget<engine::Text>(root, "PauseMenu/Box/Stage", kOwner);
    ResumeButton = FindWidget<engine::Button>(root, "PauseMenu/Box/Resume", kOwner);
    RestartButton = FindWidget<engine::Button>(root, "PauseMenu/Box/Restart", kOwner);
    QuitButton = FindWidget<engine::Button>(root, "PauseMenu/Box/Quit", kOwner);
    MusicSwitch = FindWidget<engine::Button>(root, "PauseMenu/Box/Music/Switch", kOwner);
    SoundSwitch = FindWidget<engine::Button>(root, "PauseMenu/Box/Sound/Switch", kOwner);
    NormalSpeed = FindWidget<engine::Button>(root, "PauseMenu/Box/Speed/Normal", kOwner);
    FastSpeed = FindWidget<engine::Button>(root, "PauseMenu/Box/Speed/Fast", kOwner);
}

void PauseMenu::_initButtons() {
    // Wraps a member function as a click handler that plays the button sound before it acts. A
    // button that was not found is skipped, and the rest of the menu still works.
    const auto attach = [this](engine::Button* button, auto handler) {
        if (button) {
            button->AddListener([this, handler] {
                PlayButtonSound();
                (this->*handler)();
            });
        }
    };
    attach(PauseButton, &PauseMenu::Open);
    attach(ResumeButton, &PauseMenu::Resume);
    attach(RestartButton, &PauseMenu::_restart);
    attach(QuitButton, &PauseMenu::_quit);
    // The switches sound after switching: a click with the sound just switched off is silent.
    if (MusicSwitch) {
        MusicSwitch->AddListener([this] {
            _toggleMusic();
            PlayButtonSound();
        });
    }
    if (SoundSwitch) {
        SoundSwitch->AddListener([this] {
            _toggleSound();
            PlayButtonSound();
        });
    }
    const auto speedButton = [this](engine::Button* button, float speed) {
        if (button) {
            button->AddListener([this, speed] {
                PlayButtonSound();
                _chooseSpeed(speed);
            });
        }
    };
    speedButton(NormalSpeed, BattleController::kNormalSpeed);
    speedButton(FastSpeed, BattleController::kFastSpeed);
}

bool PauseMenu::IsOpen() const {
    return Panel && Panel->ActiveSelf();
}

void PauseMenu::Open() {
    if (IsOpen() || !BattleRuns()) {
        return;
    }
    BattleController::One->SetPaused(true);
    ShowWidget(Panel, true);
    const StageInfo* stage = BattleController::One->GetStageInfo();
    if (StageName && stage) {
        StageName->SetText(stage->Name);
    }
    // Redrawn at each opening, because sound or speed may have changed while the panel was hidden.
    _refresh();
}

void PauseMenu::Resume() {
    if (!IsOpen()) {
        return;
    }
    _hide();
    // The panel closes even when the battle controller is already gone; only the release of the
    // pause needs it.
    if (BattleController::One) {
        BattleController::One->SetPaused(false);
    }
}

void PauseMenu::_hide() {
    ShowWidget(Panel, false);
}

void PauseMenu::_onKey(engine::Key /*key*/) {
    // Every key the game hears stands for pause: Escape (back), P and Space alike.
    if (IsOpen()) {
        Resume();
    } else {
        Open();
    }
}

void PauseMenu::_restart() {
    // Hides the panel without SetPaused(false), so BattleRestart is entered with the battle still
    // held as Open left it.
    _hide();
    BattleController::One->BattleRestart();
}

void PauseMenu::_quit() {
    _hide();
    BattleController::One->BattleOver();
}

void PauseMenu::_toggleMusic() {
    if (AudioController::One) {
        // The audio controller holds the state and the menu keeps no copy, so the new value is the
        // reverse of what it reports now.
        AudioController::One->SetMusicOn(!AudioController::One->IsMusicOn());
    }
    _refresh();
}

void PauseMenu::_toggleSound() {
    if (AudioController::One) {
        AudioController::One->SetSoundOn(!AudioController::One->IsSoundOn());
    }
    _refresh();
}

void PauseMenu::_chooseSpeed(float speed) {
    BattleController::One->SetBattleSpeed(speed);
    _refresh();
}

void PauseMenu::_refresh() {
    // A null label leaves the button's text alone, as the speed buttons need: only their sprite
    // changes.
    const auto show = [this](engine::Button* button, bool on, const char* label) {
        if (!button) {
            return;
        }
        if (auto* image = button->Owner().GetComponent<engine::Image>()) {
            image->SetSprite(on ? _onSprite : _offSprite);
        }
        engine::GameObject* labelObject = button->Owner().FindChild("Label");
        auto* text = labelObject ? labelObject->GetComponent<engine::Text>() : nullptr;
        if (text && label) {
            text->SetText(label);
        }
    };
    // Without an audio controller both switches are drawn as on.
    const bool musicOn = !AudioController::One || AudioController::One->IsMusicOn();
    const bool soundOn = !AudioController::One || AudioController::One->IsSoundOn();
    show(MusicSwitch, musicOn, musicOn ? kOnLabel : kOffLabel);
    show(SoundSwitch, soundOn, soundOn ? kOnLabel : kOffLabel);
    // The comparison is exact, and the fast button hands over this same constant. Any other speed,
    // or no battle controller, lights the normal button.
    const bool fast =
        BattleController::One && BattleController::One->GetBattleSpeed() == BattleController::kFastSpeed;
    show(NormalSpeed, !fast, nullptr);
    show(FastSpeed, fast, nullptr);
}
