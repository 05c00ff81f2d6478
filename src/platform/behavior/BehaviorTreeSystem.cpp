#include "platform/behavior/BehaviorTreeSystem.h"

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

void BehaviorTreeSystem::FrameUpdate(float /*deltaTime*/) {
    const size_t count = _trees.size();  // trees that wake during the pass tick next frame
    for (size_t i = 0; i < count; ++i) {
        BehaviorTree* tree = _trees[i];
        if (!tree || !tree->_readyToTick()) {
            continue;
        }
        // Held here so that a leaf destroying its own tree (a unit's death) leaves the
        // running instance intact until the tick has unwound.
        const std::shared_ptr<BehaviorTreeInstance> instance = tree->_instance;
        const TaskStatus result = instance->Tick();
        if (_trees[i] == tree && tree->_instance == instance) {
            tree->_finishTick(result);
        }
    }
    if (_hasGaps) {
        std::erase(_trees, nullptr);
        _hasGaps = false;
    }
}

}  // namespace engine
