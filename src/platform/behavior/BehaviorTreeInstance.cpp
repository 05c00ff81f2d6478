/*
 * Runs one behaviour tree. Tick goes from the root down through the shared node array: _tick
 * dispatches on the node type, composites and decorators recurse into _tick for their children,
 * and the statuses and counters left behind tell the next tick where to resume. A halt takes
 * another path, _reset to _halt to _resetChildren, and follows the recorded Running statuses down
 * to the leaves' hooks. A halt asked for during a tick only raises _haltRequested; the parents
 * test it after a child returns, so the recursion unwinds before Tick does the reset.
 */
#include "platform/behavior/BehaviorTreeInstance.h"

#include "engine_interfaces/Log.h"
#include "engine_interfaces/Prefetch.h"

#include <algorithm>
#include <cstring>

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

}  // namespace

std::shared_ptr<BehaviorTreeInstance> BehaviorTreeInstance::Make(
    std::shared_ptr<const BehaviorTreeAsset> asset, GameObject& owner, BehaviorTree& tree) {
    // One allocation holds the instance and its block. kBlockOffset rounds the instance size up:
    // with an alignment of 16, a size of 104 gives (104 + 15) / 16 * 16 = 112.
    void* memory = ::operator new(kBlockOffset + asset->layout.size);
    auto* instance = new (memory) BehaviorTreeInstance(std::move(asset), owner, tree);
    return std::shared_ptr<BehaviorTreeInstance>(instance, &_destroy);
}

// The initialisers run in the order the header declares the members: _bytes reads `asset` before
// it is moved away, and _nodes reads _asset after it is filled. Reordering those declarations
// would dereference an empty pointer.
BehaviorTreeInstance::BehaviorTreeInstance(std::shared_ptr<const BehaviorTreeAsset> asset, GameObject& owner,
                                           BehaviorTree& tree)
    : _bytes(static_cast<uint32_t>(kBlockOffset + asset->layout.size)),
      _asset(std::move(asset)),
      _nodes(_asset->nodes.data()) {
    const BehaviorRunStateLayout& layout = _asset->layout;
    std::byte* block = reinterpret_cast<std::byte*>(this) + kBlockOffset;
    // Zeroes everything below the leaf pointer table; the table and the leaves are written by the
    // loop below.
    std::memset(block, 0, layout.leafPointers);
    _counters = reinterpret_cast<int32_t*>(block);
    _statuses = reinterpret_cast<uint8_t*>(block + layout.statuses);
    _pendingEvents = reinterpret_cast<uint8_t*>(block + layout.events);
    _leafFlags = reinterpret_cast<uint8_t*>(block + layout.leafFlags);
    _leafPointers = reinterpret_cast<BehaviorLeaf**>(block + layout.leafPointers);
    for (size_t i = 0; i < _asset->leaves.size(); ++i) {
        const BehaviorLeafSpec& spec = _asset->leaves[i];
        BehaviorLeaf* leaf = spec.type.factory(block + spec.offset);
        // Set only after the factory returns, so a leaf's constructor cannot use them; OnAwake is
        // the first hook that can. The source points into the asset, which _asset keeps alive.
        leaf->_owner = &owner;
        leaf->_tree = &tree;
        leaf->_source = &spec.source;
        _leafPointers[i] = leaf;
    }
}

