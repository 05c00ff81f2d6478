#pragma once
// The player's side of a battle: the headquarters (the base), the funds with their income
// tick, the population limit, the list of the player's units, forts, production and upgrade
// orders, supports, the player's tap commands and the placement of defence buildings.
//
// Definitions by concern: BaseManager.cpp (set-up, economy, per-step work, clean-up),
// BaseManagerProduce.cpp (orders and upgrades), BaseManagerSupport.cpp (supports and the
// bombardment), BaseManagerFort.cpp (fort presence), BaseManagerCommands.cpp (taps and
// selection) and BaseManagerDefender.cpp (defence placement).
//
// Funds, income and limits live for one battle only. The battle HUD keeps display copies of
// the funds, the used population and the limit; every change made here is mirrored there.

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Math.h"
#include "engine_interfaces/Routine.h"
#include "engine_interfaces/Templates.h"
#include "game_flow/BaseController.h"

#include <memory>
#include <string>
#include <vector>

class StageInfo;
class AttachmentInfo;
class RankInfo;
class TroopInfo;
class SupportInfo;
class TroopEntity;
class MovableEntity;
class BaseEntity;
class DefenderEntity;
class FortEntity;
class TroopItem;

namespace engine {
struct Gesture;
class StateVisitor;
}  // namespace engine

class BaseManager : public BaseController<BaseManager> {
public:
    static inline const std::string NeedMoreResourece = "资金不足";
    static inline const std::string NeedMoreSpace = "人口不足";

    // --- Set-up, economy and units ---------------------------------------------------------

    /// Sets up the player's side of `stageInfo` with the rank bonuses of `rankInfo`: funds,
    /// income and limit, the base, the forts, the HUD's counters.
    void LoadInfo(const StageInfo& stageInfo, const RankInfo& rankInfo);
    /// One fixed step [s]: the player's units, the forts, the income tick.
    void Heart(float deltaTime);
    /// Funds += resource (HUD too).
    void AddResource(int resource);
    /// Income per tick += add / -= sub (not shown by the HUD).
    void AddEarning(int add);
    void SubEarning(int sub);
    /// Population limit += / -= limit (HUD too).
    void AddStageSpaceLimit(int limit);
    void SubStageSpaceLimit(int limit);
    /// Funds >= check.
    /// [screen points] side of the square every unit can be tapped in, at least.
    static constexpr float kTapArea = 44;

    bool CheckEnoughResource(int check) const { return _resource >= check; }
    /// The player's living units, the base included, in creation order.
    const std::vector<TroopEntity*>& GetTroopEntities() const { return _troops; }
    /// True when the base is dead, or when there is no base (outside a battle).
    bool IsBaseDead() const;
    /// The base's hit points; 0 without a base.
    int GetCurrentHP() const;
    /// The base's full hit points; 0 without a base.
    int GetBaseFullHP() const;
    /// The base's object and position; null / the origin without a base.
    engine::GameObject* GetBase() const;
    engine::Vector3 GetBasePosition() const;
    /// Registers a new unit of the player (its population was reserved when it was ordered).
    void _addTroop(TroopEntity* entity);
    /// Unregisters a dead unit and releases its population.
    void RemoveTroop(TroopEntity* troop);
    /// Forgets the battle; the objects themselves are destroyed by the battle's clean-up.
    void BattleCleanUp();
    /// Walks the economy, the unit list (battle numbers), the forts, the selection, the defence
    /// building being placed (not yet in the battle, so walked whole) and the bombardment
    /// waiting for its target.
    void Walk(engine::StateVisitor& state) const;

    int GetResource() const { return _resource; }
    /// [s] driven step time since the battle began.
    float GetPassTime() const { return _passTime; }
    int GetEarning() const { return _earning; }
    int GetCurrentSpace() const { return _currentSpace; }
    int GetTotalSpace() const { return _totalSpace; }
    const std::vector<FortEntity*>& GetForts() const { return _fortList; }

    // --- Production and upgrade orders -----------------------------------------------------

    /// Whether an order of troop `troopId` may start: funds, population, one building placed
    /// at a time. Shows the refusal tip.
    bool CanProduce(int troopId);
    /// Pays for an order and reserves its population (`delay` is not used).
    void ProduceCharge(int troopId, float delay);
    /// Gives back the funds and population of an order.
    void ProduceCancel(int troopId);
    /// Delivers a finished unit at the base and sends it to a prepare point. A record the unit
    /// factory cannot build is refunded (funds and population).
    void ProduceNow(const TroopInfo& info);
    /// The record the selected unit would upgrade to; null when there is none.
    const TroopInfo* GetUpdateTroopInfo() const;
    /// The selected unit is upgrading.
    bool IsUpdating() const;
    /// Pays for and starts the selected unit's upgrade (funds may go below 0).
    void StartUpdateTroop();

    // --- Supports ---------------------------------------------------------------------------

