#pragma once
// A parsed behaviour-tree asset: the node layout every tree made from it shares.
//
// Nodes are stored flat with the root at index 0; the children of a node are contiguous, so a
// tick walks indices and never looks anything up by name.

#include "engine_interfaces/BehaviorTree.h"
#include "platform/behavior/BehaviorScript.h"
#include "platform/behavior/Blackboard.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

enum class NodeType : uint8_t {
    // Controls, one or more children.
    Sequence,
    Fallback,
    SequenceWithMemory,
    AsyncSequence,
    AsyncFallback,
    ReactiveSequence,
    ReactiveFallback,
    Parallel,
    ParallelAll,
    IfThenElse,
    WhileDoElse,
    TryCatch,
    Switch,
    // Decorators, exactly one child.
    PassThrough,  ///< answers its child's result through its answers (a SubTree or Inverter kept as a node)
    Repeat,
    RetryUntilSuccessful,
    KeepRunningUntilFailure,
    Timeout,
    Delay,
    RunOnce,
    WaitForEvent,
    Loop,          ///< LoopInt, LoopBool, LoopDouble, LoopString
    EntryUpdated,  ///< SkipUnlessUpdated, WaitValueUpdate
    Precondition,
    // Leaves.
    AlwaysSuccess,
    AlwaysFailure,
    Sleep,
    SetBlackboard,
    UnsetBlackboard,
    WasEntryUpdated,
    Script,
    ScriptCondition,
    Leaf,  ///< a registered game leaf
};

/// What a node of a type keeps in a tree's run state: int32 counters that go back to zero when
/// it finishes or is halted, int32 counters that outlive both (a node's memory over runs), and
/// clock readings.
struct RunStateNeeds {
    uint8_t counters = 0;
    uint8_t kept = 0;
    uint8_t timers = 0;
};

constexpr RunStateNeeds NeedsOf(NodeType type) {
    switch (type) {
        case NodeType::Sequence:
        case NodeType::Fallback:
        case NodeType::AsyncSequence:
        case NodeType::AsyncFallback:
        case NodeType::IfThenElse:
        case NodeType::Switch:
        case NodeType::Loop:
        case NodeType::Repeat:
        case NodeType::RetryUntilSuccessful:
        case NodeType::WaitForEvent:
            return {1, 0,
                    0};  // running child or branch; values taken; cycles or tries; whether the event came
        case NodeType::Parallel:
        case NodeType::ParallelAll:
        case NodeType::TryCatch:
            return {2, 0, 0};  // successes and failures; finished children and failures; try child and catch
        case NodeType::SequenceWithMemory:
        case NodeType::RunOnce:
        case NodeType::EntryUpdated:
        case NodeType::WasEntryUpdated:
            return {0, 1, 0};  // the child to resume at; the result it keeps answering; the write seen last
        case NodeType::Timeout:
        case NodeType::Delay:
        case NodeType::Sleep:
            return {0, 0, 1};  // when it started
        default:
            return {};
    }
}

/// The scripts of a node's pre- and post-condition attributes (indices + 1 in the asset's
/// scripts; 0 for none).
struct BehaviorConditions {
    // Asked before a node starts, in this order: the first that holds decides its answer
    // without a tick (Failure, Success, Skipped; `whileTrue` when it does not hold). While it
    // runs, `whileTrue` not holding halts it and it is skipped.
    uint32_t failureIf = 0;
    uint32_t successIf = 0;
    uint32_t skipIf = 0;
    uint32_t whileTrue = 0;
    // Run after it answered Success, Failure, either; and when it is halted while running.
    uint32_t onSuccess = 0;
    uint32_t onFailure = 0;
    uint32_t post = 0;
    uint32_t onHalted = 0;
};

/// A port of a node as its element wrote it: the blackboard entry it names, or its value.
struct BehaviorOperand {
    int32_t slot = -1;      ///< blackboard slot; -1: `literal` is the value
    BehaviorValue literal;  ///< converted to the port's type when the tree was read
};

/// A leaf's port: its declaration and what the element (or a default) made of it.
struct LeafPort : BehaviorOperand {
    std::string name;
    PortType type = PortType::Any;
    PortDirection direction = PortDirection::Input;
};

/// Where a leaf node came from and what its element said: for port reads and messages.
struct BehaviorNodeSource {
    std::string type;      ///< registered leaf type name
    std::string location;  ///< "Behaviors/Unit.xml:12"
    std::vector<LeafPort> ports;
};

