#pragma once
// A one-part mobile unit: it aims by turning its whole body, and only once it has arrived, so
// it never reports itself ready to fire while it travels. A move order makes it drop its
// target.

#include "units/MovableEntity.h"

class ArmoredEntity : public MovableEntity {
public:
    /// Starts a whole-body turn toward the fire target, only when arrived and not turning.
    void AimTarget() override;
    /// No turn toward the target runs, the unit has arrived and is not turning.
    bool AimReady() override;
    /// Not while a turn runs; otherwise the body is off the target by TurretAim::kAimToleranceDegrees or
    /// more.
    bool NeedAim() override;
    /// Kills an aiming turn, drops the fire target, then starts the leg.
    void MoveTo(engine::Vector3 target) override;

private:
    bool _aim = false;
};
