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

    /// Index into InfoManager::NormalStageList of the stage played next.
    int GetCurrentStageIndex() const { return _currentStage; }
    /// Sets the index and stores it at once.
    void SetCurrentStageIndex(int index);
    /// The stage ID of the endless map (always 13).
    int GetCurrentEndlessSategeIndex() const { return _currentEndlessStage; }
    /// The stored user id; a new random one is made and stored on first use.
    std::string GetUserID();

protected:
    void InAwake() override;

private:
    int32_t _currentStage = 0;
    int32_t _currentEndlessStage = 13;
};
