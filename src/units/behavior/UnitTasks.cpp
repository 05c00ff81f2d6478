/*
 * Turns questions about a unit into tree answers and tree decisions into calls on that unit. The
 * combat leaves share the unit's fire target: EnemyInRangeCheck takes or drops it, and
 * FireTargetTask tests it again before the shot. A missing unit makes the conditions fail, whereas
 * several actions still answer Success so that their sequence goes on.
 */
#include "units/behavior/UnitTasks.h"

#include "engine_interfaces/Time.h"
#include "units/DefenderEntity.h"
#include "units/MovableEntity.h"
#include "units/TroopEntity.h"

namespace {

engine::TaskStatus Answer(bool success) {
    return success ? engine::TaskStatus::Success : engine::TaskStatus::Failure;
}

}  // namespace

engine::TaskStatus DeathCheck::Tick() {
    return Answer(_entity && _entity->GetCurrentHP() <= 0);
}

engine::TaskStatus DeathTask::Tick() {
    // A unit dies once: its death takes it out of the registries and turns it into a wreck.
    if (_entity && !_entity->IsDead()) {
        _entity->Dead();
    }
    return engine::TaskStatus::Success;
}

engine::TaskStatus MyCheck::Tick() {
    return Answer(_entity && _entity->IsMy());
}

engine::TaskStatus EnemyCheck::Tick() {
    // Not the plain opposite of MyCheck: for a missing unit both answer Failure.
    return Answer(_entity && !_entity->IsMy());
}

std::vector<engine::BehaviorPort> KindCheck::ProvidedPorts() {
    // The port has no default, so a tree that leaves `kind` unset gets Failure from Tick()
    // whatever the unit is.
    return {engine::BehaviorPort::Input("kind", engine::PortType::Int, std::nullopt,
                                        "the unit kind (BID) to match")};
}

engine::TaskStatus KindCheck::Tick() {
    const std::optional<int> kind = GetInput<int>("kind");
    return Answer(_entity && kind && _entity->GetBID() == *kind);
}

void EnemyInRangeCheck::InOnAwake() {
    // The cast is done once at wake. It gives null for a missing unit or one that cannot move, and
    // _keepTarget() then skips the drive.
    _movable = dynamic_cast<MovableEntity*>(_entity);
}

engine::TaskStatus EnemyInRangeCheck::Tick() {
    if (!_entity) {
        return engine::TaskStatus::Failure;
    }
    // A held target is dealt with first. If it is lost, this tick ends in Failure and a new one is
    // sought on a later tick.
    if (_entity->GetFireTarget()) {
        return _keepTarget();
    }
    return Answer(_entity->AcquireFireTarget());
}

engine::TaskStatus EnemyInRangeCheck::_keepTarget() {
    if (_entity->FireTargetStillInRange()) {
        return engine::TaskStatus::Success;
    }
    _entity->RemoveFireTarget();
    if (_movable) {
        _movable->ContinueMove();
    }
    return engine::TaskStatus::Failure;
}

engine::TaskStatus NeedAimCheck::Tick() {
    return Answer(_entity && _entity->NeedAim());
}

engine::TaskStatus AimTargetTask::Tick() {
    if (_entity) {
        _entity->AimTarget();
    }
    return engine::TaskStatus::Failure;
}

engine::TaskStatus AimReadyCheck::Tick() {
    return Answer(_entity && _entity->AimReady());
}

engine::TaskStatus FireIntervalCheck::Tick() {
    // The comparison is strict: with an interval of 2 s and a last shot at 10 s, the answer at
    // exactly 12 s is still Failure.
    return Answer(_entity &&
                  _entity->GetFireInterval() < engine::Time::RealTime() - _entity->GetLastFireTime());
}

engine::TaskStatus FireTargetTask::Tick() {
    // The range is tested again here because the target may have moved since it was acquired.
    if (!_entity || !_entity->GetFireTarget() || !_entity->FireTargetStillInRange()) {
        return engine::TaskStatus::Failure;
    }
    _entity->FireTarget();
    return engine::TaskStatus::Success;
}

engine::TaskStatus NeedFireGapCheck::Tick() {
    return Answer(_entity && _entity->NeedFireGap());
}

engine::TaskStatus FireGapTask::Tick() {
    if (_entity) {
        _entity->FireGap();
    }
    return engine::TaskStatus::Success;
}

engine::TaskStatus NeedReloadCheck::Tick() {
    return Answer(_entity && _entity->NeedReload());
}

engine::TaskStatus ReloadTask::Tick() {
    if (_entity) {
        _entity->Reload();
    }
    return engine::TaskStatus::Success;
}

engine::TaskStatus WaitingTask::Tick() {
    return engine::TaskStatus::Running;
}

void DefenderProduceOverCheck::InOnAwake() {
    _defender = dynamic_cast<DefenderEntity*>(_entity);
}

engine::TaskStatus DefenderProduceOverCheck::Tick() {
    // `_defender` is null on other kinds of unit, which therefore fail here just as an unfinished
    // building does.
    return Answer(_defender && !_defender->IsBuilding());
}
