#pragma once
// Leaves of the battle tree: whether the battle runs, its end in defeat or victory, and the
// enemy's production (through the battle's barracks, normal or endless).

#include "units/behavior/TroopLeaves.h"

class BarracksManager;

class InBattleCheck : public BattleCheck {
public:
    engine::TaskStatus Tick() override;
};
/// Success once the player's headquarters has fallen.
class BattleFailureCheck : public BattleCheck {
public:
    engine::TaskStatus Tick() override;
};
class BattleFailureTask : public BattleTask {
public:
    engine::TaskStatus Tick() override;
};
/// Only in a normal battle: Success once the enemy has no troops and no budget left.
class BattleSuccessCheck : public BattleCheck {
public:
    engine::TaskStatus Tick() override;
};
class BattleSuccessTask : public BattleTask {
public:
    engine::TaskStatus Tick() override;
};
class CanProduceCheck : public BattleCheck {
public:
    engine::TaskStatus Tick() override;
};
class NormalProduceCheck : public BattleCheck {
public:
    engine::TaskStatus Tick() override;
};
class NormalProduceTask : public BattleTask {
public:
    engine::TaskStatus Tick() override;
};
class RaidProduceCheck : public BattleCheck {
public:
    engine::TaskStatus Tick() override;
};
class RaidProduceTask : public BattleTask {
public:
    engine::TaskStatus Tick() override;
};
class ShowHandProduceCheck : public BattleCheck {
public:
    engine::TaskStatus Tick() override;
};
class ShowHandProduceTask : public BattleTask {
public:
    engine::TaskStatus Tick() override;
};
