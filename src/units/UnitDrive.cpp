/*
 * Shuts down the components that steer a unit, from decisions to path following and avoidance, and
 * reports a behaviour tree's state to a visitor.
 */
#include "units/UnitDrive.h"

#include "engine_interfaces/BehaviorTree.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/LocalAvoidance.h"
#include "engine_interfaces/PathFollower.h"
#include "engine_interfaces/PathRequester.h"
#include "engine_interfaces/StateVisitor.h"

void DetachUnitDrive(engine::GameObject& unit) {
    if (auto* tree = unit.GetComponent<engine::BehaviorTree>()) {
        tree->DisableBehavior();
        tree->SetEnabled(false);
    }
    if (auto* requester = unit.GetComponent<engine::PathRequester>()) {
        // Drops the path in progress before the requester is switched off.
        requester->CancelCurrentPath();
        requester->SetEnabled(false);
    }
    if (auto* follower = unit.GetComponent<engine::PathFollower>()) {
        follower->canMove = false;
        follower->SetEnabled(false);
    }
    if (auto* avoidance = unit.GetComponent<engine::LocalAvoidance>()) {
        avoidance->SetEnabled(false);
    }
}

// A null tree reports false and Inactive, so the visitor receives two fields in the same order
// either way.
void WalkTree(engine::StateVisitor& state, const engine::BehaviorTree* tree) {
    state.Field(tree != nullptr && tree->IsBehaviorEnabled());
    state.Field(tree != nullptr ? tree->ExecutionStatus() : engine::TaskStatus::Inactive);
}
