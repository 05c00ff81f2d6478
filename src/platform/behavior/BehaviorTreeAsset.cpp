#include "platform/behavior/BehaviorTreeAsset.h"

#include "engine_interfaces/Resources.h"
#include "platform/behavior/BehaviorTreeParser.h"

#include <unordered_map>

namespace engine {
namespace {

// Keyed by the resolved file, so assets of different asset roots (tests) never mix; a file
// that failed to parse is kept with its error and not parsed again.
std::unordered_map<std::string, BehaviorTreeAsset::Loaded>& Cache() {
    static std::unordered_map<std::string, BehaviorTreeAsset::Loaded> cache;
    return cache;
}

// Rounds up to a multiple of align, which must not be zero: 9 with align 8 gives 16, and 16 stays
// 16.
uint32_t AlignUp(size_t offset, size_t align) {
    return static_cast<uint32_t>((offset + align - 1) / align * align);
}

}  // namespace

void BehaviorTreeAsset::LayOutRunState() {
    uint32_t counters = 0;
    uint32_t timers = 0;
    for (BehaviorNode& node : nodes) {
        const RunStateNeeds needs = NeedsOf(node.type);
        node.counter = counters;
        node.timer = timers;
        counters += needs.counters + needs.kept;
        timers += needs.timers;
    }
    layout.timers = AlignUp(counters * sizeof(int32_t), alignof(double));
    layout.entries = AlignUp(layout.timers + timers * sizeof(double), alignof(BlackboardEntry));
    layout.statuses = layout.entries + static_cast<uint32_t>(slots.size() * sizeof(BlackboardEntry));
    layout.nodeFlags = layout.statuses + static_cast<uint32_t>(nodes.size());
    layout.events = layout.nodeFlags + static_cast<uint32_t>(nodes.size());
    layout.leafFlags = layout.events + static_cast<uint32_t>(events.size());
    layout.leafPointers = AlignUp(layout.leafFlags + leaves.size(), alignof(BehaviorLeaf*));
    size_t end = layout.leafPointers + leaves.size() * sizeof(BehaviorLeaf*);
    // In leaf order, which is the order of a tick's depth-first walk.
    for (BehaviorLeafSpec& leaf : leaves) {
        leaf.offset = AlignUp(end, leaf.type.align);
        end = leaf.offset + leaf.type.size;
    }
    layout.size = static_cast<uint32_t>(end);
}

BehaviorTreeAsset::Loaded BehaviorTreeAsset::Load(const std::string& path, const std::string& mainTree) {
    const Resources& resources = Resources::Shared();
    // The same path under another asset root is another tree, and so is another main tree.
    const std::string key = resources.Root().string() + '\n' + path + '\n' + mainTree;
    if (auto cached = Cache().find(key); cached != Cache().end()) {
        return cached->second;
    }
    const std::optional<ResourceFile> file = resources.Load(path, ResourceKind::Behavior);
    if (!file) {
        return {nullptr, "behaviour tree " + path + " not found"};
    }
    const std::string label = file->Path.lexically_relative(resources.Root()).generic_string();
    BehaviorTreeParser parser(file->Bytes, label);
    Loaded loaded{nullptr, ""};
    loaded.asset = parser.Parse(mainTree);
    loaded.error = parser.Error();
    Cache()[key] = loaded;
    return loaded;
}

void BehaviorTreeAsset::ClearCache() {
    // This drops the cache's references; an asset still held elsewhere lives on.
    Cache().clear();
}

}  // namespace engine
