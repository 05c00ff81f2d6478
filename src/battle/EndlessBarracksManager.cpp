/*
 * Schedules the enemy's numbered waves and picks the record for each, while the inherited barracks
 * code does the producing. LoadInfo selects the wave list and production list, StartBattle sets
 * the first due time, and ProduceRaidTroops sends one wave and sets the next. Due times are points
 * on the battle clock, so they wait while scaled game time stands still.
 */
#include "battle/EndlessBarracksManager.h"

#include "battle/BattleController.h"
#include "battle_ui/BattleUIController.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Random.h"
#include "engine_interfaces/StateVisitor.h"
#include "game_flow/PlayerData.h"
#include "game_flow/SDKController.h"
#include "tables/InfoManager.h"

#include <cmath>
#include <string>

void EndlessBarracksManager::LoadInfo(const ::StageInfo& stageInfo) {
    _loadStage(stageInfo);
    _waveIndex = 1;
    _wavesSent = 0;
    _stageIndex = PlayerData::One->GetCurrentEndlessSategeIndex();
    // Every wave draws its troops from the list of wave 1's record.
    const std::vector<const EndlessInfo*>* waves = _waveList();
    ProduceInfo = nullptr;
    // Wave numbers start at 1 and serve directly as subscripts, so entry 0 is never sent and a
    // usable list has at least two entries.
    if (waves != nullptr && waves->size() > 1) {
        ProduceInfo = InfoManager::One->TroopProduceDic.Find((*waves)[1]->ProduceID);
    }
    if (ProduceInfo == nullptr) {
        engine::Log::Error("EndlessBarracksManager: endless stage " + std::to_string(_stageIndex) +
                           " has no wave 1 with a production list");
    }
}

void EndlessBarracksManager::StartBattle() {
    SpaceRemain = -1;
    _nextProduce = BattleController::One->GetBattlePass() + static_cast<float>(StageInfo->StartDelay);
    BattleUIController::One->SetCurrentWave(0);
    _produceShowTick();
}

void EndlessBarracksManager::BattleCleanUp() {
    BarracksManager::BattleCleanUp();
    _waveIndex = 1;
    _wavesSent = 0;
}

void EndlessBarracksManager::Heart(float deltaTime) {
    BarracksManager::Heart(deltaTime);
    _produceShowTick();
}

bool EndlessBarracksManager::NeedRaidProduce() const {
    return BattleController::One->GetBattlePass() > _nextProduce;
}

void EndlessBarracksManager::ProduceRaidTroops() {
    const std::vector<const EndlessInfo*>* waves = _waveList();
    if (waves == nullptr || _waveIndex >= static_cast<int>(waves->size())) {
        return;  // no wave list: logged at loading
    }
    const EndlessInfo& row = *(*waves)[_waveIndex];
    ProduceToops(row.Space);
    ++_wavesSent;
    // Must come before the index moves on, so that the display gets the number of the wave just
    // sent.
    BattleUIController::One->SetCurrentWave(_waveIndex);
    const int lastWave = static_cast<int>(waves->size()) - 1;
    // With four entries the index runs 1, 2, 3 and then stays at 3, which keeps the subscript
    // above in range.
    if (_waveIndex < lastWave) {
        ++_waveIndex;
    }
    SDKController::LogEndlessWave(_waveIndex);
    // Counted from now, not from the old due time, so a wave sent late delays those after it.
    _nextProduce = BattleController::One->GetBattlePass() +
                   static_cast<float>(engine::Random::Shared().Range(row.CycleMin, row.CycleMax));
}

void EndlessBarracksManager::Walk(engine::StateVisitor& state) const {
    BarracksManager::Walk(state);
    state.Field(_stageIndex);
    state.Field(_waveIndex);
    state.Field(_wavesSent);
    state.Field(_nextProduce);
}

void EndlessBarracksManager::_produceShowTick() {
    const float remaining = _nextProduce - BattleController::One->GetBattlePass();
    // Rounds down: 4.7 s left becomes 4, and a wave overdue by 0.2 s gives -1.
    BattleUIController::One->SetNextProduce(std::floor(remaining));
}

const std::vector<const EndlessInfo*>* EndlessBarracksManager::_waveList() const {
    return InfoManager::One->EndlessExpanDic.Find(_stageIndex);
}
