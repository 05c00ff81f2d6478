/*
 * Turns part 0 toward the fire target through UnitTurn, carrying _aim and _turretTurn from call to
 * call, while the inherited movement code steers the whole unit.
 */
#include "units/TankEntity.h"

#include "engine_interfaces/StateVisitor.h"
#include "tables/TroopInfo.h"
#include "units/UnitTurn.h"

void TankEntity::AimTarget() {
    UnitTurn::AimPart(GetGo(0), GetFireTarget(), _info->UpRoration, _aim, _turretTurn);
}

bool TankEntity::AimReady() const {
    return !_aim;
}

bool TankEntity::NeedAim() const {
    return UnitTurn::PartNeedsAim(GetGo(0), GetFireTarget(), _aim);
}

void TankEntity::RemoveFireTargetAfter() {
    MovableEntity::RemoveFireTargetAfter();
    _aim = false;
    // A unit without a second part leaves part 0 at its angle.
    if (GetGo(1) && GetGo(0)) {
        UnitTurn::TurnBack(*GetGo(0), _turretTurn);
    }
}

void TankEntity::Walk(engine::StateVisitor& state) const {
    MovableEntity::Walk(state);
    state.Field(_aim);
    state.Field(_turretTurn.IsActive());
}
