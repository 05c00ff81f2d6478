/*
 * Drives the game through its run states, from logo and table loading to the home screen, stage
 * selection and battles. Public calls change CurrentState, which tells the listener, and then open
 * a panel or start a routine that waits across frames. A battle load brings in the stage's map
 * beside the main scene, stores its name in _battleSceneName and hands the stage to _battleLoader;
 * StartBattle then moves on from the loading state, and FixedUpdate beats _battleHeart while a
 * battle state lasts. Unloading takes the stored name and empties it.
 */
#include "game_flow/GameController.h"

#include "engine_interfaces/Application.h"
#include "engine_interfaces/Layers.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Physics.h"
#include "engine_interfaces/Scene.h"
#include "game_flow/PlayerData.h"
#include "game_flow/SDKController.h"
#include "game_flow/SceneMarkers.h"
#include "shell/AudioController.h"
#include "shell/UIController.h"
#include "tables/InfoManager.h"
#include "tables/NetLoader.h"

#include <utility>

namespace {

// Also the wait before the first progress reading; at 0.2 s the loop logs at most about five lines
// a second.
constexpr float kLoadingPollSeconds = 0.2f;
constexpr float kLoadingScreenPollSeconds = 0.05f;

// AudioController::One is null before that controller exists and after it is destroyed; both music
// helpers then do nothing.
void StopMusic() {
    if (AudioController::One) {
        AudioController::One->StopMusic();
    }
}

void PlayHomeMusic() {
    if (AudioController::One) {
        AudioController::One->PlayHome();
    }
}

/// What the player is told when a battle cannot start; short enough for one line of a tip.
const char* RefusalTip(BattleRefusalReason reason) {
    // With no default label a compiler can warn about a reason that has no case. None and unlisted
    // values get the general tip after the switch.
    switch (reason) {
        case BattleRefusalReason::NoNormalStage:
            return "关卡数据未加载，无法开始战斗";
        case BattleRefusalReason::NoEndlessStage:
            return "无尽模式数据未加载，无法开始";
        case BattleRefusalReason::NavigationGraph:
            return "地图数据有误，无法开始战斗";
        case BattleRefusalReason::BehaviorTree:
            return "战斗数据有误，无法开始战斗";
        case BattleRefusalReason::None:
            break;
    }
    return "无法开始战斗";
}

}  // namespace

// Names the eight layers, then switches off contacts pair by pair. Among these eight, the only
// pairs left on are MyTeamLayer and EnemyTeamLayer, each with DefaultLayer, which a wreck on
// Default depends on.
void GameController::DefineLayers() {
    engine::Layers::Define(MyTeamLayer, MyTeamLayerName);
    engine::Layers::Define(MyBulletLayer, MyBulletLayerName);
    engine::Layers::Define(EnemyTeamLayer, EnemyTeamLayerName);
    engine::Layers::Define(EnemyBulletLayer, EnemyBulletLayerName);
    engine::Layers::Define(WallLayer, WallLayerName);
    engine::Layers::Define(DefaultLayer, DefaultLayerName);
    engine::Layers::Define(MapBottomLayer, MapBottomLayerName);
    engine::Layers::Define(SelectBoxLayer, SelectBoxLayerName);

    // Touches matter only where a hit volume is involved: projectiles entering a unit's, and
    // live units driving into a wreck's (moved to Default). The ground, walls and selection
    // boxes are reached by ray casts alone, and scenery on Default must not crush a wreck that
    // happens to lie against it.
    for (int quiet : {MapBottomLayer, WallLayer, SelectBoxLayer}) {
        for (int layer = 0; layer < 32; ++layer) {
            engine::Physics::IgnoreLayerCollision(quiet, layer, true);
        }
    }
    engine::Physics::IgnoreLayerCollision(DefaultLayer, DefaultLayer, true);
    // Live hit volumes meeting each other do nothing (only a wreck's reacts, and wrecks are on
    // Default), and projectiles decide their hits by the hit table, not by touching.
    for (int a : {MyTeamLayer, EnemyTeamLayer}) {
        // Both loops run over both teams, so units of the same side ignore each other as well as
        // the enemy's.
        for (int b : {MyTeamLayer, EnemyTeamLayer}) {
            engine::Physics::IgnoreLayerCollision(a, b, true);
        }
    }
    for (int layer = 0; layer < 32; ++layer) {
        engine::Physics::IgnoreLayerCollision(MyBulletLayer, layer, true);
        engine::Physics::IgnoreLayerCollision(EnemyBulletLayer, layer, true);
    }
}

