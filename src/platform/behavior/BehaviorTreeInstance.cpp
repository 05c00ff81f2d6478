#include "platform/behavior/BehaviorTreeInstance.h"

#include "platform/behavior/BehaviorNodeCatalog.h"

#include "engine_interfaces/Log.h"
#include "engine_interfaces/Prefetch.h"
#include "engine_interfaces/Time.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>

namespace engine {
namespace {

// The run state block follows the instance at the alignment operator new gives, which is all
// a leaf may ask for.
constexpr size_t kBlockOffset = (sizeof(BehaviorTreeInstance) + __STDCPP_DEFAULT_NEW_ALIGNMENT__ - 1) /
                                __STDCPP_DEFAULT_NEW_ALIGNMENT__ * __STDCPP_DEFAULT_NEW_ALIGNMENT__;

// A block of zero bytes is a tree at its start.
static_assert(static_cast<int>(TaskStatus::Inactive) == 0);

// Expects Success or Failure; anything but Success comes back as Success.
TaskStatus Opposite(TaskStatus status) {
    return status == TaskStatus::Success ? TaskStatus::Failure : TaskStatus::Success;
}

// A Switch case matches its variable as text, or as numbers when both read as numbers ("1" and
// "1.0", or an enum name and its value).
bool SameCase(const BehaviorValue& variable, const BehaviorValue& value) {
    const std::optional<double> left = BehaviorNumber(variable);
    const std::optional<double> right = BehaviorNumber(value);
    return left && right ? *left == *right : BehaviorText(variable) == BehaviorText(value);
}

}  // namespace

std::shared_ptr<BehaviorTreeInstance> BehaviorTreeInstance::Make(
    std::shared_ptr<const BehaviorTreeAsset> asset, GameObject& owner, BehaviorTree& tree) {
    // One allocation holds the instance and its block. kBlockOffset rounds the instance size up:
    // with an alignment of 16, a size of 104 gives (104 + 15) / 16 * 16 = 112.
    void* memory = ::operator new(kBlockOffset + asset->layout.size);
    auto* instance = new (memory) BehaviorTreeInstance(std::move(asset), owner, tree);
    return std::shared_ptr<BehaviorTreeInstance>(instance, &_destroy);
}

BehaviorTreeInstance::BehaviorTreeInstance(std::shared_ptr<const BehaviorTreeAsset> asset, GameObject& owner,
                                           BehaviorTree& tree)
    : _bytes(static_cast<uint32_t>(kBlockOffset + asset->layout.size)),
      _asset(std::move(asset)),
      _nodes(_asset->nodes.data()) {
    const BehaviorRunStateLayout& layout = _asset->layout;
    std::byte* block = reinterpret_cast<std::byte*>(this) + kBlockOffset;
    std::memset(block, 0, layout.leafPointers);
    _counters = reinterpret_cast<int32_t*>(block);
    _timers = reinterpret_cast<double*>(block + layout.timers);
    _statuses = reinterpret_cast<uint8_t*>(block + layout.statuses);
    _nodeFlags = reinterpret_cast<uint8_t*>(block + layout.nodeFlags);
    _pendingEvents = reinterpret_cast<uint8_t*>(block + layout.events);
    _leafFlags = reinterpret_cast<uint8_t*>(block + layout.leafFlags);
    _leafPointers = reinterpret_cast<BehaviorLeaf**>(block + layout.leafPointers);
    auto* entries = reinterpret_cast<BlackboardEntry*>(block + layout.entries);
    for (size_t i = 0; i < _asset->slots.size(); ++i) {
        new (entries + i) BlackboardEntry();
    }
    _blackboard.Attach(_asset->slots, entries);
    for (size_t i = 0; i < _asset->leaves.size(); ++i) {
        const BehaviorLeafSpec& spec = _asset->leaves[i];
        BehaviorLeaf* leaf = spec.type.factory(block + spec.offset);
        leaf->_owner = &owner;
        leaf->_tree = &tree;
        leaf->_source = &spec.source;
        leaf->_blackboard = &_blackboard;
        _leafPointers[i] = leaf;
    }
}

BehaviorTreeInstance::~BehaviorTreeInstance() {
    for (size_t i = 0; i < _asset->leaves.size(); ++i) {
        _leafPointers[i]->~BehaviorLeaf();
    }
    auto* entries = reinterpret_cast<BlackboardEntry*>(reinterpret_cast<std::byte*>(this) + kBlockOffset +
                                                       _asset->layout.entries);
    std::destroy_n(entries, _asset->slots.size());
}

// Counterpart of Make: raw operator new needs an explicit destructor call followed by raw operator
// delete.
void BehaviorTreeInstance::_destroy(BehaviorTreeInstance* instance) {
    instance->~BehaviorTreeInstance();
    ::operator delete(instance);
}

void BehaviorTreeInstance::PrefetchRunState() const {
    PrefetchSpan(this, _bytes);
}

TaskStatus BehaviorTreeInstance::Tick() {
    _ticking = true;
    const TaskStatus result = _tick(0);
    // Must drop before RequestHalt below, which would otherwise just raise the flag again.
    _ticking = false;
    if (_haltRequested) {
        _haltRequested = false;
        RequestHalt();
        return TaskStatus::Inactive;
    }
    if (result != TaskStatus::Running) {
        _clear(0);  // the root's children reset themselves when it finished
    }
    return result;
}

void BehaviorTreeInstance::RequestHalt() {
    if (_ticking) {
        _haltRequested = true;
        return;
    }
    // A leaf's halt hook may ask for a halt again (disabling its own tree); the reset in
    // progress already covers it.
    _ticking = true;
    _reset(0);
    _ticking = false;
    // A hook that asked for a halt during the reset raised this flag; left up, it would cut the
    // next tick short.
    _haltRequested = false;
}

// The event's position in the asset's list is also its flag's position. It is a flag, not a count:
// sending twice before a node consumes it triggers once.
bool BehaviorTreeInstance::SendEvent(std::string_view name) {
    const auto& events = _asset->events;
    auto found = std::find(events.begin(), events.end(), name);
    if (found == events.end()) {
        return false;
    }
    _pendingEvents[found - events.begin()] = 1;
    return true;
}

void BehaviorTreeInstance::ClearEvents() {
    std::fill_n(_pendingEvents, _asset->events.size(), 0);
}

TaskStatus BehaviorTreeInstance::_tick(uint32_t index) {
    const BehaviorNode& node = _nodes[index];
    const TaskStatus result =
        node.conditions ? _tickWithConditions(index, node) : node.Answer(_tickNode(index, node));
    if (result != TaskStatus::Skipped) {
        _statuses[index] = static_cast<uint8_t>(result);
    } else if (_status(index) == TaskStatus::Running) {
        _reset(index);  // nothing below it runs any more
    }
    return result;
}

TaskStatus BehaviorTreeInstance::_tickNode(uint32_t index, const BehaviorNode& node) {
    if (node.flags & BehaviorNode::kNumbersFromBlackboard) [[unlikely]] {
        return _tickWithEntryNumbers(index, node);
    }
    switch (node.type) {
        case NodeType::Sequence:
            return _tickSequence<TaskStatus::Failure, false>(index, node);
        case NodeType::Fallback:
            return _tickSequence<TaskStatus::Success, false>(index, node);
        case NodeType::AsyncSequence:
            return _tickSequence<TaskStatus::Failure, true>(index, node);
        case NodeType::AsyncFallback:
            return _tickSequence<TaskStatus::Success, true>(index, node);
        case NodeType::SequenceWithMemory:
            return _tickSequenceWithMemory(index, node);
        case NodeType::ReactiveSequence:
            return _tickReactive(node, TaskStatus::Failure);
        case NodeType::ReactiveFallback:
            return _tickReactive(node, TaskStatus::Success);
        case NodeType::Parallel:
            return _tickParallel(node);
        case NodeType::ParallelAll:
            return _tickParallelAll(node);
        case NodeType::IfThenElse:
            return _tickIfThenElse(node);
        case NodeType::WhileDoElse:
            return _tickWhileDoElse(node);
        case NodeType::TryCatch:
            return _tickTryCatch(index, node);
        case NodeType::Switch:
            return _tickSwitch(node);
        case NodeType::PassThrough:
            return _tickChild(node);
        case NodeType::Repeat:
            return _tickRepeat(node, TaskStatus::Success);
        case NodeType::RetryUntilSuccessful:
            return _tickRepeat(node, TaskStatus::Failure);
        case NodeType::KeepRunningUntilFailure:
            return _tickKeepRunningUntilFailure(node);
        case NodeType::Timeout:
            return _tickTimeout(index, node);
        case NodeType::Delay:
            return _tickDelay(index, node);
        case NodeType::RunOnce:
            return _tickRunOnce(node);
        case NodeType::WaitForEvent:
            return _tickWaitForEvent(node);
        case NodeType::Loop:
            return _tickLoop(index, node);
        case NodeType::EntryUpdated:
            return _tickEntryUpdated(index, node);
        case NodeType::AlwaysSuccess:
            return TaskStatus::Success;
        case NodeType::Sleep:
            return _tickSleep(index, node);
        case NodeType::SetBlackboard:
            return _tickSetBlackboard(index, node);
        case NodeType::UnsetBlackboard:
            _blackboard.Unset(static_cast<uint32_t>(_operandOf(node, 0).slot));
            return TaskStatus::Success;
        case NodeType::WasEntryUpdated:
            return _takeUpdate(node) ? TaskStatus::Success : TaskStatus::Failure;
        case NodeType::Script:
            return _runScript(index, static_cast<uint32_t>(node.first), "code") ? TaskStatus::Success
                                                                                : TaskStatus::Failure;
        case NodeType::ScriptCondition:
            return _scriptHolds(index, static_cast<uint32_t>(node.first), "code").value_or(false)
                       ? TaskStatus::Success
                       : TaskStatus::Failure;
        case NodeType::Precondition:
            return _tickPrecondition(index, node);
        case NodeType::Leaf:
            return _tickLeaf(node);
        case NodeType::AlwaysFailure:
            break;
    }
    return TaskStatus::Failure;
}

// Sequence (breakOn Failure) and Fallback (breakOn Success): resume at the running child. When
// it finishes, every child it ticked has finished too, so there is nothing to halt. The Async
// forms hand the frame back after each child that finished at its first tick, so a long row
// of instant children spreads over frames.
template <TaskStatus breakOn, bool yields>
TaskStatus BehaviorTreeInstance::_tickSequence(uint32_t index, const BehaviorNode& node) {
    int32_t& cursor = _counter(node);
    bool allSkipped = _status(index) != TaskStatus::Running;
    while (static_cast<uint32_t>(cursor) < node.childCount) {
        const uint32_t child = node.firstChild + static_cast<uint32_t>(cursor);
        const bool wasRunning = _status(child) == TaskStatus::Running;
        const TaskStatus result = _tick(child);
        if (_haltRequested || result == TaskStatus::Running) {
            return TaskStatus::Running;
        }
        if (result == breakOn) {
            cursor = 0;
            return breakOn;
        }
        allSkipped &= result == TaskStatus::Skipped;
        ++cursor;
        if (yields && result != TaskStatus::Skipped && !wasRunning &&
            static_cast<uint32_t>(cursor) < node.childCount) {
            return TaskStatus::Running;
        }
    }
    cursor = 0;
    return allSkipped ? TaskStatus::Skipped : Opposite(breakOn);
}

// A failure does not send it back to the first child: the next run starts again at the child
// that failed, and so does a run after a halt.
TaskStatus BehaviorTreeInstance::_tickSequenceWithMemory(uint32_t index, const BehaviorNode& node) {
    int32_t& cursor = _counter(node);
    bool allSkipped = _status(index) != TaskStatus::Running;
    while (static_cast<uint32_t>(cursor) < node.childCount) {
        const TaskStatus result = _tick(node.firstChild + static_cast<uint32_t>(cursor));
        if (_haltRequested || result == TaskStatus::Running) {
            return TaskStatus::Running;
        }
        if (result == TaskStatus::Failure) {
            return TaskStatus::Failure;
        }
        allSkipped &= result == TaskStatus::Skipped;
        ++cursor;
    }
    cursor = 0;
    return allSkipped ? TaskStatus::Skipped : TaskStatus::Success;
}

// Reactive forms start from the first child at every tick, so an earlier child that changes
// its answer aborts a later one that was running.
TaskStatus BehaviorTreeInstance::_tickReactive(const BehaviorNode& node, TaskStatus breakOn) {
    bool allSkipped = true;
    for (uint32_t i = 0; i < node.childCount; ++i) {
        const TaskStatus child = _tick(node.firstChild + i);
        if (_haltRequested) {
            return TaskStatus::Running;
        }
        if (child == TaskStatus::Running) {
            _resetChildren(node, i + 1);
            return TaskStatus::Running;
        }
        if (child == breakOn) {
            _resetChildren(node);
            return breakOn;
        }
        allSkipped &= child == TaskStatus::Skipped;
    }
    _resetChildren(node);
    return allSkipped ? TaskStatus::Skipped : Opposite(breakOn);
}

TaskStatus BehaviorTreeInstance::_tickParallel(const BehaviorNode& node) {
    const auto children = static_cast<int32_t>(node.childCount);
    int32_t& successes = _counter(node, 0);
    int32_t& failures = _counter(node, 1);
    int32_t skipped = 0;
    // Skipped children count toward success only when success_count is counted from the end
    // ("all of them"): a skipped child cannot stop the others from being all there is.
    const bool skippedCount = node.flags & BehaviorNode::kNegativeSuccessCount;
    for (uint32_t i = 0; i < node.childCount; ++i) {
        const TaskStatus before = _status(node.firstChild + i);
        if (before == TaskStatus::Success || before == TaskStatus::Failure) {
            continue;  // finished earlier in this run
        }
        const TaskStatus child = _tick(node.firstChild + i);
        if (_haltRequested) {
            return TaskStatus::Running;
        }
        successes += child == TaskStatus::Success ? 1 : 0;
        failures += child == TaskStatus::Failure ? 1 : 0;
        skipped += child == TaskStatus::Skipped ? 1 : 0;
        const bool succeeded = successes >= node.first || (skippedCount && successes + skipped >= node.first);
        const bool failed = failures >= node.second || children - failures < node.first;
        if (succeeded || failed) {
            _resetChildren(node);
            successes = 0;
            failures = 0;
            return succeeded ? TaskStatus::Success : TaskStatus::Failure;
        }
    }
    return skipped == children ? TaskStatus::Skipped : TaskStatus::Running;
}

// Every child runs to its end; then the failures decide.
TaskStatus BehaviorTreeInstance::_tickParallelAll(const BehaviorNode& node) {
    const auto children = static_cast<int32_t>(node.childCount);
    int32_t& finished = _counter(node, 0);
    int32_t& failures = _counter(node, 1);
    int32_t skipped = 0;
    for (uint32_t i = 0; i < node.childCount; ++i) {
        const TaskStatus before = _status(node.firstChild + i);
        if (before == TaskStatus::Success || before == TaskStatus::Failure) {
            continue;
        }
        const TaskStatus child = _tick(node.firstChild + i);
        if (_haltRequested) {
            return TaskStatus::Running;
        }
        finished += child == TaskStatus::Success || child == TaskStatus::Failure ? 1 : 0;
        failures += child == TaskStatus::Failure ? 1 : 0;
        skipped += child == TaskStatus::Skipped ? 1 : 0;
    }
    if (skipped == children) {
        return TaskStatus::Skipped;
    }
    if (skipped + finished < children) {
        return TaskStatus::Running;
    }
    const bool failed = failures >= node.first;
    _resetChildren(node);
    finished = 0;
    failures = 0;
    return failed ? TaskStatus::Failure : TaskStatus::Success;
}

// The condition (first child) is asked once; its branch then runs to its end.
TaskStatus BehaviorTreeInstance::_tickIfThenElse(const BehaviorNode& node) {
    int32_t& branch = _counter(node);
    if (branch == 0) {
        const TaskStatus condition = _tick(node.firstChild);
        if (_haltRequested || condition == TaskStatus::Running) {
            return TaskStatus::Running;
        }
        if (condition == TaskStatus::Skipped) {
            return TaskStatus::Skipped;
        }
        if (condition == TaskStatus::Failure && node.childCount == 2) {
            return TaskStatus::Failure;
        }
        branch = condition == TaskStatus::Success ? 1 : 2;
    }
    const TaskStatus result = _tick(node.firstChild + static_cast<uint32_t>(branch));
    if (_haltRequested || result == TaskStatus::Running) {
        return TaskStatus::Running;
    }
    branch = 0;
    return result;
}

// The condition is asked at every tick; when its answer changes, the branch that ran is halted.
TaskStatus BehaviorTreeInstance::_tickWhileDoElse(const BehaviorNode& node) {
    const TaskStatus condition = _tick(node.firstChild);
    if (_haltRequested || condition == TaskStatus::Running) {
        return TaskStatus::Running;
    }
    TaskStatus result = condition;
    if (condition == TaskStatus::Success) {
        if (node.childCount == 3) {
            _reset(node.firstChild + 2);
        }
        result = _tick(node.firstChild + 1);
    } else if (condition == TaskStatus::Failure && node.childCount == 3) {
        _reset(node.firstChild + 1);
        result = _tick(node.firstChild + 2);
    }
    if (_haltRequested || result == TaskStatus::Running) {
        return TaskStatus::Running;
    }
    _resetChildren(node);
    return result;
}

// The children but the last run as a sequence; when one fails, the last child (the catch) runs
// to its end and the node fails, whatever the catch answered.
TaskStatus BehaviorTreeInstance::_tickTryCatch(uint32_t index, const BehaviorNode& node) {
    int32_t& cursor = _counter(node, 0);
    int32_t& inCatch = _counter(node, 1);
    const uint32_t tries = node.childCount - 1;
    bool allSkipped = _status(index) != TaskStatus::Running;
    while (!inCatch && static_cast<uint32_t>(cursor) < tries) {
        const TaskStatus result = _tick(node.firstChild + static_cast<uint32_t>(cursor));
        if (_haltRequested || result == TaskStatus::Running) {
            return TaskStatus::Running;
        }
        if (result == TaskStatus::Failure) {
            inCatch = 1;
        } else {
            allSkipped &= result == TaskStatus::Skipped;
            ++cursor;
        }
    }
    if (inCatch) {
        const TaskStatus caught = _tick(node.firstChild + tries);
        if (_haltRequested || caught == TaskStatus::Running) {
            return TaskStatus::Running;
        }
    }
    _resetChildren(node);
    const bool failed = inCatch;
    cursor = 0;
    inCatch = 0;
    return failed ? TaskStatus::Failure : allSkipped ? TaskStatus::Skipped : TaskStatus::Success;
}

// The child of the first case equal to the variable runs, or the last child when none is; a
// change of case halts the child that ran.
TaskStatus BehaviorTreeInstance::_tickSwitch(const BehaviorNode& node) {
    const uint32_t cases = node.childCount - 1;
    uint32_t match = cases;
    const BehaviorValue& variable = _operand(node, 0);
    for (uint32_t i = 0; i < cases && !variable.IsEmpty(); ++i) {
        const BehaviorValue& value = _operand(node, 1 + i);
        if (!value.IsEmpty() && SameCase(variable, value)) {
            match = i;
            break;
        }
    }
    int32_t& running = _counter(node);  // 1 + the child that answered Running, 0 for none
    if (running != 0 && static_cast<uint32_t>(running - 1) != match) {
        _reset(node.firstChild + static_cast<uint32_t>(running - 1));
    }
    const TaskStatus result = _tick(node.firstChild + match);
    running = result == TaskStatus::Running ? static_cast<int32_t>(match + 1) : 0;
    return result;
}

TaskStatus BehaviorTreeInstance::_tickChild(const BehaviorNode& node) {
    const TaskStatus result = _tick(node.firstChild);
    if (_haltRequested) {
        return TaskStatus::Running;
    }
    if (result == TaskStatus::Success || result == TaskStatus::Failure) {
        _clear(node.firstChild);
    }
    return result;
}

// Repeat (repeatOn Success) and RetryUntilSuccessful (repeatOn Failure): the child runs again
// for as many cycles as asked (-1 without end). A child that finished at its first tick ends
// the tick there and the next cycle starts at the next tick, so an endless repeat of an
// instant child cannot hang the frame; a child that had been running starts its next cycle at
// once. A skipped child skips the node but keeps the cycles counted.
TaskStatus BehaviorTreeInstance::_tickRepeat(const BehaviorNode& node, TaskStatus repeatOn) {
    int32_t& cycles = _counter(node);
    const TaskStatus endsOn = Opposite(repeatOn);
    while (node.first == -1 || cycles < node.first) {
        const bool wasRunning = _status(node.firstChild) == TaskStatus::Running;
        const TaskStatus child = _tick(node.firstChild);
        if (_haltRequested || child == TaskStatus::Running) {
            return TaskStatus::Running;
        }
        if (child == TaskStatus::Skipped) {
            return TaskStatus::Skipped;
        }
        _clear(node.firstChild);
        if (child == endsOn) {
            cycles = 0;
            return endsOn;
        }
        ++cycles;
        if (!wasRunning && (node.first == -1 || cycles < node.first)) {
            return TaskStatus::Running;
        }
    }
    cycles = 0;
    return repeatOn;
}

// Its child's successes only start it over, at the next tick.
TaskStatus BehaviorTreeInstance::_tickKeepRunningUntilFailure(const BehaviorNode& node) {
    const TaskStatus child = _tickChild(node);
    return child == TaskStatus::Failure ? TaskStatus::Failure : TaskStatus::Running;
}

// A child still running `first` ms after the node started is halted and the node fails. 0 ms
// sets no limit.
TaskStatus BehaviorTreeInstance::_tickTimeout(uint32_t index, const BehaviorNode& node) {
    if (_status(index) != TaskStatus::Running) {
        _startClock(node);
    } else if (node.first > 0 && _elapsed(node) * 1000 >= node.first &&
               _status(node.firstChild) == TaskStatus::Running) {
        _reset(node.firstChild);
        return TaskStatus::Failure;
    }
    return _tickChild(node);
}

// Running for `first` ms from its start, then its child runs.
TaskStatus BehaviorTreeInstance::_tickDelay(uint32_t index, const BehaviorNode& node) {
    if (_status(index) != TaskStatus::Running) {
        _startClock(node);
    }
    if (_elapsed(node) * 1000 < node.first) {
        return TaskStatus::Running;
    }
    return _tickChild(node);
}

// The child runs to its end once per tree; afterwards the node answers Skipped, or what the
// child answered when `then_skip` is false.
TaskStatus BehaviorTreeInstance::_tickRunOnce(const BehaviorNode& node) {
    int32_t& kept = _counter(node);  // the child's final TaskStatus, 0 before
    if (kept != 0) {
        return node.first ? TaskStatus::Skipped : static_cast<TaskStatus>(kept);
    }
    const TaskStatus child = _tickChild(node);
    if (child == TaskStatus::Success || child == TaskStatus::Failure) {
        kept = static_cast<int32_t>(child);
    }
    return child;
}

TaskStatus BehaviorTreeInstance::_tickWaitForEvent(const BehaviorNode& node) {
    int32_t& triggered = _counter(node);
    if (triggered == 0) {
        uint8_t& pending = _pendingEvents[node.first];
        if (!pending) {
            return TaskStatus::Running;
        }
        pending = 0;
        triggered = 1;
    }
    const TaskStatus child = _tickChild(node);
    if (child != TaskStatus::Running) {
        triggered = 0;
    }
    return child;
}

// Running for `first` ms; 0 ms succeeds at once.
TaskStatus BehaviorTreeInstance::_tickSleep(uint32_t index, const BehaviorNode& node) {
    if (_status(index) != TaskStatus::Running) {
        if (node.first <= 0) {
            return TaskStatus::Success;
        }
        _startClock(node);
        return TaskStatus::Running;
    }
    return _elapsed(node) * 1000 >= node.first ? TaskStatus::Success : TaskStatus::Running;
}

// Takes the next value of its queue into `value` and runs its child with it, until a value
// fails or the queue is spent (then it answers `if_empty`). A written queue starts over at
// every run; one in an entry is used up, the entry keeping what is left.
TaskStatus BehaviorTreeInstance::_tickLoop(uint32_t index, const BehaviorNode& node) {
    if (_status(node.firstChild) != TaskStatus::Running) {
        BehaviorValue value;
        if (!_nextQueueValue(index, node, value)) {
            _counter(node) = 0;
            return _statusOperand(index, node, 1);
        }
        const int32_t output = _operandOf(node, 2).slot;
        std::string why;
        if (output >= 0 && !_blackboard.Set(static_cast<uint32_t>(output), value, why)) {
            _warnNode(index, "value " + why);
            _counter(node) = 0;
            return TaskStatus::Failure;
        }
    }
    const TaskStatus child = _tickChild(node);
    if (child == TaskStatus::Failure) {
        _counter(node) = 0;
        return TaskStatus::Failure;
    }
    return TaskStatus::Running;
}

bool BehaviorTreeInstance::_nextQueueValue(uint32_t index, const BehaviorNode& node, BehaviorValue& value) {
    if (node.first >= 0) {
        const std::vector<BehaviorValue>& queue = _asset->queues[static_cast<size_t>(node.first)];
        int32_t& taken = _counter(node);
        if (static_cast<size_t>(taken) >= queue.size()) {
            return false;
        }
        value = queue[static_cast<size_t>(taken++)];
        return true;
    }
    const auto slot = static_cast<uint32_t>(_operandOf(node, 0).slot);
    const std::string text = BehaviorText(_blackboard.Value(slot));
    if (text.empty()) {
        return false;
    }
    const size_t end = std::min(text.find(';'), text.size());
    std::string why;
    std::optional<BehaviorValue> next = ConvertBehaviorValue(BehaviorValue::String(text.substr(0, end)),
                                                             static_cast<PortType>(node.second), why);
    if (!next) {
        _warnNode(index, "queue " + why);
        return false;
    }
    value = std::move(*next);
    _blackboard.Set(slot, BehaviorValue::String(end < text.size() ? text.substr(end + 1) : std::string()),
                    why);
    return true;
}

// Runs its child when its entry was written since the node last looked (and while that child
// runs); otherwise answers Skipped (SkipUnlessUpdated) or Running (WaitValueUpdate).
TaskStatus BehaviorTreeInstance::_tickEntryUpdated(uint32_t /*index*/, const BehaviorNode& node) {
    if (_status(node.firstChild) != TaskStatus::Running && !_takeUpdate(node)) {
        return static_cast<TaskStatus>(node.first);
    }
    return _tickChild(node);
}

bool BehaviorTreeInstance::_takeUpdate(const BehaviorNode& node) {
    const auto slot = static_cast<uint32_t>(_operandOf(node, 0).slot);
    const auto version = static_cast<int32_t>(_blackboard.Version(slot));
    int32_t& seen = _counter(node);
    if (_blackboard.Value(slot).IsEmpty() || version == seen) {
        return false;
    }
    seen = version;
    return true;
}

// `value` (a text, or the value of the entry it names) goes to the entry `output_key` names.
TaskStatus BehaviorTreeInstance::_tickSetBlackboard(uint32_t index, const BehaviorNode& node) {
    const BehaviorValue& value = _operand(node, 0);
    if (value.IsEmpty()) {
        _warnNode(index, "value names an entry that holds nothing");
        return TaskStatus::Failure;
    }
    std::string why;
    if (!_blackboard.Set(static_cast<uint32_t>(_operandOf(node, 1).slot), value, why)) {
        _warnNode(index, why);
        return TaskStatus::Failure;
    }
    return TaskStatus::Success;
}

const BehaviorValue& BehaviorTreeInstance::_operand(const BehaviorNode& node, uint32_t port) const {
    const BehaviorOperand& operand = _operandOf(node, port);
    return operand.slot >= 0 ? _blackboard.Value(static_cast<uint32_t>(operand.slot)) : operand.literal;
}

const BehaviorOperand& BehaviorTreeInstance::_operandOf(const BehaviorNode& node, uint32_t port) const {
    return _asset->operands[node.operands + port];
}

TaskStatus BehaviorTreeInstance::_statusOperand(uint32_t index, const BehaviorNode& node, uint32_t port) {
    const BehaviorOperand& operand = _operandOf(node, port);
    if (operand.slot < 0) {
        return static_cast<TaskStatus>(operand.literal.number);  // checked when the tree was read
    }
    const BehaviorValue& value = _operand(node, port);
    if (const std::optional<TaskStatus> status = ParseStatusName(BehaviorText(value))) {
        return *status;
    }
    _warnNode(index,
              "a status must be SUCCESS, FAILURE, RUNNING or SKIPPED, not " + DescribeBehaviorValue(value));
    return TaskStatus::Failure;
}

// The conditions that hold before a node starts decide its answer without a tick; `_while`
// ends a running node. A script that fails to run fails the node.
TaskStatus BehaviorTreeInstance::_tickWithConditions(uint32_t index, const BehaviorNode& node) {
    const BehaviorConditions& conditions = _asset->conditions[node.conditions - 1];
    std::optional<TaskStatus> decided;
    const auto holds = [&](uint32_t script, const char* what) -> std::optional<bool> {
        return script ? _scriptHolds(index, script - 1, what) : std::nullopt;
    };
    if (_status(index) != TaskStatus::Running) {
        const std::pair<uint32_t, TaskStatus> before[] = {{conditions.failureIf, TaskStatus::Failure},
                                                          {conditions.successIf, TaskStatus::Success},
                                                          {conditions.skipIf, TaskStatus::Skipped}};
        const char* names[] = {"_failureIf", "_successIf", "_skipIf"};
        for (size_t i = 0; i < std::size(before) && !decided; ++i) {
            const std::optional<bool> held = holds(before[i].first, names[i]);
            if (before[i].first && !held) {
                decided = TaskStatus::Failure;
            } else if (held.value_or(false)) {
                decided = before[i].second;
            }
        }
    }
    if (!decided && conditions.whileTrue) {
        const std::optional<bool> held = holds(conditions.whileTrue, "_while");
        if (!held || !*held) {
            decided = held ? TaskStatus::Skipped : TaskStatus::Failure;
        }
    }
    if (decided && _status(index) == TaskStatus::Running) {
        _reset(index);
    }
    const TaskStatus result = decided ? *decided : node.Answer(_tickNode(index, node));
    if (_haltRequested) {
        return result;
    }
    if (result == TaskStatus::Success && conditions.onSuccess) {
        _runScript(index, conditions.onSuccess - 1, "_onSuccess");
    } else if (result == TaskStatus::Failure && conditions.onFailure) {
        _runScript(index, conditions.onFailure - 1, "_onFailure");
    }
    if ((result == TaskStatus::Success || result == TaskStatus::Failure) && conditions.post) {
        _runScript(index, conditions.post - 1, "_post");
    }
    return result;
}

// Asks `if` before its child starts; while the child runs it is not asked again.
TaskStatus BehaviorTreeInstance::_tickPrecondition(uint32_t index, const BehaviorNode& node) {
    if (_status(node.firstChild) != TaskStatus::Running) {
        const std::optional<bool> held = _scriptHolds(index, static_cast<uint32_t>(node.first), "if");
        if (!held) {
            return TaskStatus::Failure;
        }
        if (!*held) {
            return _statusOperand(index, node, 1);
        }
    }
    return _tickChild(node);
}

bool BehaviorTreeInstance::_runScript(uint32_t index, uint32_t script, const char* what) {
    BehaviorValue result;
    return _evaluate(index, script, what, result);
}

std::optional<bool> BehaviorTreeInstance::_scriptHolds(uint32_t index, uint32_t script, const char* what) {
    BehaviorValue result;
    if (!_evaluate(index, script, what, result)) {
        return std::nullopt;
    }
    const std::optional<bool> truth = BehaviorTruth(result);
    if (!truth) {
        _warnNode(index, std::string(what) + ": " + DescribeBehaviorValue(result) + " is not true or false");
    }
    return truth;
}

bool BehaviorTreeInstance::_evaluate(uint32_t index, uint32_t script, const char* what,
                                     BehaviorValue& result) {
    std::string why;
    if (!RunBehaviorScript(_asset->scripts[script], _blackboard, result, why)) {
        _warnNode(index, std::string(what) + ": " + why);
        return false;
    }
    return true;
}

// Kept out of _tickNode, whose every call would otherwise make room for the copy.
TaskStatus BehaviorTreeInstance::_tickWithEntryNumbers(uint32_t index, const BehaviorNode& node) {
    BehaviorNode resolved = node;
    if (!_readNumbers(index, resolved)) {
        return TaskStatus::Failure;
    }
    resolved.flags &= ~BehaviorNode::kNumbersFromBlackboard;
    return _tickNode(index, resolved);
}

// The Int, Msec and Bool ports of a node that reads them from entries.
bool BehaviorTreeInstance::_readNumbers(uint32_t index, BehaviorNode& node) {
    const std::span<const BuiltInPort> ports = BuiltInPortsOf(node.type, node.childCount);
    std::array<int32_t, 2> numbers{};
    for (uint32_t i = 0; i < ports.size() && i < numbers.size(); ++i) {
        std::string why;
        if (EntryTypeOf(ports[i].type) != PortType::Any &&
            !PortNumber(ports[i].type, _operand(node, i), numbers[i], why)) {
            _warnNode(index, std::string(ports[i].name) + " " + why);
            return false;
        }
    }
    std::string why;
    if (!SetNodeNumbers(node, numbers, why)) {
        _warnNode(index, why);
        return false;
    }
    return true;
}

void BehaviorTreeInstance::_warnNode(uint32_t index, const std::string& what) {
    if (!_nodeFlags[index]) {
        _nodeFlags[index] = 1;
        Log::Error(_asset->locations[index] + ": " + what);
    }
}

double BehaviorTreeInstance::_elapsed(const BehaviorNode& node) const {
    return Time::ScaledTime() - _timers[node.timer];
}

void BehaviorTreeInstance::_startClock(const BehaviorNode& node) {
    _timers[node.timer] = Time::ScaledTime();
}

TaskStatus BehaviorTreeInstance::_tickLeaf(const BehaviorNode& node) {
    const auto index = static_cast<uint32_t>(node.first);
    BehaviorLeaf& leaf = _leaf(index);
    if (!(_leafFlags[index] & kAwake)) {
        // Nothing lowers this flag, so OnAwake runs once per tree, at the leaf's first tick, and
        // not again after a halt.
        _leafFlags[index] |= kAwake;
        leaf.OnAwake();
        if (_haltRequested) {
            return TaskStatus::Inactive;  // never ticked, so nothing to halt
        }
    }
    const TaskStatus result = leaf.Tick();
    // Passed on, Inactive would match neither Running nor a break result, and a Sequence would
    // step past the leaf as if it had succeeded.
    if (result == TaskStatus::Inactive) {
        _warnOnce(index, "answered Inactive; read as Failure");
        return TaskStatus::Failure;
    }
    if (result == TaskStatus::Running && _asset->leaves[index].type.condition) {
        _warnOnce(index, "is a condition but answered Running; read as Failure");
        return TaskStatus::Failure;
    }
    return result;
}

void BehaviorTreeInstance::_reset(uint32_t index) {
    if (_status(index) == TaskStatus::Running) {
        _halt(index);
    }
    _clear(index);
}

void BehaviorTreeInstance::_halt(uint32_t index) {
    const BehaviorNode& node = _nodes[index];
    if (node.type == NodeType::Leaf) {
        if (!_orphaned) {
            _leaf(static_cast<uint32_t>(node.first)).OnHalt();
        }
    } else {
        if (node.type == NodeType::TryCatch && node.first && !_counter(node, 1)) {
            _haltIntoCatch(node);
        }
        _resetChildren(node);
        std::fill_n(_counters + node.counter, NeedsOf(node.type).counters, 0);
    }
    if (node.conditions && _asset->conditions[node.conditions - 1].onHalted) {
        _runScript(index, _asset->conditions[node.conditions - 1].onHalted - 1, "_onHalted");
    }
}

void BehaviorTreeInstance::_haltIntoCatch(const BehaviorNode& node) {
    const uint32_t catchChild = node.firstChild + node.childCount - 1;
    for (uint32_t child = node.firstChild; child < catchChild; ++child) {
        _reset(child);
    }
    _tick(catchChild);
}

// The halt hooks run in child order; no hook can see a status, so the children's statuses are
// cleared together afterwards.
void BehaviorTreeInstance::_resetChildren(const BehaviorNode& node, uint32_t from) {
    // `from` counts within the children: firstChild 5, childCount 3 and from 1 cover nodes 6 and
    // 7. When it equals childCount the range is empty.
    const uint32_t first = node.firstChild + from;
    const uint32_t end = node.firstChild + node.childCount;
    for (uint32_t child = first; child < end; ++child) {
        if (_status(child) == TaskStatus::Running) {
            _halt(child);
        }
    }
    std::fill(_statuses + first, _statuses + end, static_cast<uint8_t>(TaskStatus::Inactive));
}

void BehaviorTreeInstance::_clear(uint32_t index) {
    _statuses[index] = static_cast<uint8_t>(TaskStatus::Inactive);
}

// Both warnings share one bit, so a leaf logs at most one of them per tree, however often it is
// ticked.
void BehaviorTreeInstance::_warnOnce(uint32_t leaf, const std::string& what) {
    if (_leafFlags[leaf] & kWarned) {
        return;
    }
    _leafFlags[leaf] |= kWarned;
    const BehaviorNodeSource& source = _asset->leaves[leaf].source;
    Log::Error(source.location + ": " + source.type + " " + what);
}

}  // namespace engine
