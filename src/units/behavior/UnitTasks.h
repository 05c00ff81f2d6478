#pragma once
// Leaves on any unit: death, side, combat pacing, and the construction of defence buildings.
// Conditions answer Success or Failure, actions Success (or Running / Failure as noted).

#include "units/behavior/TroopLeaves.h"

class DefenderEntity;

/// Success when the unit's hit points are 0 or less; Failure for a missing unit.
class DeathCheck : public TroopCheck {
public:
    engine::TaskStatus Tick() override;
};
/// The unit dies (its only way to die, apart from the headquarters).
class DeathTask : public TroopTask {
public:
    engine::TaskStatus Tick() override;
};
class MyCheck : public TroopCheck {
public:
    engine::TaskStatus Tick() override;
};
class EnemyCheck : public TroopCheck {
public:
    engine::TaskStatus Tick() override;
};
/// Success when the unit is of the kind in port `kind` (its BID: a number or one of the names
/// BIDSolider, BIDArmored, BIDTank, BIDDefender), so one tree can branch by kind.
class KindCheck : public TroopCheck {
public:
    static std::vector<engine::BehaviorPort> ProvidedPorts();
    engine::TaskStatus Tick() override;
};
/// Target acquisition: Success while a fire target is held or has just been taken. A lost
/// target is removed (and a halted movable unit drives on); otherwise the first enemy in
/// range and in sight becomes the target, unless an ordered target is set, in which case only
/// that one is accepted.
class EnemyInRangeCheck : public TroopCheck {
public:
    engine::TaskStatus Tick() override;

protected:
    void InOnAwake() override;

private:
    engine::TaskStatus _keepTarget();
    MovableEntity* _movable = nullptr;
};
class NeedAimCheck : public TroopCheck {
public:
    engine::TaskStatus Tick() override;
};
/// Starts aiming and answers Failure, always: the sequence holding it ends there this tick.
class AimTargetTask : public TroopTask {
public:
    engine::TaskStatus Tick() override;
};
class AimReadyCheck : public TroopCheck {
public:
    engine::TaskStatus Tick() override;
};
/// Success once more than the record's Interval of real time has passed since the last shot.
class FireIntervalCheck : public TroopCheck {
public:
    engine::TaskStatus Tick() override;
};
/// Fires one shot when a fire target is held and still in range; Failure otherwise.
class FireTargetTask : public TroopTask {
public:
    engine::TaskStatus Tick() override;
};
class NeedFireGapCheck : public TroopCheck {
public:
    engine::TaskStatus Tick() override;
};
class FireGapTask : public TroopTask {
public:
    engine::TaskStatus Tick() override;
};
class NeedReloadCheck : public TroopCheck {
public:
    engine::TaskStatus Tick() override;
};
class ReloadTask : public TroopTask {
public:
    engine::TaskStatus Tick() override;
};
/// Running, always: keeps a branch alive without doing anything.
class WaitingTask : public TroopTask {
public:
    engine::TaskStatus Tick() override;
};
/// Success once the defence building is finished; Failure while it builds, and always on a
/// tree that is not a defence building's.
class DefenderProduceOverCheck : public TroopCheck {
public:
    engine::TaskStatus Tick() override;

protected:
    void InOnAwake() override;

private:
    DefenderEntity* _defender = nullptr;
};
