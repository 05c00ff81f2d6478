#pragma once
// The full-screen panels around the battles: logo, loading screen, home, stage selection and
// the running battle panel, with the timings the run-state machine depends on.
//
// The panels are child objects of the controller's object, found by name when it wakes:
// "LogoPanel", "LoadingPanel" (with "LoadingPad" / "LoadingPhone" backgrounds), "HomePanel"
// (with the "LoadBattle" entry button), "StageSelectPanel", "RunningPanel" and "StoryPanel".

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Routine.h"
#include "game_flow/BaseController.h"

class StageInfo;

class UIController : public BaseController<UIController> {
public:
    engine::GameObject* LogoPanel = nullptr;
    engine::GameObject* LoadBattle = nullptr;
    engine::GameObject* LoadingPanel = nullptr;
    engine::GameObject* LoadingPad = nullptr;
    engine::GameObject* LoadingPhone = nullptr;
    engine::GameObject* RunningPanel = nullptr;
    engine::GameObject* HomePanel = nullptr;
    engine::GameObject* StageSelectPanel = nullptr;
    engine::GameObject* StoryPanel = nullptr;

    /// Shows the logo for 3 s of game time, then starts the table loading.
    void StartLogoPanel();
    /// Shows the loading background that fits the screen (tablet or phone).
    void LoadingScale();
    /// Shows the loading screen and notes when it opened (real time).
    void OpenLoadingPanel(bool home, const StageInfo* stage);
    /// True once the loading screen has shown for its minimum time (home or battle).
    bool IsLoadingProcessOver(bool home) const;
    void OpenHomePanel();
    /// Reveals the home screen's entry button once the start-up load is over.
    void GameLoadOver();
    void OpenStageSelect();
    void ShowBattlePanel();

protected:
    void InAwake() override;

private:
    engine::Routine _coLogoWait();
    void _closeAllPanel();
    engine::GameObject* _panel(const char* path) const;

    double _loadingStartTime = 0;     ///< [s] real time at which the loading screen opened
    float _loadingBattleWait = 3.0f;  ///< [s] minimum loading time of a battle
    float _loadingHomeWait = 3.0f;    ///< [s] minimum loading time at start-up
    float _logoSeconds = 3.0f;        ///< [s] the logo shows this long (game time)
};
