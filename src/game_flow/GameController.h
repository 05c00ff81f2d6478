#pragma once
// The run-state machine: logo, table loading, home, stage selection, loading and unloading of a
// battle map, and the fixed-step drive of a running battle.

#include "engine_interfaces/Routine.h"
#include "game_flow/BaseController.h"
#include "game_flow/RunState.h"

#include <functional>
#include <string>

class StageInfo;

/// Why a battle that was asked for did not start.
enum class BattleRefusalReason {
    None,
    NoNormalStage,    ///< the normal stage list is empty
    NoEndlessStage,   ///< the endless waves have no wave 1, or it names no stage record
    NavigationGraph,  ///< the map's navigation graph is missing, damaged or stale
    BehaviorTree,     ///< a behaviour tree the battle runs does not load
};

struct BattleRefusal {
    BattleRefusalReason reason = BattleRefusalReason::None;
    std::string message;  ///< what was wrong, as logged; empty with None
    explicit operator bool() const { return reason != BattleRefusalReason::None; }
};

class GameController : public BaseController<GameController> {
public:
    // Physics layers; the names must match the engine's layer set-up (see DefineLayers).
    static constexpr int MyTeamLayer = 18;
    static constexpr const char* MyTeamLayerName = "MyTeam";
    static constexpr int MyBulletLayer = 19;
    static constexpr const char* MyBulletLayerName = "MyBullet";
    static constexpr int EnemyTeamLayer = 12;
    static constexpr const char* EnemyTeamLayerName = "EnemyTeam";
    static constexpr int EnemyBulletLayer = 13;
    static constexpr const char* EnemyBulletLayerName = "EnemyBullet";
    static constexpr int WallLayer = 17;
    static constexpr const char* WallLayerName = "Wall";
    static constexpr int DefaultLayer = 0;
    static constexpr const char* DefaultLayerName = "Default";
    static constexpr int MapBottomLayer = 14;
    static constexpr const char* MapBottomLayerName = "MapBottom";
    static constexpr int SelectBoxLayer = 16;
    static constexpr const char* SelectBoxLayerName = "SelectBox";

    /// Gives the engine's layers the game's names (project set-up, once at start).
    static void DefineLayers();

    GameController() : BaseController(engine::kFixedUpdate) {}

    RunState CurrentState = RunState::Logo;

    void LoadLogo();
    void GameLoading();
    void BattleStageSelect();
    void BackHome();
    void LoadNormalBattle();
    void LoadEndlessBattle();
    void StartBattle();
    void BattleResult();
    void UnLoadRunScene();
    /// Loads the battle being played again (its map scene unloaded first, no home music in
    /// between): the normal stage or the endless map, by the run state. Nothing outside a
    /// battle.
    void RestartBattle();
    /// Gives up the battle being loaded: logs `message` once, unloads the map scene if it is
    /// loaded, and goes back to the stage selection with the home music and a tip that tells
    /// the player the battle cannot start.
    void RefuseBattle(BattleRefusalReason reason, const std::string& message);
    /// Why the battle asked for last was refused; false while none was since it was asked for.
    const BattleRefusal& LastBattleRefusal() const { return _battleRefusal; }
    bool IsInBattle() const;
    bool IsInNormalBattle() const;
    bool IsInEndlessBattle() const;

    void Start() override;
    void FixedUpdate(float fixedDeltaTime) override;

    /// The battle side: `loader` is called with the stage once its map scene is loaded and
    /// active, `heart` once per fixed step while a battle runs. The battle controller installs
    /// them when it wakes.
    void SetBattleHooks(std::function<void(const StageInfo&)> loader, std::function<void(float)> heart) {
        _battleLoader = std::move(loader);
        _battleHeart = std::move(heart);
    }
    /// Called after every state change with the old and the new state (a replay recorder
    /// starts at a battle's loading and ends at its result); empty: none. One at a time.
    void SetStateListener(std::function<void(RunState from, RunState to)> listener) {
        _stateListener = std::move(listener);
    }

protected:
    void InAwake() override;

private:
    void _changeState(RunState state);
    engine::Routine _coGameLoadingProcess();
    engine::Routine _coLoadNormalRunScene();
    engine::Routine _coLoadEndlessRunScene();
    engine::Routine _coLoadRunScene(const StageInfo* stage);
    engine::Routine _coUnLoadRunScene(std::string sceneName);
    /// The map of the endless waves; null with `problem` set when there is none.
    const StageInfo* _endlessStage(std::string& problem) const;

    std::string _battleSceneName;  ///< the map scene loaded for the current battle; empty when none is
    BattleRefusal _battleRefusal;
    std::function<void(const StageInfo&)> _battleLoader;
    std::function<void(float)> _battleHeart;
    std::function<void(RunState, RunState)> _stateListener;
};
