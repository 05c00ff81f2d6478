#pragma once
// One battle, from its loaded map scene to the result screen being left.
//
// The controller loads the battle in a fixed order spread over frames (navigation graph,
// camera, enemy barracks, effect templates, the loading screen's minimum time, music, battle
// panel, the player's base, the troop list), starts it, drives the battle managers once per
// fixed step, keeps the registry of the living units of both sides, counts destroyed enemies,
// settles victory and defeat and cleans everything up. It is also the factory of unit objects
// and the cache of object templates every battle system uses.
//
// Ownership: every object made for a battle (units, wrappers, forts, the base, effects,
// craters, markers) is a child of `TroopsParent` and is destroyed by the clean-up; units are
// never destroyed one by one, so the raw unit pointers of the registry stay valid until the
// clean-up empties it. Routines on this controller (delayed destruction, enemy deliveries)
// are stopped by the clean-up as well.

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Math.h"
#include "engine_interfaces/Routine.h"
#include "engine_interfaces/Templates.h"
#include "game_flow/BaseController.h"

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class StageInfo;
class TroopInfo;
class TroopEntity;
class BarracksManager;
class BattleObserver;
namespace engine {
class StateVisitor;
}

class BattleController : public BaseController<BattleController> {
public:
    /// Template folders of GetTroopAsset, by type.
    static constexpr int kTroopAssets = 0;   ///< AssetPaths::TroopTemplates
    static constexpr int kEffectAssets = 1;  ///< AssetPaths::EffectTemplates
    static constexpr int kSceneAssets = 2;   ///< AssetPaths::SceneTemplates

    /// Parent of every object made for a battle: the child "TroopsParent" of this controller's
    /// object, made when the controller wakes if the scene has none.
    engine::GameObject* TroopsParent = nullptr;

    /// Begins loading the battle of `stageInfo` (its map scene is loaded and active). A new
    /// empty registry and template cache replace the previous battle's. A battle whose
    /// behaviour trees or navigation graph do not load is refused (GameController::RefuseBattle)
    /// before anything of it is set up.
    void LoadBattle(const StageInfo& stageInfo);
    /// One fixed step of the battle [s]; does nothing until the loading screen's minimum
    /// battle time has passed.
    void Heart(float deltaTime);
    /// [s] battle clock: scaled game time since the player's base was set up.
    float GetBattlePass() const;
    /// Fixed steps that have driven this battle (those past the loading screen's minimum time).
    long long GetDrivenSteps() const { return _drivenSteps; }
    /// The stage being played; null before the first battle.
    const StageInfo* GetStageInfo() const { return _currentStageInfo; }
    /// The enemy side, made on first use by the run state (normal or endless); null in a state
    /// that is neither a normal nor an endless battle state.
    BarracksManager* GetBarracksManager();

    /// The watcher told what happens in the battles from now on (not owned; null: none). It
    /// only looks: a battle runs the same with or without one.
    void SetObserver(BattleObserver* observer) { _observer = observer; }
    /// The watcher of the battle controller, or null (also when there is no battle controller).
    static BattleObserver* Observer() { return One != nullptr ? One->_observer : nullptr; }

    /// Registers a unit of either side and gives it the next battle number.
    void AddTroops(TroopEntity* entity);
    /// Unregisters a dead unit: from the registry, from its side, counts an enemy loss, drops one
    /// head bar and tells every unit firing at it that its target is dead.
    void RemoveTroop(TroopEntity* troop);
    /// The registry, in registration order.
    const std::vector<TroopEntity*>& GetAllToops() const { return _allTroops; }
    /// The first living unit, in registration order, whose distance from `point` is below twice
    /// its radius; null when there is none.
    TroopEntity* CheckVacancy(const engine::Vector3& point) const;

    /// A new active unit wrapper ("EntityWraper" template) named "entity_<registered units>"
    /// under TroopsParent; null (logged) when the template is missing.
    engine::GameObject* LoadEntityWraper();
    /// Builds a unit of the kind `info` calls for, of the player's side when `my`. Null when the
    /// record cannot be built (logged with the record id): a mobile kind naming `Prefab2` but no
    /// `Prefab1`, a missing main template, a kind no unit class serves.
    TroopEntity* LoadTroopEntity(const TroopInfo& info, bool my);
    /// The template `name` from the folder of `type` (kTroopAssets, kEffectAssets,
    /// kSceneAssets; any other type: no folder), cached by name alone for the battle, misses
    /// included: the first lookup of a name decides its folder. Null for an empty name or a
    /// missing template (logged once per name).
    std::shared_ptr<const engine::Template> GetTroopAsset(const std::string& name, int type);
    /// A new instance of GetTroopAsset(name, type) under `parent`; null when there is none.
    engine::GameObject* InstantiateTroopAsset(const std::string& name, int type, engine::GameObject* parent);
    /// Destroys `obj` after `wait` seconds of scaled game time, if it still exists then.
    void DestroyObjectWait(engine::GameObject* obj, float wait);

