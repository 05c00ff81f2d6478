#pragma once
// What the game remembers between runs: the next normal stage and the anonymous user id.

#include "game_flow/BaseController.h"

#include <cstdint>
#include <string>

class PlayerData : public BaseController<PlayerData> {
public:
    static inline const std::string KeyCurrentStage = "KeyCurrentStage";
    static inline const std::string KeyCurrentEndlessStage = "KeyCurrentEndlessStage";  ///< reserved
    static inline const std::string KeyUserID = "KeyUserID";
    /// The tip shown when the settings store cannot keep the progress.
    static inline const std::string ProgressNotSaved = "无法保存游戏进度";

    /// Index into InfoManager::NormalStageList of the stage played next.
    int GetCurrentStageIndex() const { return _currentStage; }
    /// Sets the index and stores it at once.
    void SetCurrentStageIndex(int index);
    /// The stage ID of the endless map (always 13).
    int GetCurrentEndlessSategeIndex() const { return _currentEndlessStage; }
    /// The stored user id; a new random one is made and stored on first use.
    std::string GetUserID();
    /// Shows ProgressNotSaved as a floating tip when the settings store cannot write, once per
    /// run: the home screen asks as it first opens, and a stage index that fails to store asks.
    void TellIfProgressIsNotSaved();

protected:
    void InAwake() override;

private:
    int32_t _currentStage = 0;
    int32_t _currentEndlessStage = 13;
    bool _toldNotSaved = false;
};