    /// The base ignores damage for `delay` seconds; effect record `effectID` (unless -1) shows
    /// at the base for that record's duration.
    void IgnoreBase(int effectID, float delay);
    /// Every unit of the player of kind `bid` restores addRate x its full hit points over
    /// `delay` seconds.
    void KeepRestore(int bid, float addRate, float delay);
    /// Every unit of the player deals addRate more damage for `delay` seconds.
    void AttackAddition(float addRate, float delay);
    /// A bombardment waits for its target tap.
    void SupportAttackPrepare(const SupportInfo& supportInfo);
    void SupportAttackCancel();
    /// The bombardment's target was tapped at screen position (x, y, 0) [pixels]: shells fall
    /// around the ground point under it; the support button's cool-down starts either way.
    void SupportAttack(const SupportInfo& supportInfo, const engine::Vector3& screenPos);
    /// The bombardment waiting for its target; null when none waits.
    const SupportInfo* GetPrepareSupportInfo() const { return _prepareSupportInfo; }

    // --- Player commands (BaseManagerCommands.cpp) -------------------------------------------

    void SelectBase();
    void CancelSelected();
    void CurrentMoveStop();
    void MoveAllTips();
    TroopEntity* GetSelectedEntity() const { return _selectedEntity; }

    // --- Defence placement (BaseManagerDefender.cpp) -----------------------------------------

    void DefenderProduce(int ID, TroopItem* item);
    void CancalDefenderProduce();
    void DefenderProduceStart();
    bool IsPrepareDefender() const;
    bool IsPrepareDefender(const engine::GameObject* obj) const;
    bool IsMovePrepareDefender() const;
    engine::Vector3 GetPrepareDefenderPosition() const;

protected:
    void InAwake() override;

private:
    // Set-up and per-step work.
    void _loadBase();
    void _loadForts();
    void _autoAddResource();
    void _fortHeart();
    /// Funds and population suffice for `info`; otherwise the refusal is logged and shown.
    bool _checkCharge(const TroopInfo& info);
    /// Gives back the funds and population of an order of `info`.
    void _refund(const TroopInfo& info);

    // Production.
    engine::Vector3 _getRandomPrepare() const;
    engine::Routine _coStartMove(engine::Handle<MovableEntity> unit);

    // Supports.
    engine::Routine _coSupportAttack(const SupportInfo* info, engine::Vector3 point);
    void _supportAttackBullet(const SupportInfo& info, const engine::Vector3& point, bool randomPoint);
    engine::Vector3 _randomImpactPoint(const engine::Vector3& point, float scope) const;
    void _supportDamage(const engine::Vector3& impact, float range, int damage, int attackID);
    engine::Routine _coCraterDestroy(engine::Handle<engine::GameObject> crater);
    /// The effect record `effectID` placed at `position` under TroopsParent and destroyed after
    /// `lifetime` seconds; nothing when the record or its template is missing.
    void _placeEffect(int effectID, const engine::Vector3& position, float lifetime);

    // Player commands (BaseManagerCommands.cpp).
    /// A tap: a pending bombardment takes it; else the unit under it, or else the living unit
    /// nearest to it within its tap area, is selected (the player's) or attacked (an enemy);
    /// else the selected unit moves there. Every unit's tap area is at least kTapArea screen
    /// points square around the middle of its selection box, so small units are easy to hit.
    void _playerTap(const engine::Gesture& gesture);
    /// The living unit (not the building being placed) whose tap area holds `screen` with its
    /// middle nearest to it, or null.
    TroopEntity* _unitNearTap(const engine::Vector2& screen) const;
    void _move2Target(const engine::Vector2& screenPos);
    engine::Vector3 _getWorldPos(const engine::Vector2& screenPos) const;
    void _playTapEffect(const engine::Vector3& position);

    // Defence placement (BaseManagerDefender.cpp).
    void _moveDefenderPrepareStart(const engine::Gesture& gesture);
    void _moveDefenderPrepare(const engine::Gesture& gesture);
    void _moveDefenderPrepareEnd(const engine::Gesture& gesture);
    void _checkEntityInNodeAndEntity(DefenderEntity* building);

    const StageInfo* _stageInfo = nullptr;
    const AttachmentInfo* _attachmentInfo = nullptr;
    const RankInfo* _rankInfo = nullptr;
    engine::Vector3 _producePoint{0, 0, 0};
    BaseEntity* _baseEntity = nullptr;
    std::vector<TroopEntity*> _troops;
    int _resource = 0;
    int _earning = 0;
    int _currentSpace = 0;
    int _totalSpace = 0;
    float _passTime = 0;                 ///< [s] driven step time since the battle began
    float _lastEarningTime = 0;          ///< [s] _passTime at the last income tick
    std::vector<FortEntity*> _fortList;  ///< empty when the map has no forts
    TroopEntity* _selectedEntity = nullptr;
    std::shared_ptr<const engine::Template> _tapEffect;
    DefenderEntity* _prepareDefender = nullptr;
    engine::Vector3 _deltaPosition = engine::InfinityVector();
    const SupportInfo* _prepareSupportInfo = nullptr;
};
