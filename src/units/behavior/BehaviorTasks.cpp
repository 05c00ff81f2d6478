/*
 * Ties strings to leaf types and to unit-kind constants in the engine's behaviour registry. The
 * leaves come in three groups that follow their headers: unit leaves, movement leaves and battle
 * leaves. The compiler checks the type given to a registration but not the string beside it, so a
 * renamed class needs its string changed by hand, and so does a tree that names it.
 */
#include "units/behavior/BehaviorTasks.h"

#include "units/TroopEntity.h"
#include "units/behavior/BattleTasks.h"
#include "units/behavior/MovementTasks.h"
#include "units/behavior/UnitTasks.h"

void RegisterBehaviorTasks() {
    using engine::BehaviorRegistry;
    // The unit kinds, for KindCheck and for scripts.
    BehaviorRegistry::RegisterEnum("BIDSolider", TroopEntity::BIDSolider);
    // The strings repeat the enumerators letter for letter, odd spellings included, since a tree
    // has to write exactly this text to match.
    BehaviorRegistry::RegisterEnum("BIDArmored", TroopEntity::BIDArmored);
    BehaviorRegistry::RegisterEnum("BIDTank", TroopEntity::BIDTank);
    BehaviorRegistry::RegisterEnum("BIDDefender", TroopEntity::BIDDefender);

    BehaviorRegistry::Register<DeathCheck>("DeathCheck");
    BehaviorRegistry::Register<DeathTask>("DeathTask");
    BehaviorRegistry::Register<MyCheck>("MyCheck");
    BehaviorRegistry::Register<EnemyCheck>("EnemyCheck");
    BehaviorRegistry::Register<KindCheck>("KindCheck");
    BehaviorRegistry::Register<EnemyInRangeCheck>("EnemyInRangeCheck");
    BehaviorRegistry::Register<NeedAimCheck>("NeedAimCheck");
    BehaviorRegistry::Register<AimTargetTask>("AimTargetTask");
    BehaviorRegistry::Register<AimReadyCheck>("AimReadyCheck");
    BehaviorRegistry::Register<FireIntervalCheck>("FireIntervalCheck");
    BehaviorRegistry::Register<FireTargetTask>("FireTargetTask");
    BehaviorRegistry::Register<NeedFireGapCheck>("NeedFireGapCheck");
    BehaviorRegistry::Register<FireGapTask>("FireGapTask");
    BehaviorRegistry::Register<NeedReloadCheck>("NeedReloadCheck");
    BehaviorRegistry::Register<ReloadTask>("ReloadTask");
    BehaviorRegistry::Register<WaitingTask>("WaitingTask");
    BehaviorRegistry::Register<DefenderProduceOverCheck>("DefenderProduceOverCheck");

    // These leaves look for a MovableEntity on the tree's object. Without one, MoveTask and
    // MovingTask answer Failure, while ChangeArrivedTask still answers Success.
    BehaviorRegistry::Register<HasArrivedCheck>("HasArrivedCheck");
    BehaviorRegistry::Register<HasMoveTargetCheck>("HasMoveTargetCheck");
    BehaviorRegistry::Register<MoveTask>("MoveTask");
    BehaviorRegistry::Register<MovingTask>("MovingTask");
    BehaviorRegistry::Register<ChangeArrivedTask>("ChangeArrivedTask");

    // Battle leaves bind the battle's controllers at wake instead of a unit component, so their
    // tree's object need not carry a unit.
    BehaviorRegistry::Register<InBattleCheck>("InBattleCheck");
    BehaviorRegistry::Register<BattleFailureCheck>("BattleFailureCheck");
    BehaviorRegistry::Register<BattleFailureTask>("BattleFailureTask");
    BehaviorRegistry::Register<BattleSuccessCheck>("BattleSuccessCheck");
    BehaviorRegistry::Register<BattleSuccessTask>("BattleSuccessTask");
    BehaviorRegistry::Register<CanProduceCheck>("CanProduceCheck");
    BehaviorRegistry::Register<NormalProduceCheck>("NormalProduceCheck");
    BehaviorRegistry::Register<NormalProduceTask>("NormalProduceTask");
    BehaviorRegistry::Register<RaidProduceCheck>("RaidProduceCheck");
    BehaviorRegistry::Register<RaidProduceTask>("RaidProduceTask");
    BehaviorRegistry::Register<ShowHandProduceCheck>("ShowHandProduceCheck");
    BehaviorRegistry::Register<ShowHandProduceTask>("ShowHandProduceTask");
}
