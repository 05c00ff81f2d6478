#pragma once
// The result panel after a battle: the outcome in words on the header ribbon ("胜利" or
// "失败") over the victory or defeat picture, the stage's name and campaign, the stage's star
// group (header and stars grey on defeat), destroyed enemies, battle time and coins won, and
// the continue button that leaves the battle.
//
// Children of the panel's object, found when it wakes: "Header", "ResultImage" (Images),
// "Header/Title", "StageName", "StageWar" (Texts), "Stars/Star1" .. "Stars/Star3" (star groups,
// one per stage level), "TankCount", "BuildingCount", "TimeValue", "CoinValue" (Texts),
// "ContinueButton" (Button).
//
// With a replay keeper, the "SaveReplayButton" (Button and Image) beside the continue button
// saves the battle's replay and a tip names the file; once it has saved, it turns grey and takes
// no more presses until the next result, so one battle is saved once. Without a keeper it stays
// hidden.

#include "engine_interfaces/Component.h"
#include "engine_interfaces/UI.h"
#include "game_flow/AssetPaths.h"

#include <memory>
#include <string>
#include <vector>

class ReplayKeeper;
class StageInfo;

class GameResultPanel : public engine::Component {
public:
    /// The outcome in words.
    static inline const std::string VictoryTitle = "胜利";
    static inline const std::string FailedTitle = "失败";

    engine::Image* Header = nullptr;
    engine::Text* Title = nullptr;          ///< on the header: VictoryTitle or FailedTitle
    engine::Text* StageName = nullptr;      ///< the stage's Name
    engine::Text* StageWar = nullptr;       ///< the stage's War (its campaign and chapter)
    std::vector<engine::GameObject*> Star;  ///< star group per stage level (index Level − 1)
    engine::Image* ResultImage = nullptr;
    engine::Text* TankCount = nullptr;
    engine::Text* BuildingCount = nullptr;
    engine::Text* TimeValue = nullptr;
    engine::Text* CoinValue = nullptr;
    engine::Button* ContinueButton = nullptr;
    engine::Button* SaveReplayButton = nullptr;
    std::shared_ptr<const engine::Sprite> Victory;
    std::shared_ptr<const engine::Sprite> Failed;

    /// Fills the panel. [in] time: battle seconds (the fraction is dropped); tank: destroyed
    /// enemy infantry, armoured vehicles and tanks; defender: other destroyed enemy units.
    /// A stage level outside the star groups shows none.
    void Show(bool win, const StageInfo& stageInfo, float time, int tank, int defender);
    /// The keeper of the replays (not owned; it must outlive the panel); null: none.
    void SetReplayKeeper(ReplayKeeper* keeper) { _replayKeeper = keeper; }

    /// The tips of the save button.
    static inline const std::string ReplaySaved = "录像已保存 ";
    static inline const std::string ReplayNotSaved = "录像保存失败";

    /// "hh:mm:ss" with two digits at least per part (hours above 99 keep every digit).
    /// [in] totalSeconds ≥ 0; a negative time shows as 00:00:00.
    static std::string _formatTime(int totalSeconds);

    void Awake() override;
    /// Template properties "victory" and "failed": the sprite paths of the two pictures.
    void Load(const nlohmann::json& properties) override;

private:
    void _findWidgets();
    void _gameResultContinue();
    void _saveReplay();
    /// The save button shown with a keeper, in colour and pressable (`saved` false), or grey
    /// and not.
    void _showSaveReplay(bool saved);
    /// The grey material on the header and every image of `group`, or none.
    void _setGrey(engine::GameObject* group, bool grey);

    std::string _victoryPath = AssetPaths::ResultVictory;
    std::string _failedPath = AssetPaths::ResultFailed;
    ReplayKeeper* _replayKeeper = nullptr;
};
