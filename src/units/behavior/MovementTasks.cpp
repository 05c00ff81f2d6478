#include "units/behavior/MovementTasks.h"

#include "battle/BarracksManager.h"
#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "engine_interfaces/Random.h"
#include "tables/InfoManager.h"
#include "units/MovableEntity.h"
#include "units/TroopIndex.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

/// [world units] the largest radius of any troop record (units take their radius from their
/// record); worked out again only when records were added.
float LargestTroopRadius() {
    static int counted = -1;
    static float largest = 0;
    const InfoManager* tables = InfoManager::One;
    if (!tables) {
        return 0;
    }
    if (tables->AllTroopDic.Count() != counted) {
        counted = tables->AllTroopDic.Count();
        largest = 0;
        for (const auto& entry : tables->AllTroopDic) {
            largest = std::max(largest, entry.Item.Radius);
        }
    }
    return largest;
}

bool OccupiesPoint(TroopEntity& unit, float distance) {
    return !unit.IsDead() && distance < 2 * unit.GetRadius();
}

/// True when some unit of either side may stand on `point`: the sides' spatial snapshots are
/// asked for a living unit nearer than twice its radius, within the reach of the widest record.
/// Every unit the battle registers is on one of the two lists, so a false answer is certain.
bool MayBeOccupied(const engine::Vector3& point, BattleController& battle) {
    const float reach = 2 * LargestTroopRadius();
    const engine::Vector3 center = point;
    const TroopGrid::Visitor occupies = OccupiesPoint;
    TroopIndex& index = TroopIndex::Get();
    if (BaseManager::One &&
        index.GridOf(BaseManager::One->GetTroopEntities()).FindFirst(center, -1, reach, occupies)) {
        return true;
    }
    const BarracksManager* barracks = battle.GetBarracksManager();
    return barracks && index.GridOf(barracks->GetTroopEntities()).FindFirst(center, -1, reach, occupies);
}

}  // namespace

engine::TaskStatus HasArrivedCheck::Tick() {
    if (!_entity || !_entity->IsMoveArrived()) {
        return engine::TaskStatus::Failure;
    }
    _entity->MoveArrived();
    return engine::TaskStatus::Success;
}

engine::TaskStatus HasMoveTargetCheck::Tick() {
    return engine::TaskStatus::Failure;
}

engine::TaskStatus MoveTask::Tick() {
    if (!_entity) {
        return engine::TaskStatus::Failure;
    }
    _entity->MoveInPath();
    return engine::TaskStatus::Success;
}

engine::TaskStatus MovingTask::Tick() {
    if (!_entity) {
        return engine::TaskStatus::Failure;
    }
    if (_entity->IsMoveArrived()) {
        _entity->MoveArrived();
        return engine::TaskStatus::Success;
    }
    const engine::Vector3& point = _entity->GetMoveTarget();
    // Without a destination there is nothing to keep free (and no unit stands at infinity).
    if (engine::IsInfinity(point) || !BattleController::One) {
        return engine::TaskStatus::Running;
    }
    // The registry's own test walks every unit: it runs only when a unit may stand there.
    if (!MayBeOccupied(point, *BattleController::One)) {
        return engine::TaskStatus::Running;
    }
    const TroopEntity* occupant = BattleController::One->CheckVacancy(point);
    if (!occupant || occupant == _entity) {
        return engine::TaskStatus::Running;
    }
    _entity->MoveTo(_findFreeSpot(point, *occupant));
    return engine::TaskStatus::Running;
}

engine::Vector3 MovingTask::_findFreeSpot(engine::Vector3 point, const TroopEntity& occupant) const {
    const TroopEntity* blocker = &occupant;
    for (int draw = 0; draw < kMaxSpotDraws && blocker && blocker != _entity; ++draw) {
        const float angle = engine::Random::Shared().Range(0.0f, 2.0f * std::numbers::pi_v<float>);
        const float reach = 2 * blocker->GetRadius() + kSpotGap;
        point = blocker->GetPosition() +
                engine::Vector3(reach * std::sin(angle), point.y, reach * std::cos(angle));
        blocker = BattleController::One->CheckVacancy(point);
    }
    return point;
}

engine::TaskStatus ChangeArrivedTask::Tick() {
    if (_entity && _entity->IsMoving() && _entity->IsMoveArrived()) {
        _entity->MoveArrived();
    }
    return engine::TaskStatus::Success;
}
