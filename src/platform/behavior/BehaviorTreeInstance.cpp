#include "platform/behavior/BehaviorTreeInstance.h"

#include "engine_interfaces/Log.h"

#include <algorithm>

namespace engine {
namespace {

TaskStatus Opposite(TaskStatus status) {
    return status == TaskStatus::Success ? TaskStatus::Failure : TaskStatus::Success;
}

}  // namespace

BehaviorTreeInstance::BehaviorTreeInstance(std::shared_ptr<const BehaviorTreeAsset> asset, GameObject& owner,
                                           BehaviorTree& tree)
    : _asset(std::move(asset)), _states(_asset->nodes.size()), _pendingEvents(_asset->events.size(), 0) {
    _leaves.reserve(_asset->leaves.size());
    for (const BehaviorLeafSpec& spec : _asset->leaves) {
        LeafState state;
        state.leaf = spec.factory();
        state.leaf->_owner = &owner;
        state.leaf->_tree = &tree;
        state.leaf->_source = &spec.source;
        _leaves.push_back(std::move(state));
    }
}

BehaviorTreeInstance::~BehaviorTreeInstance() = default;

TaskStatus BehaviorTreeInstance::Tick() {
    _ticking = true;
    const TaskStatus result = _tick(0);
    _ticking = false;
    if (_haltRequested) {
        _haltRequested = false;
        RequestHalt();
        return TaskStatus::Inactive;
    }
    if (result != TaskStatus::Running) {
        _states[0] = {};  // the root's children reset themselves when it finished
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
    _haltRequested = false;
}

bool BehaviorTreeInstance::SendEvent(std::string_view name) {
    const auto& events = _asset->events;
    auto found = std::find(events.begin(), events.end(), name);
    if (found == events.end()) {
        return false;
    }
    _pendingEvents[static_cast<size_t>(found - events.begin())] = 1;
    return true;
}

void BehaviorTreeInstance::ClearEvents() {
    std::fill(_pendingEvents.begin(), _pendingEvents.end(), 0);
}

TaskStatus BehaviorTreeInstance::_tick(uint32_t index) {
    const TaskStatus result = _tickNode(index);
    _states[index].status = result;
    return result;
}

TaskStatus BehaviorTreeInstance::_tickNode(uint32_t index) {
    const BehaviorNode& node = _asset->nodes[index];
    NodeState& state = _states[index];
    switch (node.type) {
        case NodeType::Sequence:
            return _tickSequence(node, state, TaskStatus::Failure);
        case NodeType::Fallback:
            return _tickSequence(node, state, TaskStatus::Success);
        case NodeType::ReactiveSequence:
            return _tickReactive(node, TaskStatus::Failure);
        case NodeType::ReactiveFallback:
            return _tickReactive(node, TaskStatus::Success);
        case NodeType::Parallel:
            return _tickParallel(node, state);
        case NodeType::Repeat:
            return _tickRepeat(node, state);
        case NodeType::WaitForEvent:
            return _tickWaitForEvent(node, state);
        case NodeType::AlwaysSuccess:
            return TaskStatus::Success;
        case NodeType::AlwaysFailure:
            return TaskStatus::Failure;
        case NodeType::Leaf:
            return _tickLeaf(node);
        case NodeType::Inverter:
        case NodeType::ForceSuccess:
        case NodeType::ForceFailure:
            break;
    }
    const TaskStatus child = _tick(node.firstChild);
    if (_haltRequested || child == TaskStatus::Running) {
        return TaskStatus::Running;
    }
    switch (node.type) {
        case NodeType::Inverter:
            return Opposite(child);
        case NodeType::ForceSuccess:
            return TaskStatus::Success;
        default:
            return TaskStatus::Failure;
    }
}

// Sequence (breakOn Failure) and Fallback (breakOn Success): resume at the running child.
TaskStatus BehaviorTreeInstance::_tickSequence(const BehaviorNode& node, NodeState& state,
                                               TaskStatus breakOn) {
    while (state.cursor < node.childCount) {
        const TaskStatus child = _tick(node.firstChild + state.cursor);
        if (_haltRequested || child == TaskStatus::Running) {
            return TaskStatus::Running;
        }
        if (child == breakOn) {
            _resetChildren(node);
            state.cursor = 0;
            return breakOn;
        }
        ++state.cursor;
    }
    _resetChildren(node);
    state.cursor = 0;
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

TaskStatus BehaviorTreeInstance::_tickParallel(const BehaviorNode& node, NodeState& state) {
    const auto children = static_cast<int32_t>(node.childCount);
    for (uint32_t i = 0; i < node.childCount; ++i) {
        const TaskStatus before = _states[node.firstChild + i].status;
        if (before == TaskStatus::Success || before == TaskStatus::Failure) {
            continue;  // finished earlier in this run
        }
        const TaskStatus child = _tick(node.firstChild + i);
        if (_haltRequested) {
            return TaskStatus::Running;
        }
        state.successes += child == TaskStatus::Success ? 1 : 0;
        state.failures += child == TaskStatus::Failure ? 1 : 0;
        const bool succeeded = state.successes >= node.first;
        const bool failed = state.failures >= node.second || children - state.failures < node.first;
        if (succeeded || failed) {
            _resetChildren(node);
            state.successes = 0;
            state.failures = 0;
            return succeeded ? TaskStatus::Success : TaskStatus::Failure;
        }
    }
    return TaskStatus::Running;
}

TaskStatus BehaviorTreeInstance::_tickRepeat(const BehaviorNode& node, NodeState& state) {
    if (node.first == 0) {
        return TaskStatus::Success;
    }
    const TaskStatus child = _tick(node.firstChild);
    if (_haltRequested || child == TaskStatus::Running) {
        return TaskStatus::Running;
    }
    _states[node.firstChild] = {};
    if (child == TaskStatus::Failure) {
        state.successes = 0;
        return TaskStatus::Failure;
    }
    if (node.first == -1) {
        return TaskStatus::Running;  // the next cycle starts at the next tick
    }
    if (++state.successes >= node.first) {
        state.successes = 0;
        return TaskStatus::Success;
    }
    return TaskStatus::Running;
}

TaskStatus BehaviorTreeInstance::_tickWaitForEvent(const BehaviorNode& node, NodeState& state) {
    if (state.cursor == 0) {
        uint8_t& pending = _pendingEvents[static_cast<size_t>(node.first)];
        if (!pending) {
            return TaskStatus::Running;
        }
        pending = 0;
        state.cursor = 1;
    }
    const TaskStatus child = _tick(node.firstChild);
    if (_haltRequested || child == TaskStatus::Running) {
        return TaskStatus::Running;
    }
    _states[node.firstChild] = {};
    state.cursor = 0;
    return child;
}

TaskStatus BehaviorTreeInstance::_tickLeaf(const BehaviorNode& node) {
    LeafState& leaf = _leaves[static_cast<size_t>(node.first)];
    if (!leaf.awake) {
        leaf.awake = true;
        leaf.leaf->OnAwake();
        if (_haltRequested) {
            return TaskStatus::Inactive;  // never ticked, so nothing to halt
        }
    }
    const TaskStatus result = leaf.leaf->Tick();
    if (result == TaskStatus::Inactive) {
        _warnOnce(leaf, "answered Inactive; read as Failure");
        return TaskStatus::Failure;
    }
    if (result == TaskStatus::Running && _asset->leaves[static_cast<size_t>(node.first)].condition) {
        _warnOnce(leaf, "is a condition but answered Running; read as Failure");
        return TaskStatus::Failure;
    }
    return result;
}

void BehaviorTreeInstance::_reset(uint32_t index) {
    const BehaviorNode& node = _asset->nodes[index];
    if (_states[index].status == TaskStatus::Running) {
        if (node.type == NodeType::Leaf) {
            if (!_orphaned) {
                _leaves[static_cast<size_t>(node.first)].leaf->OnHalt();
            }
        } else {
            _resetChildren(node);
        }
    }
    _states[index] = {};
}

void BehaviorTreeInstance::_resetChildren(const BehaviorNode& node, uint32_t from) {
    for (uint32_t i = from; i < node.childCount; ++i) {
        _reset(node.firstChild + i);
    }
}

void BehaviorTreeInstance::_warnOnce(LeafState& leaf, const std::string& what) {
    if (leaf.warned) {
        return;
    }
    leaf.warned = true;
    const BehaviorNodeSource& source = *leaf.leaf->_source;
    Log::Error(source.location + ": " + source.type + " " + what);
}

}  // namespace engine
