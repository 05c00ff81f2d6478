#pragma once
// What the game remembers between runs: the next normal stage, how far the player has come
// through the stage list, the coins earned, the first-play hints already done and the
// anonymous user id.
//
// The next stage ("KeyCurrentStage") moves on only by winning it and wraps to the first after
// the last, so it cannot tell how many stages are behind the player once they have been round;
// the cleared count ("KeyClearedStages") can: the stages from the first up to it are won, and
// the player may replay any of them. A replayed stage is chosen for the battles that follow
// (ChooseStage); winning it never moves the next stage.

#include "game_flow/BaseController.h"

#include <cstdint>
#include <string>

class PlayerData : public BaseController<PlayerData> {
public:
    static inline const std::string KeyCurrentStage = "KeyCurrentStage";
    static inline const std::string KeyCurrentEndlessStage = "KeyCurrentEndlessStage";  ///< reserved
    static inline const std::string KeyUserID = "KeyUserID";
    /// How many normal stages, counted from the first, have been won.
    static inline const std::string KeyClearedStages = "KeyClearedStages";
    /// The coins earned so far: the Bonus of every won stage, replays included.
    static inline const std::string KeyCoins = "KeyCoins";
    /// The tip shown when the settings store cannot keep the progress.
    static inline const std::string ProgressNotSaved = "无法保存游戏进度";

    /// Index into InfoManager::NormalStageList of the stage played next.
    int GetCurrentStageIndex() const { return _currentStage; }
    /// Sets the index and stores it at once; the battles that follow play it (a replay chosen
    /// before is forgotten).
    void SetCurrentStageIndex(int index);
    /// The stage ID of the endless map (always 13).
    int GetCurrentEndlessSategeIndex() const { return _currentEndlessStage; }
    /// The stored user id; a new random one is made and stored on first use.
    std::string GetUserID();
    /// Shows ProgressNotSaved as a floating tip when the settings store cannot write, once per
    /// run: the home screen asks as it first opens, and a stage index that fails to store asks.
    void TellIfProgressIsNotSaved();

    /// How many normal stages, from the first, have been won (never fewer than the next
    /// stage's index).
    int GetClearedStageCount() const { return _clearedStages; }
    int GetCoins() const { return _coins; }
    /// Whether the player may play normal stage `index`: a cleared one or the next one.
    bool IsStageOpen(int index) const;
    /// Chooses the normal stage the next battles play, `index` being an open stage (others are
    /// refused: false). Choosing the next stage follows the progress again.
    bool ChooseStage(int index);
    /// The normal stage index the next battle plays: the chosen replay, else the next stage.
    int GetPlayStageIndex() const { return _replayStage >= 0 ? _replayStage : _currentStage; }
    /// Stores the win of normal stage `index` out of `stageCount`: the coins grow by `bonus`
    /// and the stage counts as cleared; when it was the next stage the next one after it (the
    /// first after the last) becomes the next.
    void RecordVictory(int index, int stageCount, int bonus);

    /// Whether the first-play hint numbered `hint` (0 to 30) has been done.
    bool IsHintDone(int hint) const;
    /// Stores that hint `hint` is done; it is not shown again.
    void SetHintDone(int hint);
    /// The settings key of the done hints, one bit each (bit `hint` set: done).
    static inline const std::string KeyHintsDone = "KeyHintsDone";

protected:
    void InAwake() override;

private:
    void _store(const std::string& key, int32_t value);

    int32_t _currentStage = 0;
    int32_t _currentEndlessStage = 13;
    int32_t _clearedStages = 0;
    int32_t _coins = 0;
    int32_t _hintsDone = 0;
    int32_t _replayStage = -1;  ///< the stage chosen for a replay; -1: the next stage
    bool _toldNotSaved = false;
};
