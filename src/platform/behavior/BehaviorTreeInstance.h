#pragma once
// One tree made from an asset: the run state of every node and the leaves of this tree.
//
// The node layout is shared with every other tree of the same asset; the state kept here is a
// few words per node, so a tick touches only this tree's own arrays and allocates nothing.

#include "platform/behavior/BehaviorTreeAsset.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace engine {

class BehaviorTreeInstance {
public:
    /// Makes the leaves of `asset` for `tree` on `owner`.
    BehaviorTreeInstance(std::shared_ptr<const BehaviorTreeAsset> asset, GameObject& owner,
                         BehaviorTree& tree);
    ~BehaviorTreeInstance();
    BehaviorTreeInstance(const BehaviorTreeInstance&) = delete;
    BehaviorTreeInstance& operator=(const BehaviorTreeInstance&) = delete;

    /// Ticks the root once. Running, or the root's result (the tree is then reset, ready to
    /// start over); Inactive when a halt was requested during the tick.
    TaskStatus Tick();
    /// Halts every running node and resets the tree to its start. During a tick of this tree
    /// the halt waits until the leaf that asked returns, and the rest of the tick is skipped.
    void RequestHalt();
    /// Marks event `name` pending; false when no node of this tree waits for it.
    bool SendEvent(std::string_view name);
    void ClearEvents();
    /// Its tree component is gone (its object was destroyed during this tree's tick): halting
    /// from now on resets the nodes without calling the leaves' halt hooks, whose owner is gone.
    void Orphan() { _orphaned = true; }

private:
    struct NodeState {
        TaskStatus status = TaskStatus::Inactive;
        uint32_t cursor = 0;    ///< Sequence/Fallback: running child; WaitForEvent: 1 once triggered
        int32_t successes = 0;  ///< Parallel; Repeat: finished cycles
        int32_t failures = 0;   ///< Parallel
    };
    struct LeafState {
        std::unique_ptr<BehaviorLeaf> leaf;
        bool awake = false;
        bool warned = false;  ///< a fault of this leaf has been logged
    };

    TaskStatus _tick(uint32_t index);
    TaskStatus _tickNode(uint32_t index);
    TaskStatus _tickSequence(const BehaviorNode& node, NodeState& state, TaskStatus breakOn);
    TaskStatus _tickReactive(const BehaviorNode& node, TaskStatus breakOn);
    TaskStatus _tickParallel(const BehaviorNode& node, NodeState& state);
    TaskStatus _tickRepeat(const BehaviorNode& node, NodeState& state);
    TaskStatus _tickWaitForEvent(const BehaviorNode& node, NodeState& state);
    TaskStatus _tickLeaf(const BehaviorNode& node);
    /// Halts `index` if it runs and makes it ready to start again.
    void _reset(uint32_t index);
    void _resetChildren(const BehaviorNode& node, uint32_t from = 0);
    void _warnOnce(LeafState& leaf, const std::string& what);

    std::shared_ptr<const BehaviorTreeAsset> _asset;
    std::vector<NodeState> _states;
    std::vector<LeafState> _leaves;
    std::vector<uint8_t> _pendingEvents;  ///< one per asset event
    bool _ticking = false;
    bool _haltRequested = false;
    bool _orphaned = false;
};

}  // namespace engine
