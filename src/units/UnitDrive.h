#pragma once
// The components that make a unit decide and move: its behaviour tree, path requester, path
// follower and local avoidance, all on the unit's own object.

namespace engine {
class BehaviorTree;
class GameObject;
class StateVisitor;
}  // namespace engine

/// A unit that died stops deciding and leaves navigation: its tree is stopped, a pending path
/// request is dropped, and the four components are switched off, so the wreck neither ticks
/// nor drives nor stands in other units' way. Components the object lacks are skipped.
void DetachUnitDrive(engine::GameObject& unit);

/// Walks whether the unit's tree runs and how its last tick ended; a unit without a tree walks
/// as one whose tree never ran.
void WalkTree(engine::StateVisitor& state, const engine::BehaviorTree* tree);
