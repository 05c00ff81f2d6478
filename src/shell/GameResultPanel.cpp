/*
 * Fills the panel shown when a battle ends and handles its two buttons. Load may replace the
 * picture paths, which Awake then uses while it finds the widgets and attaches the button
 * listeners, so Load has to come first. Show can run again for later battles, so it resets the
 * save button, star groups and grey material each time. The replay keeper is checked whenever the
 * save button is refreshed, so it should be set before Show.
 */
#include "shell/GameResultPanel.h"

#include "battle/BattleController.h"
#include "shell/AudioController.h"
#include "shell/PropertyReader.h"
#include "shell/ReplayKeeper.h"
#include "shell/UIController.h"
#include "shell/WidgetLookup.h"
#include "tables/StageInfo.h"

#include <climits>
#include <cmath>

namespace {

constexpr const char* kOwner = "GameResultPanel";
constexpr int kStarGroups = 3;
/// The title's colour: gold on the crimson ribbon of a victory, pale on the grey of a defeat.
const engine::Vector4 kVictoryTitleColor(1.0f, 0.878f, 0.541f, 1.0f);
const engine::Vector4 kFailedTitleColor(0.902f, 0.914f, 0.929f, 1.0f);

std::string TwoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

/// Whole seconds of a battle time, the fraction dropped; a time that is negative or not a
/// number counts as 0, one beyond the int range as its largest value.
int WholeSeconds(float time) {
    // Written as a negation so that NaN, which fails every comparison, also lands here.
    if (!(time > 0)) {
        return 0;
    }
    // INT_MAX as a float rounds up to 2147483648, so any time below it fits an int; casting a
    // larger one would be undefined.
    return time >= static_cast<float>(INT_MAX) ? INT_MAX : static_cast<int>(time);
}

}  // namespace

void GameResultPanel::Awake() {
    _findWidgets();
    if (ContinueButton) {
        ContinueButton->AddListener([this] { _gameResultContinue(); });
    }
    if (SaveReplayButton) {
        SaveReplayButton->AddListener([this] { _saveReplay(); });
    }
}

void GameResultPanel::_findWidgets() {
    const engine::GameObject& root = Owner();
    Header = FindWidget<engine::Image>(root, "Header", kOwner);
    Title = FindWidget<engine::Text>(root, "Header/Title", kOwner);
    StageName = FindWidget<engine::Text>(root, "StageName", kOwner);
    StageWar = FindWidget<engine::Text>(root, "StageWar", kOwner);
    ResultImage = FindWidget<engine::Image>(root, "ResultImage", kOwner);
    TankCount = FindWidget<engine::Text>(root, "TankCount", kOwner);
    BuildingCount = FindWidget<engine::Text>(root, "BuildingCount", kOwner);
    TimeValue = FindWidget<engine::Text>(root, "TimeValue", kOwner);
    CoinValue = FindWidget<engine::Text>(root, "CoinValue", kOwner);
    ContinueButton = FindWidget<engine::Button>(root, "ContinueButton", kOwner);
    SaveReplayButton = FindWidget<engine::Button>(root, "SaveReplayButton", kOwner);
    Star.clear();
    for (int level = 1; level <= kStarGroups; ++level) {
        // Each level takes its slot in order, so that Show can use Level - 1 as the index.
        Star.push_back(FindWidgetObject(root, "Stars/Star" + std::to_string(level), kOwner));
    }
    Victory = engine::Sprite::Load(_victoryPath);
    Failed = engine::Sprite::Load(_failedPath);
}

void GameResultPanel::Load(const nlohmann::json& properties) {
    const PropertyReader reader(properties, kOwner);
    reader.Read("victory", _victoryPath);
    reader.Read("failed", _failedPath);
}

void GameResultPanel::_gameResultContinue() {
    if (AudioController::One) {
        AudioController::One->PlayButton();
    }
    BattleController::One->BattleOver();
}

