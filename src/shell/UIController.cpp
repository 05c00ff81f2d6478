/*
 * Switches between the game's full-screen panels and runs the timed steps around them. The
 * loading, home, stage selection and battle screens open by hiding the others through
 * _closeAllPanel and then showing their own, so that order matters. Button clicks play a sound and
 * are handed on to GameController. The logo, the loading bar, the result and the story run as
 * routines, so the calls that start them return before the wait is over. BattleCleanUp stops the
 * story routines, so that none still waiting outlives its battle.
 */
#include "shell/UIController.h"

#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "battle_ui/BattleUIController.h"
#include "battle_ui/TroopListController.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Templates.h"
#include "engine_interfaces/Time.h"
#include "game_flow/AssetPaths.h"
#include "game_flow/GameController.h"
#include "shell/AudioController.h"
#include "shell/CanvasScalerUtil.h"
#include "shell/GameResultPanel.h"
#include "shell/GameTips.h"
#include "shell/LoadingTip.h"
#include "shell/StoryController.h"
#include "shell/WidgetLookup.h"
#include "tables/InfoManager.h"
#include "tables/StageInfo.h"

namespace {

constexpr const char* kOwner = "UIController";

/// [s] waits of the result and the story (game time).
constexpr float kResultDelay = 3.0f;
constexpr float kStoryDelay = 2.0f;
/// [s] the tip's fade; where a new tip starts (local y).
constexpr float kTipFade = 0.5f;
constexpr float kTipStartY = -500.0f;

void PlayButtonSound() {
    if (AudioController::One) {
        AudioController::One->PlayButton();
    }
}

/// Shows the picture that fits the screen, sized to cover it, and hides the other.
engine::LayoutRect* LayOutFullImage(engine::LayoutRect* pad, engine::LayoutRect* phone) {
    const bool isPad = CanvasScalerUtil::IsPad();
    ShowWidget(pad, isPad);
    ShowWidget(phone, !isPad);
    if (isPad) {
        CanvasScalerUtil::ChageFullImageCutAndScaleWithFixedPad(pad);
        return pad;
    }
    CanvasScalerUtil::ChageFullImageCutAndScaleWithFixedPhone(phone);
    return phone;
}

engine::LayoutRect* RectOf(engine::GameObject* object) {
    return object ? object->GetComponent<engine::LayoutRect>() : nullptr;
}

}  // namespace

void UIController::InAwake() {
    // The lookup comes first, since _initButton attaches to the buttons it found.
    _findWidgets();
    ImageGreyMaterial = engine::MaterialLibrary::Named(engine::MaterialLibrary::kImageGrey);
    ShowWidget(LoadBattle, false);  // shown once the start-up load is over
    _initButton();
}

void UIController::_findWidgets() {
    LogoPanel = _panel("LogoPanel");
    LogoPhone = _widget<engine::LayoutRect>("LogoPanel/LogoPhone");
    LogoPad = _widget<engine::LayoutRect>("LogoPanel/LogoPad");
    LoadingPanel = _panel("LoadingPanel");
    LoadingPad = _panel("LoadingPanel/LoadingPad");
    LoadingPhone = _panel("LoadingPanel/LoadingPhone");
    PadLoadingImage = _widget<engine::Image>("LoadingPanel/PadLoadingImage");
    PhoneLoadingImage = _widget<engine::Image>("LoadingPanel/PhoneLoadingImage");
    _loadingBar = _widget<engine::ScrollBar>("LoadingPanel/LoadingBarFrame/LoadingBar");
    _loadingTip = _widget<LoadingTip>("LoadingPanel/TipBand");
    HomePanel = _panel("HomePanel");
    LoadBattle = _panel("HomePanel/LoadBattle");
    HomeBackPad = _widget<engine::LayoutRect>("HomePanel/HomeBackPad");
    HomeBackPhone = _widget<engine::LayoutRect>("HomePanel/HomeBackPhone");
    StageSelectPanel = _panel("StageSelectPanel");
    StageBGPhone = _widget<engine::LayoutRect>("StageSelectPanel/StageBGPhone");
    StageSelect = _widget<engine::Button>("StageSelectPanel/StageSelect");
    BackHome = _widget<engine::Button>("StageSelectPanel/BackHome");
    EndlessMode = _widget<engine::Button>("StageSelectPanel/EndlessMode");
    RunningPanel = _panel("RunningPanel");
    StoryPanel = _panel("StoryPanel");
    GameResultPanel = _widget<::GameResultPanel>("GameResultPanel");
    TipsObj = _widget<GameTips>("TipsLayer/TipsObj");
}

