#pragma once
// The pause menu over a running battle: resume, restart the stage, quit to the stage
// selection, the music and sound switches and the game speed (x1 / x2).
//
// It opens from the HUD's pause button, from Escape (a phone's back key), P and Space, and by
// itself when the window is minimised or loses the focus, so that a player called away finds
// the battle where it was. While it is open the battle stands (BattleController::SetPaused)
// and its full-screen blocker keeps every touch from what lies under it. Escape, P and Space
// close it again, as its resume button does. It opens only while a battle runs; leaving or
// restarting the battle from it changes no stored progress.
//
// Lives on the canvas object beside the UIController (the panel itself starts hidden).
// Widgets, by path under the canvas: "RunningPanel/PauseButton" (Button), "PauseMenu" (the
// panel), "PauseMenu/Box/Stage" (Text), "PauseMenu/Box/Resume", ".../Restart", ".../Quit",
// ".../Music/Switch", ".../Sound/Switch", ".../Speed/Normal", ".../Speed/Fast" (Buttons
// under "PauseMenu/Box"; each switch and speed button has an Image and a "Label" Text).

#include "engine_interfaces/Application.h"
#include "engine_interfaces/UI.h"
#include "game_flow/BaseController.h"

#include <memory>

class PauseMenu : public BaseController<PauseMenu> {
public:
    engine::Button* PauseButton = nullptr;
    engine::GameObject* Panel = nullptr;
    engine::Text* StageName = nullptr;
    engine::Button* ResumeButton = nullptr;
    engine::Button* RestartButton = nullptr;
    engine::Button* QuitButton = nullptr;
    engine::Button* MusicSwitch = nullptr;
    engine::Button* SoundSwitch = nullptr;
    engine::Button* NormalSpeed = nullptr;
    engine::Button* FastSpeed = nullptr;

    /// Shows the menu and holds the battle; nothing outside a running battle or when open.
    void Open();
    /// Hides the menu and lets the battle go on (at the chosen speed, unless a story holds it).
    void Resume();
    bool IsOpen() const;

    void OnDestroy() override;

protected:
    void InAwake() override;

private:
    void _findWidgets();
    void _initButtons();
    /// Esc, P and Space open a closed menu and close an open one.
    void _onKey(engine::Key key);
    void _restart();
    void _quit();
    void _toggleMusic();
    void _toggleSound();
    void _chooseSpeed(float speed);
    /// The switches and speed buttons as the audio and the battle have them now.
    void _refresh();
    /// Hides the menu without touching the battle (it is being left).
    void _hide();

    std::shared_ptr<const engine::Sprite> _onSprite;   ///< a switch that is on, the chosen speed
    std::shared_ptr<const engine::Sprite> _offSprite;  ///< a switch that is off, the other speed
    int _pauseListener = 0;
    int _focusListener = 0;
    int _keyListener = 0;
};
