#pragma once
// One tree made from an asset: the run state of every node and the leaves of this tree.
//
// The node layout is shared with every other tree of the same asset. What is this tree's own,
// the nodes' statuses and counters, its pending events and its leaf objects, sits in one block
// right after the instance (laid out by the asset), so a tick walks a few neighbouring cache
// lines and allocates nothing.

#include "platform/behavior/BehaviorTreeAsset.h"
#include "platform/behavior/Blackboard.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace engine {

class BehaviorTreeInstance {
public:
    /// Makes a tree of `asset` with its leaves for `tree` on `owner`.
    static std::shared_ptr<BehaviorTreeInstance> Make(std::shared_ptr<const BehaviorTreeAsset> asset,
                                                      GameObject& owner, BehaviorTree& tree);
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
    /// Asks the processor to bring in all a tick reads of this tree, ahead of the tick.
    void PrefetchRunState() const;

private:
    enum LeafFlag : uint8_t { kAwake = 1, kWarned = 2 };

    BehaviorTreeInstance(std::shared_ptr<const BehaviorTreeAsset> asset, GameObject& owner,
                         BehaviorTree& tree);
    ~BehaviorTreeInstance();
    static void _destroy(BehaviorTreeInstance* instance);

    TaskStatus _tick(uint32_t index);
    /// What node `index` decides, before its answers are applied.
    TaskStatus _tickNode(uint32_t index, const BehaviorNode& node);
    template <TaskStatus breakOn, bool yields>
    [[gnu::always_inline]] TaskStatus _tickSequence(uint32_t index, const BehaviorNode& node);
    [[gnu::noinline]] TaskStatus _tickSequenceWithMemory(uint32_t index, const BehaviorNode& node);
    [[gnu::always_inline]] TaskStatus _tickReactive(const BehaviorNode& node, TaskStatus breakOn);
    [[gnu::always_inline]] TaskStatus _tickParallel(const BehaviorNode& node);
    [[gnu::noinline]] TaskStatus _tickParallelAll(const BehaviorNode& node);
    [[gnu::noinline]] TaskStatus _tickIfThenElse(const BehaviorNode& node);
    [[gnu::noinline]] TaskStatus _tickWhileDoElse(const BehaviorNode& node);
    [[gnu::noinline]] TaskStatus _tickTryCatch(uint32_t index, const BehaviorNode& node);
    [[gnu::noinline]] TaskStatus _tickSwitch(const BehaviorNode& node);
    [[gnu::always_inline]] TaskStatus _tickRepeat(const BehaviorNode& node, TaskStatus repeatOn);
    [[gnu::always_inline]] TaskStatus _tickKeepRunningUntilFailure(const BehaviorNode& node);
    [[gnu::noinline]] TaskStatus _tickTimeout(uint32_t index, const BehaviorNode& node);
    [[gnu::noinline]] TaskStatus _tickDelay(uint32_t index, const BehaviorNode& node);
    [[gnu::noinline]] TaskStatus _tickRunOnce(const BehaviorNode& node);
    [[gnu::always_inline]] TaskStatus _tickWaitForEvent(const BehaviorNode& node);
    [[gnu::noinline]] TaskStatus _tickSleep(uint32_t index, const BehaviorNode& node);
    [[gnu::noinline]] TaskStatus _tickLoop(uint32_t index, const BehaviorNode& node);
    bool _nextQueueValue(uint32_t index, const BehaviorNode& node, BehaviorValue& value);
    [[gnu::noinline]] TaskStatus _tickEntryUpdated(uint32_t index, const BehaviorNode& node);
    /// True (and noted) when the node's entry was written since it last looked.
    bool _takeUpdate(const BehaviorNode& node);
    [[gnu::noinline]] TaskStatus _tickSetBlackboard(uint32_t index, const BehaviorNode& node);
    /// The value of the node's `port`-th port: its entry's, or the one written.
    const BehaviorValue& _operand(const BehaviorNode& node, uint32_t port) const;
    const BehaviorOperand& _operandOf(const BehaviorNode& node, uint32_t port) const;
    TaskStatus _statusOperand(uint32_t index, const BehaviorNode& node, uint32_t port);
    [[gnu::noinline]] TaskStatus _tickWithEntryNumbers(uint32_t index, const BehaviorNode& node);
    [[gnu::noinline]] TaskStatus _tickWithConditions(uint32_t index, const BehaviorNode& node);
    [[gnu::noinline]] TaskStatus _tickPrecondition(uint32_t index, const BehaviorNode& node);
    /// Runs script `script` for node `index` (`what` names it in messages); false (logged once
    /// per node) when it fails.
    bool _runScript(uint32_t index, uint32_t script, const char* what);
    /// Whether the script's value is true; none (logged once per node) when it fails or its
    /// value is no truth value.
    std::optional<bool> _scriptHolds(uint32_t index, uint32_t script, const char* what);
    bool _evaluate(uint32_t index, uint32_t script, const char* what, BehaviorValue& result);
    /// Reads the numbers of a node whose ports name entries into `node`; false (logged) when
    /// they are none.
    bool _readNumbers(uint32_t index, BehaviorNode& node);
    /// Logs a problem of node `index`'s tick, once per node and tree.
    void _warnNode(uint32_t index, const std::string& what);
    [[gnu::always_inline]] TaskStatus _tickLeaf(const BehaviorNode& node);
    /// Ticks the only child; a finished child is made ready to start again.
    [[gnu::always_inline]] TaskStatus _tickChild(const BehaviorNode& node);
    /// Halts `index` if it runs and makes it ready to start again.
    void _reset(uint32_t index);
    /// Halts running node `index`: the leaf's hook, or the running nodes below it; its counters
    /// go back to zero. Its status is left to the caller.
    void _halt(uint32_t index);
    /// TryCatch asked to run its catch child when halted: the try children stop, the catch
    /// child ticks once.
    void _haltIntoCatch(const BehaviorNode& node);
    void _resetChildren(const BehaviorNode& node, uint32_t from = 0);
    /// Makes `index`, a node that does not run, ready to start again.
    void _clear(uint32_t index);
    /// [s] scaled time since node `node` started.
    double _elapsed(const BehaviorNode& node) const;
    void _startClock(const BehaviorNode& node);
    void _warnOnce(uint32_t leaf, const std::string& what);

    // The parts of the run state block. A node that does not run has its counters at zero:
    // every node zeroes them when it finishes and when it is halted, except its kept counters
    // (a node's memory over runs) and what a skipped Repeat or RetryUntilSuccessful counted. A
    // node's status tells exactly whether it runs; whether it finished is read only from the
    // children of a Parallel or ParallelAll (which clear them when they finish), so other
    // finished nodes may keep theirs. A skipped node keeps the status it had before.
    TaskStatus _status(uint32_t index) { return static_cast<TaskStatus>(_statuses[index]); }
    int32_t& _counter(const BehaviorNode& node, uint32_t which = 0) {
        return _counters[node.counter + which];
    }
    BehaviorLeaf& _leaf(uint32_t leaf) { return *_leafPointers[leaf]; }

    uint32_t _bytes;  ///< of the instance and its run state block
    bool _ticking = false;
    bool _haltRequested = false;
    bool _orphaned = false;
    std::shared_ptr<const BehaviorTreeAsset> _asset;
    const BehaviorNode* _nodes;
    int32_t* _counters;
    double* _timers;
    Blackboard _blackboard;
    uint8_t* _nodeFlags;
    uint8_t* _statuses;
    uint8_t* _pendingEvents;
    uint8_t* _leafFlags;
    BehaviorLeaf** _leafPointers;
};

}  // namespace engine
