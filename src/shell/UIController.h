#pragma once
// The full-screen panels around the battles: logo, loading screen, home, stage selection, the
// running battle panel, the story box, the result panel and the floating tips, with the
// timings the run-state machine depends on.
//
// The panels are child objects of the controller's object (the canvas of the main scene),
// found by name when it wakes: "LogoPanel" (with "LogoPhone" / "LogoPad"), "LoadingPanel"
// (backgrounds "LoadingPad" / "LoadingPhone", pictures "PadLoadingImage" /
// "PhoneLoadingImage", the bar "LoadingBarFrame/LoadingBar", the words "TipBand"),
// "HomePanel" ("HomeBackPad", "HomeBackPhone", the entry button "LoadBattle"),
// "StageSelectPanel" ("StageBGPhone", "StageSelect", "BackHome", "EndlessMode"),
// "RunningPanel", "StoryPanel", "GameResultPanel" and "TipsLayer/TipsObj".
//
// Waits: the logo, the result and the story use the scaled game clock; the loading screen's
// minimum times use unscaled real time.

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Routine.h"
#include "engine_interfaces/UI.h"
#include "game_flow/BaseController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class StageInfo;
class GameResultPanel;
class GameTips;
class LoadingTip;

namespace engine {
class Material;
}

class UIController : public BaseController<UIController> {
public:
    engine::Image* _logo = nullptr;  ///< the logo laid out by the phone/tablet rule
    engine::LayoutRect* LogoPhone = nullptr;
    engine::LayoutRect* LogoPad = nullptr;
    engine::GameObject* LogoPanel = nullptr;
    engine::GameObject* LoadBattle = nullptr;  ///< the home screen's entry button (its object)
    engine::GameObject* LoadingPanel = nullptr;
    engine::GameObject* LoadingPad = nullptr;
    engine::GameObject* LoadingPhone = nullptr;
    engine::Image* PadLoadingImage = nullptr;
    engine::Image* PhoneLoadingImage = nullptr;
    engine::ScrollBar* _loadingBar = nullptr;  ///< its parent object is the bar's frame
    LoadingTip* _loadingTip = nullptr;         ///< the stage's tip, or the start-up words
    engine::LayoutRect* HomeBackPad = nullptr;
    engine::LayoutRect* HomeBackPhone = nullptr;
    engine::GameObject* RunningPanel = nullptr;
    engine::GameObject* HomePanel = nullptr;
    engine::GameObject* StageSelectPanel = nullptr;
    engine::LayoutRect* StageBGPhone = nullptr;  ///< laid out on phones only
    engine::Button* StageSelect = nullptr;
    engine::Button* BackHome = nullptr;
    engine::Button* EndlessMode = nullptr;
    /// The grey look of disabled buttons and lost results.
    std::shared_ptr<engine::Material> ImageGreyMaterial;
    ::GameResultPanel* GameResultPanel = nullptr;
    engine::GameObject* StoryPanel = nullptr;
    GameTips* TipsObj = nullptr;  ///< inactive template; its parent is where tips appear

    /// Lays out the logo, shows it for 3 s of game time, then starts the table loading.
    void StartLogoPanel();
    /// Shows and sizes the loading background that fits the screen (tablet or phone).
    void LoadingScale();
    /// Shows the loading screen and notes when it opened (real time). For a battle (home
    /// false) the bar runs and the stage's loading picture is shown.
    void OpenLoadingPanel(bool home, const StageInfo* stage);
    /// True once the loading screen has shown for its minimum time (home or battle).
    bool IsLoadingProcessOver(bool home) const;
    void OpenHomePanel();
    /// Reveals the home screen's entry button once the start-up load is over.
    void GameLoadOver();
    void OpenStageSelect();
    void ShowBattlePanel();

    /// One fixed step of a battle: drives the HUD's bars and fort clocks.
    void Heart(float deltaTime);
    /// Clears the HUD's bars and the troop list, and drops the battle's stories: an open one
    /// and those still waiting to open.
    void BattleCleanUp();
    /// After 3 s of game time: the music stops, the result sound plays and the result panel
    /// shows alone. [in] time battle seconds; tank, defender: destroyed enemy counts.
    void ShowGameResult(bool win, const StageInfo* stageInfo, float time, int tank, int defender);
    /// After 2 s of game time, the stage's opening (pos 0) or final (pos ≠ 0) story, unless
    /// the base has fallen or the stage has none (then `actBack` does not run either).
    void OpenStoryPanel(const StageInfo* stageInfo, int pos, std::function<void()> actBack);
    void CloseStoryPanel();
    /// A floating tip with `text` that rises and fades on its own, with the refusal sound.
    void ShowGameTips(const std::string& text) { ShowGameTips(text, true); }
    /// The same, silent unless `refusalSound` (the HUD's warnings).
    void ShowGameTips(const std::string& text, bool refusalSound);

protected:
    void InAwake() override;

private:
    void _findWidgets();
    void _initButton();
    void _clickBattleStageSelect();
    void _clickStartBattle();
    void _clickStartEndlessBattle();
    void _clickBackHome();
    engine::Routine _coLogoWait();
    engine::Routine _coLoadingProcess();
    engine::Routine _coShowGameResult(bool win, const StageInfo* stageInfo, float time, int tank, int defender);
    engine::Routine _coOpenStoryPanel(const StageInfo* stageInfo, int pos, std::function<void()> actBack);
    void _openRunningPanel();
    void _closeAllPanel();
    engine::GameObject* _panel(const char* path) const;
    template <class T>
    T* _widget(const char* path) const;

    double _loadingStartTime = 0;     ///< [s] real time at which the loading screen opened
    float _loadingBattleWait = 3.0f;  ///< [s] minimum loading time of a battle
    float _loadingHomeWait = 3.0f;    ///< [s] minimum loading time at start-up
    float _logoSeconds = 3.0f;        ///< [s] the logo shows this long (game time)
    std::vector<engine::RoutineId> _storyRoutines;  ///< stories asked for in this battle
};