engine::GameObject* UIController::_panel(const char* path) const { return FindWidgetObject(Owner(), path, kOwner); }

template <class T>
T* UIController::_widget(const char* path) const {
    return FindWidget<T>(Owner(), path, kOwner);
}

void UIController::_initButton() {
    // Binds a button to a member function, with the click sound before the handler. A button that
    // was not found is passed over, so the others still get their handlers.
    const auto attach = [this](engine::Button* button, void (UIController::*handler)()) {
        if (button) {
            button->AddListener([this, handler] {
                PlayButtonSound();
                (this->*handler)();
            });
        }
    };
    attach(LoadBattle ? LoadBattle->GetComponent<engine::Button>() : nullptr, &UIController::_clickBattleStageSelect);
    attach(StageSelect, &UIController::_clickStartBattle);
    attach(EndlessMode, &UIController::_clickStartEndlessBattle);
    attach(BackHome, &UIController::_clickBackHome);
}

void UIController::_clickBattleStageSelect() { GameController::One->BattleStageSelect(); }

void UIController::_clickStartBattle() {
    _closeAllPanel();
    GameController::One->LoadNormalBattle();
}

void UIController::_clickStartEndlessBattle() {
    _closeAllPanel();
    GameController::One->LoadEndlessBattle();
}

void UIController::_clickBackHome() { GameController::One->BackHome(); }

void UIController::StartLogoPanel() {
    // Gives the picture chosen for this screen, or null when its lookup failed; the routine
    // started below runs in either case and leads on to GameLoading.
    engine::LayoutRect* logo = LayOutFullImage(LogoPad, LogoPhone);
    _logo = logo ? logo->Owner().GetComponent<engine::Image>() : nullptr;
    StartRoutine(_coLogoWait(), "_coLogoWait");
}

engine::Routine UIController::_coLogoWait() {
    ShowWidget(LogoPanel, true);
    co_await engine::WaitSeconds{_logoSeconds};
    ShowWidget(LogoPanel, false);
    GameController::One->GameLoading();
}

void UIController::LoadingScale() { LayOutFullImage(RectOf(LoadingPad), RectOf(LoadingPhone)); }

void UIController::OpenLoadingPanel(bool home, const StageInfo* stage) {
    _closeAllPanel();
    ShowWidget(LoadingPanel, true);
    // Both the bar's routine and IsLoadingProcessOver measure from this moment, so it is set
    // before the routine starts. Real time keeps the wait independent of a stopped battle clock.
    _loadingStartTime = engine::Time::RealTime();
    const bool isPad = CanvasScalerUtil::IsPad();
    // The stage pictures belong to a battle load; the start-up screen shows its background.
    ShowWidget(PadLoadingImage, !home && isPad);
    ShowWidget(PhoneLoadingImage, !home && !isPad);
    if (_loadingTip) {
        _loadingTip->Show(home ? nullptr : stage);
    }
    if (home) {
        ShowWidget(_loadingBar ? _loadingBar->Owner().Parent() : nullptr, false);
        return;
    }
    // Started before the stage test, so the bar runs for a load without a stage too; the start-up
    // load has already returned with its bar hidden.
    StartRoutine(_coLoadingProcess(), "_coLoadingProcess");
    if (!stage) {
        return;
    }
    engine::Image* picture = isPad ? PadLoadingImage : PhoneLoadingImage;
    if (picture) {
        picture->LoadSprite(AssetPaths::Sprites +
                            (isPad ? stage->BattleLoadingPad : stage->BattleLoadingPhone));
    }
}