void GameController::InAwake() {
    // Everything marked to outlive the battle maps moves out of the main scene's way.
    if (engine::Scene* scene = Owner().GetScene()) {
        // Roots are gathered first and moved afterwards, because moving one during the walk could
        // change the list being walked.
        std::vector<engine::GameObject*> keep;
        for (const auto& root : scene->Roots()) {
            if (root->GetComponentInChildren<DontDestroy>(true)) {
                keep.push_back(root.get());
            }
        }
        for (engine::GameObject* root : keep) {
            engine::SceneManager::DontDestroyOnLoad(root);
        }
    }
    engine::Log::SetOutputEnabled(false);
    engine::Application::SetNeverSleep(true);
}

void GameController::Start() { LoadLogo(); }

// The log line comes first because it needs the old state. The listener runs after the exchange,
// so it reads the new state in CurrentState, and it finishes before the caller opens any panel.
// Transitions are not checked here: callers decide whether one is allowed.
void GameController::_changeState(RunState state) {
    engine::Log::Debug("GameStage:" + std::string(RunStateName(CurrentState)) + "->" +
                       std::string(RunStateName(state)));
    const RunState from = std::exchange(CurrentState, state);
    if (_stateListener) {
        _stateListener(from, state);
    }
}

void GameController::LoadLogo() {
    _changeState(RunState::Logo);
    UIController::One->StartLogoPanel();
}

void GameController::GameLoading() {
    _changeState(RunState::GameLoading);
    StartRoutine(_coGameLoadingProcess(), "_coGameLoadingProcess");
}

void GameController::BattleStageSelect() {
    _changeState(RunState::BattleStage);
    UIController::One->OpenStageSelect();
}

void GameController::BackHome() {
    _changeState(RunState::Home);
    UIController::One->OpenHomePanel();
}

void GameController::LoadNormalBattle() {
    // Drops the refusal of an earlier attempt before the listener hears of the new state. The
    // state in turn is set before the routine starts, since StartBattle later picks the battle
    // kind from it.
    _battleRefusal = {};
    _changeState(RunState::LoadNormalBattle);
    StartRoutine(_coLoadNormalRunScene(), "_coLoadNormalRunScene");
}

void GameController::LoadEndlessBattle() {
    _battleRefusal = {};
    _changeState(RunState::LoadEndlessBattle);
    StartRoutine(_coLoadEndlessRunScene(), "_coLoadEndlessRunScene");
}

// Only a loading state leads into a battle. After a refusal the state is BattleStage, so a late
// call changes nothing.
void GameController::StartBattle() {
    if (CurrentState == RunState::LoadEndlessBattle) {
        _changeState(RunState::EndlessBattleStart);
    } else if (CurrentState == RunState::LoadNormalBattle) {
        _changeState(RunState::NormalBattleStart);
    }
}

// A result state no longer counts as being in battle, so from here FixedUpdate stops beating
// _battleHeart.
void GameController::BattleResult() {
    if (CurrentState == RunState::NormalBattleStart) {
        _changeState(RunState::NormalBattleResult);
    }
    if (CurrentState == RunState::EndlessBattleStart) {
        _changeState(RunState::EndlessBattleResult);
    }
}

void GameController::UnLoadRunScene() {
    PlayHomeMusic();
    if (!_battleSceneName.empty()) {
        // The exchange empties the stored name as it passes it on, so a second call starts no
        // second unload. If a battle was refused before its map was loaded, the name is empty and
        // only the music changes.
        StartRoutine(_coUnLoadRunScene(std::exchange(_battleSceneName, {})), "_coUnLoadRunScene");
    }
}

// The refusal is stored before BattleStageSelect changes the state, so a listener can already read
// it. The detailed message goes to the log and the record, while the player sees only the short
// tip, shown once the stage selection has been opened.
void GameController::RefuseBattle(BattleRefusalReason reason, const std::string& message) {
    engine::Log::Error("battle refused: " + message);
    _battleRefusal = {reason, message};
    UnLoadRunScene();
    BattleStageSelect();
    UIController::One->ShowGameTips(RefusalTip(reason));
}

void GameController::RestartBattle() {
    if (!IsInBattle()) {
        return;
    }
    const bool endless = IsInEndlessBattle();
    // The unload is queued before the load, so the map scene found once loading is done is
    // the new one.
    StartRoutine(_coUnLoadRunScene(std::exchange(_battleSceneName, {})), "_coUnLoadRunScene");
    if (endless) {
        LoadEndlessBattle();
    } else {
        LoadNormalBattle();
    }
}

bool GameController::IsInBattle() const { return IsInNormalBattle() || IsInEndlessBattle(); }

bool GameController::IsInNormalBattle() const {
    return CurrentState == RunState::NormalBattleStart || CurrentState == RunState::NormalBattleEnd;
}

bool GameController::IsInEndlessBattle() const {
    return CurrentState == RunState::EndlessBattleStart || CurrentState == RunState::EndlessBattleEnd;
}

void GameController::FixedUpdate(float fixedDeltaTime) {
    // Loading, result and home states give no beats, and an unset _battleHeart is skipped.
    if (IsInBattle() && _battleHeart) {
        _battleHeart(fixedDeltaTime);
    }
}

