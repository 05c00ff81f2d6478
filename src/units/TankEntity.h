#pragma once
// A multi-part mobile unit: its main part is a turret that turns toward the target, also while
// the hull drives, and turns back to straight ahead when the target goes.

#include "engine_interfaces/Tween.h"
#include "units/MovableEntity.h"

class TankEntity : public MovableEntity {
public:
    void AimTarget() override;
    bool AimReady() const override;
    bool NeedAim() const override;
    /// Drives on if halted short of a destination, then turns the turret back.
    void RemoveFireTargetAfter() override;
    void Walk(engine::StateVisitor& state) const override;

private:
    bool _aim = false;
    engine::Tween _turretTurn;  ///< the turret's running turn, if any
};
