#include "shell/UIController.h"

#include "engine_interfaces/Log.h"
#include "engine_interfaces/Time.h"
#include "game_flow/GameController.h"
#include "shell/CanvasScalerUtil.h"

namespace {

void Show(engine::GameObject* panel, bool shown) {
    if (panel) {
        panel->SetActive(shown);
    }
}

}  // namespace

void UIController::InAwake() {
    LogoPanel = _panel("LogoPanel");
    LoadingPanel = _panel("LoadingPanel");
    LoadingPad = _panel("LoadingPanel/LoadingPad");
    LoadingPhone = _panel("LoadingPanel/LoadingPhone");
    HomePanel = _panel("HomePanel");
    LoadBattle = _panel("HomePanel/LoadBattle");
    StageSelectPanel = _panel("StageSelectPanel");
    RunningPanel = _panel("RunningPanel");
    StoryPanel = _panel("StoryPanel");
    Show(LoadBattle, false);  // shown once the start-up load is over
}

engine::GameObject* UIController::_panel(const char* path) const {
    engine::GameObject* panel = Owner().FindByPath(path);
    if (!panel) {
        engine::Log::Error(std::string("UIController: panel ") + path + " is missing");
    }
    return panel;
}

void UIController::StartLogoPanel() { StartRoutine(_coLogoWait(), "_coLogoWait"); }

engine::Routine UIController::_coLogoWait() {
    Show(LogoPanel, true);
    co_await engine::WaitSeconds{_logoSeconds};
    Show(LogoPanel, false);
    GameController::One->GameLoading();
}

void UIController::LoadingScale() {
    const bool pad = CanvasScalerUtil::IsPad();
    Show(LoadingPad, pad);
    Show(LoadingPhone, !pad);
}

void UIController::OpenLoadingPanel(bool /*home*/, const StageInfo* /*stage*/) {
    _closeAllPanel();
    Show(LoadingPanel, true);
    _loadingStartTime = engine::Time::RealTime();
}

bool UIController::IsLoadingProcessOver(bool home) const {
    const double waited = engine::Time::RealTime() - _loadingStartTime;
    return waited >= (home ? _loadingHomeWait : _loadingBattleWait);
}

void UIController::OpenHomePanel() {
    _closeAllPanel();
    Show(HomePanel, true);
}

void UIController::GameLoadOver() { Show(LoadBattle, true); }

void UIController::OpenStageSelect() {
    _closeAllPanel();
    Show(StageSelectPanel, true);
}

void UIController::ShowBattlePanel() {
    _closeAllPanel();
    Show(RunningPanel, true);
}

void UIController::_closeAllPanel() {
    Show(HomePanel, false);
    Show(RunningPanel, false);
    Show(LoadingPanel, false);
    Show(StageSelectPanel, false);
    Show(StoryPanel, false);
}