engine::Routine GameController::_coGameLoadingProcess() {
    UIController::One->LoadingScale();
    UIController::One->OpenLoadingPanel(true, nullptr);
    PlayHomeMusic();
    NetLoader::One->LoadInfos();
    co_await engine::WaitSeconds{kLoadingPollSeconds};
    for (;;) {
        // The casts keep the fraction: 3 of 4 gives 0.75, where whole-number division would give
        // 0.
        const float progress = static_cast<float>(NetLoader::One->Process) / static_cast<float>(NetLoader::One->Total);
        engine::Log::Debug("loading .. " + engine::FormatFloat(progress));
        if (progress >= 1.0f) {
            break;
        }
        co_await engine::WaitSeconds{kLoadingPollSeconds};
    }
    // The tables are in by now, but the loading screen may still be running; home waits for both.
    while (!UIController::One->IsLoadingProcessOver(true)) {
        co_await engine::WaitSeconds{kLoadingScreenPollSeconds};
    }
    InfoManager::One->Validate();
    UIController::One->OpenHomePanel();
    UIController::One->GameLoadOver();
    if (PlayerData::One) {
        PlayerData::One->TellIfProgressIsNotSaved();
    }
}

engine::Routine GameController::_coLoadNormalRunScene() {
    StopMusic();
    engine::Log::Debug("load state = " + std::string(RunStateName(CurrentState)));
    const auto& stages = InfoManager::One->NormalStageList;
    int index = PlayerData::One->GetPlayStageIndex();
    // Must come before the index repair below, since index 0 would still be out of range in an
    // empty list.
    if (stages.empty()) {
        RefuseBattle(BattleRefusalReason::NoNormalStage, "no normal stage is loaded");
        co_return;
    }
    // With 10 stages, 0 to 9 pass; -1 and 10 both fall back to 0.
    if (index < 0 || index >= static_cast<int>(stages.size())) {
        // A stored index from another table version: start over rather than read past the list,
        // and store it, so that a win moves on from the stage that was played.
        engine::Log::Error("stored stage index " + std::to_string(index) + " is outside the " +
                           std::to_string(stages.size()) + " normal stages; starting again at 0");
        index = 0;
        PlayerData::One->SetCurrentStageIndex(index);
    }
    const StageInfo* stage = stages[index];
    SDKController::LogStage(index);
    co_await _coLoadRunScene(stage);
}

engine::Routine GameController::_coLoadEndlessRunScene() {
    StopMusic();
    engine::Log::Debug("load state = " + std::string(RunStateName(CurrentState)));
    std::string problem;
    const StageInfo* stage = _endlessStage(problem);
    if (!stage) {
        RefuseBattle(BattleRefusalReason::NoEndlessStage, problem);
        co_return;
    }
    engine::Log::Debug("_coLoadEndlessRunScene stage = " + stage->Name);
    co_await _coLoadRunScene(stage);
}

// Returns null on failure and then explains it in `problem`, which is left untouched on success.
const StageInfo* GameController::_endlessStage(std::string& problem) const {
    const int endlessStage = PlayerData::One->GetCurrentEndlessSategeIndex();
    const auto* waves = InfoManager::One->EndlessExpanDic.Find(endlessStage);
    // The stage is read from entry 1, so the list needs at least two entries; one holding only
    // entry 0 is refused.
    if (!waves || waves->size() < 2) {
        problem = "endless stage " + std::to_string(endlessStage) + " has no wave 1";
        return nullptr;
    }
    const StageInfo* stage = InfoManager::One->StageDic.Find((*waves)[1]->StageID);
    if (!stage) {
        problem = "endless stage " + std::to_string(endlessStage) + " names no stage record";
    }
    return stage;
}

// `stage` must not be null and must stay alive until the load ends, because it is read again after
// the waits.
engine::Routine GameController::_coLoadRunScene(const StageInfo* stage) {
    UIController::One->OpenLoadingPanel(false, stage);
    auto loading = engine::SceneManager::LoadSceneAdditiveAsync(stage->Scene);
    while (!loading->IsDone()) {
        co_await engine::NextFrame{};
    }
    // Stored only when the map is in, and before _battleLoader runs, so a RefuseBattle called from
    // the loader finds the name and unloads this map.
    _battleSceneName = stage->Scene;
    engine::SceneManager::SetActiveScene(engine::SceneManager::FindScene(stage->Scene));
    if (_battleLoader) {
        _battleLoader(*stage);
    }
}

// Takes the name by value so that the routine keeps its own copy; callers pass a temporary, and a
// reference to it would dangle after the first wait.
engine::Routine GameController::_coUnLoadRunScene(std::string sceneName) {
    auto unloading = engine::SceneManager::UnloadSceneAsync(sceneName);
    engine::Log::Debug("unload...");
    while (!unloading->IsDone()) {
        co_await engine::NextFrame{};
    }
}
