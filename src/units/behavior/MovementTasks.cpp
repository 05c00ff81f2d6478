/*
 * Carries a movable unit through a leg: MoveTask sets it going, MovingTask watches it and shifts a
 * taken destination, and whichever leaf notices the arrival calls MoveArrived(). The state of the
 * leg lives in the unit, not in the leaves, so a leaf asks the unit afresh at each tick.
 */
#include "units/behavior/MovementTasks.h"

#include "battle/BattleController.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/PortableMath.h"
#include "engine_interfaces/Random.h"
#include "units/MovableEntity.h"
#include "units/TroopIndex.h"

#include <numbers>

namespace {

/// The battle's vacancy test (the first living unit of the battle's list nearer to `point` than
/// twice its radius) through the spatial snapshot of that list.
const TroopEntity* Occupant(const engine::Vector3& point, const BattleController& battle) {
    // Null means the point is free. The unit found can be the one asking, so callers compare the
    // result with their own unit.
    return TroopIndex::Get().GridOf(battle.GetAllToops()).FindStandingOn(point);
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
    // Success here means that the order was given, not that the leg is over; the end is noticed by
    // MovingTask or the arrival leaves.
    _entity->MoveInPath();
    return engine::TaskStatus::Success;
}

std::vector<engine::BehaviorPort> MovingTask::ProvidedPorts() {
    // The defaults come from the same constants that _spotGap() and _spotDraws() fall back on, so
    // the declared and the used values agree.
    return {engine::BehaviorPort::Input("spot_gap", engine::PortType::Double, engine::FormatFloat(kSpotGap),
                                        "[world units] gap kept beside the unit on a taken destination"),
            engine::BehaviorPort::Input("spot_draws", engine::PortType::Int, std::to_string(kMaxSpotDraws),
                                        "free spots tried beside a taken destination")};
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
    const TroopEntity* occupant = Occupant(point, *BattleController::One);
    if (!occupant || occupant == _entity) {
        return engine::TaskStatus::Running;
    }
    // The leaf stays Running after the shift, so a later tick tests the unit's destination again,
    // which matters when the last draw was still taken.
    _entity->MoveTo(_findFreeSpot(point, *occupant));
    return engine::TaskStatus::Running;
}

engine::Vector3 MovingTask::_findFreeSpot(engine::Vector3 point, const TroopEntity& occupant) const {
    const TroopEntity* blocker = &occupant;
    const float gap = _spotGap();
    const int draws = _spotDraws();
    // Each draw is centred on the latest blocker, so the search wanders outward through a crowd.
    // With no draws allowed, the taken point comes back unchanged.
    for (int draw = 0; draw < draws && blocker && blocker != _entity; ++draw) {
        const float angle = engine::Random::Shared().Range(0.0f, 2.0f * std::numbers::pi_v<float>);
        // A point counts as taken when nearer than twice the radius, so the gap puts the spot just
        // outside: radius 1.5 and gap 0.1 give 3.1 against a limit of 3.
        const float reach = 2 * blocker->GetRadius() + gap;
        float sine = 0;
        float cosine = 1;
        engine::portable::SinCos(angle, sine, cosine);
        point = blocker->GetPosition() + engine::Vector3(reach * sine, point.y, reach * cosine);
        blocker = Occupant(point, *BattleController::One);
    }
    return point;
}

float MovingTask::_spotGap() const {
    return GetInput<float>("spot_gap").value_or(kSpotGap);
}

int MovingTask::_spotDraws() const {
    return GetInput<int>("spot_draws").value_or(kMaxSpotDraws);
}

engine::TaskStatus ChangeArrivedTask::Tick() {
    // Both conditions must hold, so a leg already ended is not ended a second time.
    if (_entity && _entity->IsMoving() && _entity->IsMoveArrived()) {
        _entity->MoveArrived();
    }
    return engine::TaskStatus::Success;
}