struct BehaviorNode {
    enum Flag : uint8_t {
        kNegativeSuccessCount = 1,   ///< Parallel: success_count was written as a count from the end
        kNumbersFromBlackboard = 2,  ///< `first` and `second` come from entries, read at every tick
    };

    NodeType type = NodeType::AlwaysFailure;
    uint8_t flags = 0;
    /// What the node answers, by what it decided (TaskStatus values, indexed by TaskStatus).
    /// Inverter, ForceSuccess and ForceFailure only change their child's answer, so they are
    /// folded into their child's node here and a tick never visits them; Running, Skipped and
    /// Inactive always stay as they are.
    std::array<uint8_t, 5> answers = {0, 1, 2, 3, 4};
    uint32_t firstChild = 0;  ///< index of the first child node
    uint32_t childCount = 0;
    /// Repeat: cycles (-1 endless); RetryUntilSuccessful: attempts (-1 endless); Parallel:
    /// successes needed; ParallelAll: failures that fail it; Timeout, Delay, Sleep: [ms];
    /// RunOnce: 1 when it answers Skipped after its run; TryCatch: 1 to run the catch child when
    /// halted; WaitForEvent: event index; Loop: index of its literal queue (-1: an entry);
    /// EntryUpdated: the TaskStatus it answers without an update; Script, ScriptCondition,
    /// Precondition: script index; Leaf: leaf index.
    int32_t first = 0;
    /// Parallel: failures that fail it; Loop: the PortType of the values.
    int32_t second = 0;
    /// Index of its first counter in a tree's run state (the kept ones follow the others).
    uint32_t counter = 0;
    /// Index of its clock reading in a tree's run state.
    uint32_t timer = 0;
    /// Index of its first operand in the asset's operands: its ports in the order the node
    /// catalog lists them.
    uint32_t operands = 0;
    /// 1 + index of its pre- and post-conditions in the asset's conditions; 0 for none.
    uint32_t conditions = 0;

    TaskStatus Answer(TaskStatus decided) const {
        return static_cast<TaskStatus>(answers[static_cast<size_t>(decided)]);
    }
};

struct BehaviorLeafSpec {
    BehaviorRegistry::Entry type;
    BehaviorNodeSource source;
    uint32_t offset = 0;  ///< of the leaf object in a tree's run state
};

/// Byte offsets of the parts of a tree's run state, which every tree of the asset keeps in one
/// block: what a tick reads is a few cache lines of one place, the leaves right after it.
struct BehaviorRunStateLayout {
    // The nodes' int32 counters come first, from offset 0.
    uint32_t timers = 0;        ///< one double per clock reading
    uint32_t entries = 0;       ///< one BlackboardEntry per slot
    uint32_t statuses = 0;      ///< one TaskStatus byte per node
    uint32_t nodeFlags = 0;     ///< one byte per node: a problem of its tick was logged
    uint32_t events = 0;        ///< one pending flag byte per event
    uint32_t leafFlags = 0;     ///< one byte per leaf
    uint32_t leafPointers = 0;  ///< BehaviorLeaf* per leaf
    uint32_t size = 0;          ///< the whole block, leaf objects included
};

struct BehaviorTreeAsset {
    std::string file;  ///< file name used in messages, relative to the asset root
    std::vector<BehaviorNode> nodes;
    std::vector<BehaviorLeafSpec> leaves;
    std::vector<std::string> events;  ///< names waited for by WaitForEvent nodes
    std::vector<BehaviorOperand> operands;
    std::vector<BlackboardSlot> slots;
    std::vector<BehaviorScript> scripts;
    std::vector<BehaviorConditions> conditions;
    /// The literal queues of Loop nodes, their values converted.
    std::vector<std::vector<BehaviorValue>> queues;
    /// Per node: "Behaviors/Unit.xml:12 (Repeat)", for messages of a tick.
    std::vector<std::string> locations;
    BehaviorRunStateLayout layout;

    /// Gives every node and leaf its place in the run state and fills `layout`; call once all
    /// nodes are read.
    void LayOutRunState();

    /// An asset and, when there is none, why.
    struct Loaded {
        std::shared_ptr<const BehaviorTreeAsset> asset;
        std::string error;  ///< with file and line where the file is malformed; empty with an asset
    };

    /// The asset at resource path `path` with tree `mainTree` at its root (empty: the file's
    /// main tree), parsed once and cached; no asset when the file is missing or malformed.
    /// Nothing is logged: the caller reports the error.
    static Loaded Load(const std::string& path, const std::string& mainTree = {});
    static void ClearCache();
};

}  // namespace engine
