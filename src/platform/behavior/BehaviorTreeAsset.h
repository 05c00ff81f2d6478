#pragma once
// A parsed behaviour-tree asset: the node layout every tree made from it shares.
//
// Nodes are stored flat with the root at index 0; the children of a node are contiguous, so a
// tick walks indices and never looks anything up by name.

#include "engine_interfaces/BehaviorTree.h"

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
    Inverter,
    ForceSuccess,
    ForceFailure,
    Repeat,
    WaitForEvent,
    AlwaysSuccess,
    AlwaysFailure,
    Leaf,  ///< a registered game leaf
};

/// Where a leaf node came from and what its element said: for port reads and messages.
struct BehaviorNodeSource {
    std::string type;      ///< registered leaf type name
    std::string location;  ///< "Behaviors/Unit.xml:12"
    std::vector<std::pair<std::string, std::string>> ports;
};

struct BehaviorNode {
    NodeType type = NodeType::AlwaysFailure;
    uint32_t firstChild = 0;  ///< index of the first child node
    uint32_t childCount = 0;
    /// Repeat: cycles (-1 endless); Parallel: successes needed; WaitForEvent: event index;
    /// Leaf: leaf index.
    int32_t first = 0;
    /// Parallel: failures that fail it.
    int32_t second = 0;
};

struct BehaviorLeafSpec {
    BehaviorRegistry::Factory factory = nullptr;
    bool condition = false;
    BehaviorNodeSource source;
};

struct BehaviorTreeAsset {
    std::string file;  ///< file name used in messages, relative to the asset root
    std::vector<BehaviorNode> nodes;
    std::vector<BehaviorLeafSpec> leaves;
    std::vector<std::string> events;  ///< names waited for by WaitForEvent nodes

    /// The asset at resource path `path`, parsed once per file and cached; null when missing
    /// or malformed (logged).
    static std::shared_ptr<const BehaviorTreeAsset> Load(const std::string& path);
    static void ClearCache();
};

}  // namespace engine
