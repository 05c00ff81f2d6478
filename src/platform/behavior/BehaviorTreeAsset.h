#pragma once
// A parsed behaviour-tree asset: the node layout every tree made from it shares.
//
// Nodes are stored flat with the root at index 0; the children of a node are contiguous, so a
// tick walks indices and never looks anything up by name.

#include "engine_interfaces/BehaviorTree.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

enum class NodeType : uint8_t {
    Sequence,
    Fallback,
    ReactiveSequence,
    ReactiveFallback,
    Parallel,
    Repeat,
    WaitForEvent,
    AlwaysSuccess,
    AlwaysFailure,
    Leaf,  ///< a registered game leaf
};

/// How many int32 counters a node of `type` keeps in a tree's run state.
constexpr uint32_t CountersOf(NodeType type) {
    switch (type) {
        case NodeType::Sequence:
        case NodeType::Fallback:
        case NodeType::Repeat:
        case NodeType::WaitForEvent:
            return 1;  // the running child; finished cycles; whether the event came
        case NodeType::Parallel:
            return 2;  // successes and failures so far
        default:
            return 0;
    }
}

/// Where a leaf node came from and what its element said: for port reads and messages.
struct BehaviorNodeSource {
    std::string type;      ///< registered leaf type name
    std::string location;  ///< "Behaviors/Unit.xml:12"
    std::vector<std::pair<std::string, std::string>> ports;
};

struct BehaviorNode {
    NodeType type = NodeType::AlwaysFailure;
    /// What the node answers, by what it decided (TaskStatus values, indexed by TaskStatus).
    /// Inverter, ForceSuccess and ForceFailure only change their child's answer, so they are
    /// folded into their child's node here and a tick never visits them; Running and Inactive
    /// always stay as they are.
    std::array<uint8_t, 4> answers = {0, 1, 2, 3};
    uint32_t firstChild = 0;  ///< index of the first child node
    uint32_t childCount = 0;
    /// Repeat: cycles (-1 endless); Parallel: successes needed; WaitForEvent: event index;
    /// Leaf: leaf index.
    int32_t first = 0;
    /// Parallel: failures that fail it.
    int32_t second = 0;
    /// Sequence, Fallback, Repeat, WaitForEvent: index of its counter in a tree's run state;
    /// Parallel: of the first of its two.
    uint32_t counter = 0;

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
    uint32_t statuses = 0;      ///< one TaskStatus byte per node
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
    BehaviorRunStateLayout layout;

    /// Gives every node and leaf its place in the run state and fills `layout`; call once all
    /// nodes are read.
    void LayOutRunState();

    /// An asset and, when there is none, why.
    struct Loaded {
        std::shared_ptr<const BehaviorTreeAsset> asset;
        std::string error;  ///< with file and line where the file is malformed; empty with an asset
    };

    /// The asset at resource path `path`, parsed once per file and cached; no asset when the
    /// file is missing or malformed. Nothing is logged: the caller reports the error.
    static Loaded Load(const std::string& path);
    static void ClearCache();
};

}  // namespace engine
