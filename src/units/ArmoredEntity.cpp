/*
 * Aims a unit by turning its whole body, with _aim marking that such a turn is running. AimTarget
 * sets the flag, and the turn's end, _turnKilled or a finished callback, clears it; while it is
 * set, AimReady and NeedAim both answer false.
 */
#include "units/ArmoredEntity.h"

#include "engine_interfaces/StateVisitor.h"
#include "units/UnitTurn.h"

void ArmoredEntity::AimTarget() {
    TroopEntity* target = GetFireTarget();
    if (!target || !_standsStill() || IsRotationing()) {
        return;
    }
    // Set before the turn starts, so a callback that ran at once would still leave it false.
    _aim = true;
    RotationWithAction(target->GetPosition(), [this] { _aim = false; });
}

bool ArmoredEntity::AimReady() const {
    return !_aim && _standsStill() && !IsRotationing();
}

bool ArmoredEntity::NeedAim() const {
    const TroopEntity* target = GetFireTarget();
    return !_aim && target && UnitTurn::IsOffTarget(Owner(), target->GetPosition());
}

void ArmoredEntity::MoveTo(engine::Vector3 target) {
    if (_aim) {
        _killTurn();
    }
    RemoveFireTarget();
    MovableEntity::MoveTo(target);
}

void ArmoredEntity::Walk(engine::StateVisitor& state) const {
    MovableEntity::Walk(state);
    state.Field(_aim);
}

bool ArmoredEntity::_standsStill() const {
    return IsMoveArrived() || !IsMoving();
}

void ArmoredEntity::_turnKilled() {
    _aim = false;
}