void GameResultPanel::_saveReplay() {
    if (AudioController::One) {
        AudioController::One->PlayButton();
    }
    std::string name;
    // Without a keeper the call is skipped and the press counts as not saved; name goes into the
    // tip only after a successful save.
    const bool saved = _replayKeeper != nullptr && _replayKeeper->SaveLastReplay(name);
    // After a failed save the button stays pressable, so the player can try again.
    _showSaveReplay(saved);
    UIController::One->ShowGameTips(saved ? ReplaySaved + name : ReplayNotSaved);
}

void GameResultPanel::_showSaveReplay(bool saved) {
    if (!SaveReplayButton) {
        return;
    }
    ShowWidget(SaveReplayButton, _replayKeeper != nullptr);
    SaveReplayButton->SetInteractable(!saved);
    if (auto* image = SaveReplayButton->Owner().GetComponent<engine::Image>()) {
        // The null material takes off the grey left by an earlier save.
        image->SetMaterial(saved ? UIController::One->ImageGreyMaterial : nullptr);
    }
}

void GameResultPanel::Show(bool win, const StageInfo& stageInfo, float time, int tank, int defender) {
    _showSaveReplay(false);
    // The panel may still show the group of the last battle, possibly of another level, so all are
    // hidden before one is chosen.
    for (engine::GameObject* group : Star) {
        ShowWidget(group, false);
    }
    const int index = stageInfo.Level - 1;
    // Level 1 picks index 0 and level 3 index 2; level 0 or 4 gives null, and no group is shown.
    engine::GameObject* group = index >= 0 && index < static_cast<int>(Star.size()) ? Star[index] : nullptr;
    ShowWidget(group, true);
    // Called on victory too, because the grey of an earlier defeat would otherwise stay on the
    // header and stars.
    _setGrey(group, !win);
    if (ResultImage) {
        ResultImage->SetSprite(win ? Victory : Failed);
    }
    if (Title) {
        Title->SetText(win ? VictoryTitle : FailedTitle);
        Title->SetColor(win ? kVictoryTitleColor : kFailedTitleColor);
    }
    if (StageName) {
        StageName->SetText(stageInfo.Name);
    }
    if (StageWar) {
        StageWar->SetText(stageInfo.War);
    }
    if (CoinValue) {
        // A defeat shows 0 whatever the stage's bonus is; this sets the text and pays out nothing.
        CoinValue->SetText(win ? std::to_string(stageInfo.Bonus) : "0");
    }
    if (TankCount) {
        TankCount->SetText(std::to_string(tank));
    }
    if (BuildingCount) {
        BuildingCount->SetText(std::to_string(defender));
    }
    if (TimeValue) {
        TimeValue->SetText(_formatTime(WholeSeconds(time)));
    }
}

void GameResultPanel::_setGrey(engine::GameObject* group, bool grey) {
    std::shared_ptr<engine::Material> material = grey ? UIController::One->ImageGreyMaterial : nullptr;
    if (Header) {
        Header->SetMaterial(material);
    }
    // The header has already been coloured by now, so it follows the outcome even when the level
    // has no star group.
    if (!group) {
        return;
    }
    for (engine::Image* image : group->GetComponentsInChildren<engine::Image>(true)) {
        image->SetMaterial(material);
    }
}

std::string GameResultPanel::_formatTime(int totalSeconds) {
    // Show already passes a value of at least 0; this guards other callers of the public function.
    const int seconds = totalSeconds < 0 ? 0 : totalSeconds;
    const int h = seconds / 3600;
    // 3725 seconds give h 1, m (3725 - 3600) / 60 = 2 and s 5, shown as 01:02:05.
    const int m = (seconds - 3600 * h) / 60;
    const int s = seconds - 3600 * h - 60 * m;
    return TwoDigits(h) + ":" + TwoDigits(m) + ":" + TwoDigits(s);
}