    /// Ends the battle in victory: the stored stage index advances (wrapping after the last).
    void BattleSuccess();
    /// Ends the battle in defeat.
    void BattleFailure();
    /// Leaves the battle, from its result screen or from the pause menu mid-battle (the
    /// stored progress unchanged then): clean-up, unload of the map scene, stage selection.
    void BattleOver();
    /// Removes everything of the battle (see the class comment).
    void BattleCleanUp();
    /// A story box opens / closes: the battle stops (time scale 0) / goes on at the chosen
    /// speed, unless the pause menu still holds it.
    void BattleStop();
    void BattleMoveOn();
    /// The pause menu holds the battle (time scale 0) or lets it go on at the chosen speed,
    /// unless a story box still holds it.
    void SetPaused(bool paused);
    bool IsPaused() const { return _paused; }
    /// Game speeds the player can choose.
    static constexpr float kNormalSpeed = 1;
    static constexpr float kFastSpeed = 2;
    /// The time scale of a running battle, kept from battle to battle in one run: kNormalSpeed
    /// or kFastSpeed (any other value is refused, logged). Takes effect at once unless the
    /// battle is held.
    void SetBattleSpeed(float speed);
    float GetBattleSpeed() const { return _battleSpeed; }
    /// Plays the running battle's stage again from its start: clean-up, unloading, loading.
    void BattleRestart();
    int GetVictoryType() const { return 0; }

    /// Destroyed enemy mobile units (infantry, armoured vehicles, tanks) / other enemy units.
    int GetDestroyTankCount() const { return _destroyTankCount; }
    int GetDestroyDenfenderCount() const { return _destroyDenfenderCount; }

    /// Walks the whole battle, always in this order: the stage, the clock and the counters;
    /// every unit of the registry; the player's base; the enemy barracks; the supports; the
    /// production timers and buttons; the fort clocks; the projectiles in flight; the routines
    /// of this controller and of the player's base; the random generator. Two runs of one battle
    /// that walk the same words are in the same state (StateVisitor.h).
    void Walk(engine::StateVisitor& state) const;

protected:
    void InAwake() override;

private:
    engine::Routine _coLoadBattle();
    /// Why a behaviour tree the battle runs (its own, or one of its units') does not load; empty
    /// when all of them do.
    std::string _behaviorTreeProblem() const;
    void _finishLoading();
    void _startBattle();
    void _battleOver();
    /// The time scale the holds and the chosen speed make: 0 while held, else the speed.
    void _applyTimeScale() const;
    /// The folder of template type `type`; empty for an unknown type.
    static const std::string& _assetFolder(int type);
    /// Reads the templates of what a unit of `info` leaves when it dies (wrecks, remains,
    /// crater) with the unit, so that no death reads a file in the middle of the fight.
    void _loadLeftovers(const TroopInfo& info);
    /// Keeps the dead `troop` on the field, clearing away the oldest remains past kMostRemains.
    void _keepRemains(TroopEntity* troop);

    /// The dead lie on the field as wrecks and remains until the battle is cleaned up. A normal
    /// battle leaves far fewer; an endless one of hours would pile up thousands (each with its
    /// wrapper's components), so past this number the oldest remains go.
    static constexpr size_t kMostRemains = 300;

    const StageInfo* _currentStageInfo = nullptr;
    std::vector<TroopEntity*> _allTroops;
    std::deque<engine::Handle<TroopEntity>> _remains;  ///< dead units still on the field, oldest first
    std::unordered_map<std::string, std::shared_ptr<const engine::Template>> _prefabAssetDic;
    std::shared_ptr<const engine::Template> _entityWraper;  ///< kept for the whole run
    double _battleStartTime = 0;                            ///< [s] scaled game time
    std::shared_ptr<BarracksManager> _barracksManager;
    int _destroyTankCount = 0;
    int _destroyDenfenderCount = 0;
    bool _storyStop = false;  ///< a story box holds the battle
    bool _paused = false;     ///< the pause menu holds the battle
    float _battleSpeed = kNormalSpeed;
    int _joinedUnits = 0;  ///< units registered in this battle: the last battle number given
    long long _drivenSteps = 0;
    BattleObserver* _observer = nullptr;
};
