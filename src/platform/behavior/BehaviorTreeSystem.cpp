#include "platform/behavior/BehaviorTreeSystem.h"

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Prefetch.h"
#include "platform/behavior/BehaviorTreeInstance.h"

#include <algorithm>
#include <memory>

namespace engine {

void BehaviorTreeSystem::Add(BehaviorTree* tree) {
    _trees.push_back(tree);
}

void BehaviorTreeSystem::Remove(BehaviorTree* tree) {
    auto found = std::find(_trees.begin(), _trees.end(), tree);
    if (found != _trees.end()) {
        *found = nullptr;
        _hasGaps = true;
    }
}

void BehaviorTreeSystem::Release(std::shared_ptr<BehaviorTreeInstance> instance) {
    if (instance && instance.get() == _ticking) {
        _released.push_back(std::move(instance));
    }
}

void BehaviorTreeSystem::FrameUpdate(float /*deltaTime*/) {
    const size_t count = _trees.size();  // trees that wake during the pass tick next frame
    for (size_t i = 0; i < count; ++i) {
        _prefetchAhead(i, count);
        BehaviorTree* tree = _trees[i];
        if (!tree || !tree->_readyToTick()) {
            continue;
        }
        // A leaf that destroys its own tree (a unit's death) or gives it a new asset hands the
        // running instance to Release, which keeps it intact until the tick has unwound.
        BehaviorTreeInstance* instance = tree->_instance.get();
        _ticking = instance;
        const TaskStatus result = instance->Tick();
        _ticking = nullptr;
        if (_trees[i] == tree && tree->_instance.get() == instance) {
            tree->_finishTick(result);
        }
        _released.clear();
    }
    if (_hasGaps) {
        std::erase(_trees, nullptr);
        _hasGaps = false;
    }
}

// A pass visits trees spread over the heap and each tick is short, so most of its time would be
// spent waiting for memory. While one tree ticks, the memory of the trees after it is asked for
// in stages, each reading only what the stage before brought in: the component six trees ahead,
// its instance and the data its leaves read outside the tree four ahead, the whole run state
// and the placement of the tree's object two ahead. Stopped trees (pooled units) are passed
// over: their instances would only crowd out what the running ones need.
void BehaviorTreeSystem::_prefetchAhead(size_t current, size_t count) const {
    const auto running = [&](size_t distance) -> const BehaviorTree* {
        const BehaviorTree* tree = current + distance < count ? _trees[current + distance] : nullptr;
        return tree && tree->_behaviorEnabled ? tree : nullptr;
    };
    __builtin_prefetch(current + 6 < count ? _trees[current + 6] : nullptr);
    if (const BehaviorTree* tree = running(4)) {
        __builtin_prefetch(tree->_instance.get());
        PrefetchSpan(tree->_tickData, tree->_tickDataBytes);
    }
    if (const BehaviorTree* tree = running(2); tree && tree->_instance) {
        tree->_instance->PrefetchRunState();
        // Leaves act on their object: most ticks read where it stands.
        PrefetchSpan(&tree->Owner().GetTransform(), sizeof(Transform));
    }
}

}  // namespace engine