engine::Routine UIController::_coLoadingProcess() {
    if (!_loadingBar) {
        co_return;
    }
    ShowWidget(_loadingBar->Owner().Parent(), true);
    _loadingBar->SetSize(0);
    // Serves both as the pause in seconds and as the step of the bar. A wait of 2 gives 1 / 20 =
    // 0.05, so 20 steps fill the bar; the loop itself ends by the clock and not by the bar.
    const float delta = 1.0f / (_loadingBattleWait * 10.0f);
    while (engine::Time::RealTime() - _loadingStartTime < _loadingBattleWait) {
        co_await engine::WaitRealSeconds{delta};
        _loadingBar->SetSize(_loadingBar->Size() + delta);  // the bar clamps at 1
    }
}

bool UIController::IsLoadingProcessOver(bool home) const {
    const double waited = engine::Time::RealTime() - _loadingStartTime;
    return waited >= (home ? _loadingHomeWait : _loadingBattleWait);
}

void UIController::OpenHomePanel() {
    _closeAllPanel();
    ShowWidget(HomePanel, true);
    if (CanvasScalerUtil::IsPad()) {
        ShowWidget(HomeBackPad, true);
        ShowWidget(HomeBackPhone, false);
        CanvasScalerUtil::ChageFullImageCutAndScaleWithFixedPad(HomeBackPad);
        return;
    }
    ShowWidget(HomeBackPad, false);
    ShowWidget(HomeBackPhone, true);
    CanvasScalerUtil::ChageFullImageCutAndScaleWithFixedPhone(HomeBackPhone);
    // The stage selection's background is sized here, since OpenStageSelect just shows its panel.
    CanvasScalerUtil::ChageFullImageCutAndScaleWithFixedPhone(StageBGPhone);
}

void UIController::GameLoadOver() { ShowWidget(LoadBattle, true); }

void UIController::OpenStageSelect() {
    _closeAllPanel();
    ShowWidget(StageSelectPanel, true);
}

void UIController::ShowBattlePanel() { _openRunningPanel(); }

void UIController::_openRunningPanel() {
    _closeAllPanel();
    ShowWidget(RunningPanel, true);
}

void UIController::Heart(float deltaTime) {
    if (BattleUIController::One) {
        BattleUIController::One->Heart(deltaTime);
    }
}

void UIController::BattleCleanUp() {
    if (BattleUIController::One) {
        BattleUIController::One->BattleCleanUp();
    }
    if (TroopListController::One) {
        TroopListController::One->BattleCleanUp();
    }
    // A battle left early must not open its briefing over the next screen.
    for (engine::RoutineId story : _storyRoutines) {
        // Ids of briefings that have run to their end stay in the list until it is cleared below,
        // so StopRoutine gets those too.
        StopRoutine(story);
    }
    _storyRoutines.clear();
    if (StoryController::One) {
        // Dismiss and not a normal close, which would set the battle moving again while it is
        // being cleaned up. It also ends the reading timer.
        StoryController::One->Dismiss();
    }
    CloseStoryPanel();
}

void UIController::ShowGameResult(bool win, const StageInfo* stageInfo, float time, int tank, int defender) {
    StartRoutine(_coShowGameResult(win, stageInfo, time, tank, defender), "_coShowGameResult");
}

