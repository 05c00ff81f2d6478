#pragma once
// Bases of the game's behaviour-tree leaves. When its tree first wakes it, a leaf takes the
// objects it works on (the unit on the tree's object, or the battle's controllers) and then
// runs its own hook InOnAwake(). A leaf whose unit is missing never acts on it.
//
// The unit component lives on the tree's object, so it outlives the leaf (the tree and its
// leaves go with that object): the pointer taken at wake stays valid.

#include "engine_interfaces/BehaviorTree.h"
#include "engine_interfaces/GameObject.h"
#include "units/MovableEntity.h"

class BaseManager;
class BattleController;
class GameController;

/// A leaf bound to the `Unit` component of its tree's object (null when there is none).
template <class RuntimeBase, class Unit>
class UnitLeaf : public RuntimeBase {
public:
    void OnAwake() final {
        _entity = this->Owner().template GetComponent<Unit>();
        if (_entity) {
            // Every tick of the tree reads the unit; the tree pass brings it in ahead.
            this->Tree().SetTickData(_entity, sizeof(Unit));
        }
        InOnAwake();
    }

protected:
    virtual void InOnAwake() {}
    Unit* _entity = nullptr;
};

class TroopCheck : public UnitLeaf<engine::BehaviorCondition, TroopEntity> {};
class TroopTask : public UnitLeaf<engine::BehaviorAction, TroopEntity> {};
class MovableTroopCheck : public UnitLeaf<engine::BehaviorCondition, MovableEntity> {};
class MovableTroopTask : public UnitLeaf<engine::BehaviorAction, MovableEntity> {};

/// A leaf bound to the battle's controllers (their single instances at wake).
template <class RuntimeBase>
class BattleLeaf : public RuntimeBase {
public:
    void OnAwake() final;

protected:
    virtual void InOnAwake() {}
    GameController* _gc = nullptr;
    BattleController* _bc = nullptr;
    BaseManager* _mm = nullptr;
};

class BattleCheck : public BattleLeaf<engine::BehaviorCondition> {};
class BattleTask : public BattleLeaf<engine::BehaviorAction> {};
