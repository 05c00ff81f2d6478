#pragma once
// Leaves of movable units: arrival, starting the queued leg, and watching a leg in progress.

#include "engine_interfaces/Math.h"
#include "units/behavior/TroopLeaves.h"

/// On arrival: MoveArrived() and Success; else Failure.
class HasArrivedCheck : public MovableTroopCheck {
public:
    engine::TaskStatus Tick() override;
};
/// Failure, always.
class HasMoveTargetCheck : public MovableTroopCheck {
public:
    engine::TaskStatus Tick() override;
};
/// Starts the first queued leg; Failure for a missing unit.
class MoveTask : public MovableTroopTask {
public:
    engine::TaskStatus Tick() override;
};
/// Watches the current leg: Success on arrival, else Running. When the destination is taken
/// by another unit, the leg is moved to a free spot beside that unit.
///
/// Ports (read when a destination is taken): `spot_gap` [world units], the gap kept between a
/// new spot and the occupant's reach (2 × its radius); `spot_draws`, the free spots tried around
/// occupants before the last one drawn is kept anyway (a crowd can leave no free spot; the
/// search must end).
class MovingTask : public MovableTroopTask {
public:
    static constexpr int kMaxSpotDraws = 16;  ///< `spot_draws` when the tree does not set it
    static constexpr float kSpotGap = 0.1f;   ///< `spot_gap` when the tree does not set it

    static std::vector<engine::BehaviorPort> ProvidedPorts();
    engine::TaskStatus Tick() override;

private:
    /// A point near the occupied `point`, free of other units when one is found within
    /// kMaxSpotDraws draws.
    engine::Vector3 _findFreeSpot(engine::Vector3 point, const TroopEntity& occupant) const;
    float _spotGap() const;
    int _spotDraws() const;
};
/// Ends a leg that is still marked moving once the end is reached; Success, always.
class ChangeArrivedTask : public MovableTroopTask {
public:
    engine::TaskStatus Tick() override;
};
