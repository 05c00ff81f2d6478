#pragma once
// A one-part mobile unit: it aims by turning its whole body, and only while its follower does
// not drive it (arrived, halted for a fight, stopped or idle), so it never reports itself ready
// to fire while it travels. A move order makes it drop its target.

#include "units/MovableEntity.h"

class ArmoredEntity : public MovableEntity {
public:
    /// Starts a whole-body turn toward the fire target, only when standing still and not turning.
    void AimTarget() override;
    /// No turn toward the target runs, the unit stands still and is not turning.
    bool AimReady() const override;
    /// Not while a turn runs; otherwise the body is off the target by UnitTurn::kAimToleranceDegrees or
    /// more.
    bool NeedAim() const override;
    /// Kills an aiming turn, drops the fire target, then starts the leg.
    void MoveTo(engine::Vector3 target) override;
    void Walk(engine::StateVisitor& state) const override;

protected:
    void _turnKilled() override;

private:
    /// Arrived, or not driven by its follower (no path, or halted). Halted counts: an enemy
    /// halts when it takes a target, and a chase ends halted in range of its target; neither
    /// would ever fire if only an arrival let it turn.
    bool _standsStill() const;

    bool _aim = false;
};