// The leaves live inside the block, so they get bare destructor calls and no delete. OnHalt is not
// called here, even for a running leaf.
BehaviorTreeInstance::~BehaviorTreeInstance() {
    for (size_t i = 0; i < _asset->leaves.size(); ++i) {
        _leafPointers[i]->~BehaviorLeaf();
    }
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

// The answers are applied before the status is stored, so parent and status agree: a leaf under an
// Inverter that succeeds is recorded as Failure.
TaskStatus BehaviorTreeInstance::_tick(uint32_t index) {
    const BehaviorNode& node = _nodes[index];
    const TaskStatus result = node.Answer(_tickNode(node));
    _statuses[index] = static_cast<uint8_t>(result);
    return result;
}

TaskStatus BehaviorTreeInstance::_tickNode(const BehaviorNode& node) {
    switch (node.type) {
        case NodeType::Sequence:
            return _tickSequence(node, TaskStatus::Failure);
        case NodeType::Fallback:
            return _tickSequence(node, TaskStatus::Success);
        case NodeType::ReactiveSequence:
            return _tickReactive(node, TaskStatus::Failure);
        case NodeType::ReactiveFallback:
            return _tickReactive(node, TaskStatus::Success);
        case NodeType::Parallel:
            return _tickParallel(node);
        case NodeType::Repeat:
            return _tickRepeat(node);
        case NodeType::WaitForEvent:
            return _tickWaitForEvent(node);
        case NodeType::AlwaysSuccess:
            return TaskStatus::Success;
        case NodeType::Leaf:
            return _tickLeaf(node);
        case NodeType::AlwaysFailure:
            break;
    }
    return TaskStatus::Failure;
}

// Sequence (breakOn Failure) and Fallback (breakOn Success): resume at the running child. When
// it finishes, every child it ticked has finished too, so there is nothing to halt.
TaskStatus BehaviorTreeInstance::_tickSequence(const BehaviorNode& node, TaskStatus breakOn) {
    // Index of the child to resume at. With children A, B, C and B running, the cursor stays 1,
    // and the next tick starts at B without asking A again.
    int32_t& cursor = _counter(node);
    while (static_cast<uint32_t>(cursor) < node.childCount) {
        const TaskStatus child = _tick(node.firstChild + static_cast<uint32_t>(cursor));
        // Answering Running on a halt keeps this node marked as running, so the reset from the
        // root descends through it and zeroes the cursor.
        if (_haltRequested || child == TaskStatus::Running) {
            return TaskStatus::Running;
        }
        if (child == breakOn) {
            cursor = 0;
            return breakOn;
        }
        ++cursor;
    }
    cursor = 0;
    return Opposite(breakOn);
}

// Reactive forms start from the first child at every tick, so an earlier child that changes
// its answer aborts a later one that was running.
TaskStatus BehaviorTreeInstance::_tickReactive(const BehaviorNode& node, TaskStatus breakOn) {
    for (uint32_t i = 0; i < node.childCount; ++i) {
        const TaskStatus child = _tick(node.firstChild + i);
        if (_haltRequested) {
            return TaskStatus::Running;
        }
        if (child == TaskStatus::Running) {
            // Earlier children have finished in this tick, so only later ones can still run. If C
            // ran last tick and B runs now, `from` is 2 and C is halted.
            _resetChildren(node, i + 1);
            return TaskStatus::Running;
        }
        if (child == breakOn) {
            _resetChildren(node);
            return breakOn;
        }
    }
    _resetChildren(node);
    return Opposite(breakOn);
}

TaskStatus BehaviorTreeInstance::_tickParallel(const BehaviorNode& node) {
    const auto children = static_cast<int32_t>(node.childCount);
    int32_t& successes = _counter(node, 0);
    int32_t& failures = _counter(node, 1);
    for (uint32_t i = 0; i < node.childCount; ++i) {
        // The children's statuses remember who has finished, so they must survive between ticks
        // until the Parallel itself ends.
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
        const bool succeeded = successes >= node.first;
        // Fails as soon as success is out of reach: with 3 children, 2 successes needed and 3
        // failures allowed for, two failures leave 3 - 2 = 1 < 2. The test follows each child, so
        // later ones may go unticked.
        const bool failed = failures >= node.second || children - failures < node.first;
        if (succeeded || failed) {
            _resetChildren(node);
            successes = 0;
            failures = 0;
            return succeeded ? TaskStatus::Success : TaskStatus::Failure;
        }
    }
    // Once all children have finished, children - failures equals successes and one of the tests
    // above has fired, so Running here means some child still runs.
    return TaskStatus::Running;
}

// `first` is the number of cycles: 0 succeeds without ticking the child and -1 never ends by
// count. At most one cycle finishes per tick.
TaskStatus BehaviorTreeInstance::_tickRepeat(const BehaviorNode& node) {
    if (node.first == 0) {
        return TaskStatus::Success;
    }
    const TaskStatus child = _tick(node.firstChild);
    if (_haltRequested || child == TaskStatus::Running) {
        return TaskStatus::Running;
    }
    _clear(node.firstChild);
    int32_t& cycles = _counter(node);
    if (child == TaskStatus::Failure) {
        cycles = 0;
        return TaskStatus::Failure;
    }
    if (node.first == -1) {
        return TaskStatus::Running;  // the next cycle starts at the next tick
    }
    // With 3 cycles and a child that succeeds at once, two ticks answer Running and the third
    // answers Success.
    if (++cycles >= node.first) {
        cycles = 0;
        return TaskStatus::Success;
    }
    return TaskStatus::Running;
}

TaskStatus BehaviorTreeInstance::_tickWaitForEvent(const BehaviorNode& node) {
    // Remembers that the event was consumed, so the child can run over several ticks. An event
    // sent meanwhile stays pending for the next run.
    int32_t& triggered = _counter(node);
    if (triggered == 0) {
        uint8_t& pending = _pendingEvents[node.first];
        if (!pending) {
            return TaskStatus::Running;
        }
        // Nodes waiting for the same name share this flag, so the first one ticked takes the
        // event.
        pending = 0;
        triggered = 1;
    }
    const TaskStatus child = _tick(node.firstChild);
    if (_haltRequested || child == TaskStatus::Running) {
        return TaskStatus::Running;
    }
    _clear(node.firstChild);
    triggered = 0;
    return child;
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
        return;
    }
    _resetChildren(node);
    // Makes a halted node start over: cursor, cycles, Parallel counts and the consumed event are
    // forgotten.
    std::fill_n(_counters + node.counter, CountersOf(node.type), 0);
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
