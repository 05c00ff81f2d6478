/*
 * Keeps the player's progress in memory as a working copy of the settings store: waking fills it,
 * and later changes to progress are written back at once. A won battle enters through
 * RecordVictory, which updates coins, cleared count and next stage in that order. The integer
 * writes share _store, which raises a tip when one fails. The replay choice is held in memory
 * only, so it ends with the run.
 */
#include "game_flow/PlayerData.h"

#include "engine_interfaces/Random.h"
#include "engine_interfaces/Services.h"
#include "shell/UIController.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int kHintBits = 31;  // the bits of a positive 32-bit int

}  // namespace

void PlayerData::InAwake() {
    const engine::Settings& settings = engine::Services::GetSettings();
    _currentStage = settings.GetInt(KeyCurrentStage, _currentStage);
    // A store written before the count was kept knows the stages behind the next one.
    _clearedStages = std::max({settings.GetInt(KeyClearedStages, 0), _currentStage, 0});
    _coins = std::max(settings.GetInt(KeyCoins, 0), 0);
    _hintsDone = settings.GetInt(KeyHintsDone, 0);
}

void PlayerData::_store(const std::string& key, int32_t value) {
    if (!engine::Services::GetSettings().SetInt(key, value)) {
        TellIfProgressIsNotSaved();
    }
}

void PlayerData::SetCurrentStageIndex(int index) {
    _currentStage = index;
    _replayStage = -1;
    _store(KeyCurrentStage, index);
}

void PlayerData::TellIfProgressIsNotSaved() {
    // The flag is set only once the tip can be shown, so a failure met before UIController exists
    // is still told by a later call.
    if (_toldNotSaved || engine::Services::GetSettings().WriteFailure().empty() || !UIController::One) {
        return;
    }
    _toldNotSaved = true;
    UIController::One->ShowGameTips(ProgressNotSaved);
}

std::string PlayerData::GetUserID() {
    engine::Settings& settings = engine::Services::GetSettings();
    std::string id = settings.GetString(KeyUserID, "");
    if (id.empty()) {
        id = engine::Random::Shared().NewGuidCompact();
        settings.SetString(KeyUserID, id);
    }
    return id;
}

bool PlayerData::IsStageOpen(int index) const {
    return index >= 0 && (index <= _clearedStages || index == _currentStage);
}

bool PlayerData::ChooseStage(int index) {
    if (!IsStageOpen(index)) {
        return false;
    }
    // Picking the next stage stores -1 rather than its index, so the following battles move on
    // with _currentStage after a win.
    _replayStage = index == _currentStage ? -1 : index;
    return true;
}

void PlayerData::RecordVictory(int index, int stageCount, int bonus) {
    // The sum is made in 64 bits and then capped: 2147483000 coins plus 1000 are kept as
    // 2147483647 instead of overflowing. A negative bonus counts as 0.
    const int64_t coins = static_cast<int64_t>(_coins) + std::max(bonus, 0);
    _coins = static_cast<int32_t>(std::min<int64_t>(coins, std::numeric_limits<int32_t>::max()));
    _store(KeyCoins, _coins);
    // A replay of an earlier stage leaves the count alone, so it never shrinks here. Winning index
    // 9 of 10 stages raises it to 10, while the next stage below wraps to 0.
    if (index + 1 > _clearedStages) {
        _clearedStages = std::min(index + 1, stageCount);
        _store(KeyClearedStages, _clearedStages);
    }
    if (index == _currentStage) {
        SetCurrentStageIndex(index + 1 >= stageCount ? 0 : index + 1);
    }
}

bool PlayerData::IsHintDone(int hint) const {
    return hint >= 0 && hint < kHintBits && (_hintsDone & (1 << hint)) != 0;
}

void PlayerData::SetHintDone(int hint) {
    if (hint < 0 || hint >= kHintBits || IsHintDone(hint)) {
        return;
    }
    _hintsDone |= 1 << hint;
    _store(KeyHintsDone, _hintsDone);
}