engine::Routine UIController::_coShowGameResult(bool win, const StageInfo* stageInfo, float time, int tank,
                                                int defender) {
    // The result values were copied into the routine, but stageInfo is a bare pointer and must
    // stay valid through these 3 seconds.
    co_await engine::WaitSeconds{kResultDelay};
    if (AudioController::One) {
        AudioController::One->StopMusic();
        if (win) {
            AudioController::One->PlaySuccess();
        } else {
            AudioController::One->PlayFailure();
        }
    }
    // Hides the result panel as well, so this has to come before that panel is shown.
    _closeAllPanel();
    if (!GameResultPanel) {
        co_return;
    }
    ShowWidget(GameResultPanel, true);
    if (stageInfo) {
        GameResultPanel->Show(win, *stageInfo, time, tank, defender);
    } else {
        engine::Log::Error("ShowGameResult: no stage");
    }
}

void UIController::OpenStoryPanel(const StageInfo* stageInfo, int pos, std::function<void()> actBack) {
    // The id is kept so that BattleCleanUp can stop the briefing during its wait. actBack is moved
    // into the routine, which outlives this call.
    _storyRoutines.push_back(
        StartRoutine(_coOpenStoryPanel(stageInfo, pos, std::move(actBack)), "_coOpenStoryPanel"));
}

engine::Routine UIController::_coOpenStoryPanel(const StageInfo* stageInfo, int pos, std::function<void()> actBack) {
    co_await engine::WaitSeconds{kStoryDelay};
    // Looked at after the wait, because the base can fall during those 2 seconds. The early exits
    // here and below drop actBack uncalled, as OpenStory is what runs it.
    if (!stageInfo || (BaseManager::One && BaseManager::One->IsBaseDead())) {
        co_return;
    }
    // pos 0 selects PrepareStoryID, any other value FinalStoryID. A negative id stands for no
    // story and ends quietly, unlike an id missing from the table, which is logged.
    const int storyId = pos != 0 ? stageInfo->FinalStoryID : stageInfo->PrepareStoryID;
    if (storyId < 0) {
        co_return;
    }
    const StoryInfo* story = InfoManager::One->StoryDic.Find(storyId);
    if (!story) {
        // A stage naming a story that is not in the table: nothing to show, nothing to pause.
        engine::Log::Error("OpenStoryPanel: no story " + std::to_string(storyId));
        co_return;
    }
    // Shown before the call to OpenStory, because the controller finds its widgets when it wakes;
    // texts sent to it earlier could meet widgets that are still null.
    ShowWidget(StoryPanel, true);
    if (AudioController::One) {
        AudioController::One->PlayStorySound(story->SoundID);
    }
    auto* storyController = StoryPanel ? StoryPanel->GetComponent<StoryController>() : nullptr;
    if (storyController) {
        // Just the value 1 gives a close button; any other leaves the tap and the reading time to
        // end the story.
        storyController->OpenStory(story->Header, story->TitleValue, story->ContentValue, story->CloseButton == 1,
                                   std::move(actBack));
    }
}

void UIController::CloseStoryPanel() { ShowWidget(StoryPanel, false); }

void UIController::ShowGameTips(const std::string& text, bool refusalSound) {
    if (!TipsObj) {
        return;
    }
    engine::GameObject* holder = TipsObj->Owner().Parent();
    // A copy for each tip leaves the template untouched, so several tips can be on screen
    // together. It goes under the template's own parent.
    engine::GameObject* copy = engine::Templates::Clone(TipsObj->Owner(), holder);
    if (!copy) {
        return;
    }
    copy->SetActive(true);
    copy->GetTransform().SetLocalPosition({0, kTipStartY, 0});
    if (auto* tip = copy->GetComponent<GameTips>()) {
        tip->Show(text, kTipFade, refusalSound);
    }
}

// Hides the panels without telling their controllers, so an open story still counts as open for
// StoryController and the battle is not resumed. The logo panel is not among them; _coLogoWait
// hides it.
void UIController::_closeAllPanel() {
    ShowWidget(HomePanel, false);
    ShowWidget(RunningPanel, false);
    ShowWidget(LoadingPanel, false);
    ShowWidget(StageSelectPanel, false);
    ShowWidget(GameResultPanel, false);
    ShowWidget(StoryPanel, false);
}
