#pragma once
// The frame system that ticks every enabled behaviour tree of a world once per frame, in the
// order the trees' components woke. Made on first use through SystemHost.

#include "engine_interfaces/Application.h"
#include "engine_interfaces/BehaviorTree.h"

#include <vector>

namespace engine {

class BehaviorTreeSystem final : public FrameSystem {
public:
    static constexpr const char* kHostName = "BehaviorTreeSystem";
    /// Before the tweens, so a turn a leaf starts plays from the same frame.
    static constexpr int kOrder = 100;

    void Add(BehaviorTree* tree);
    /// Forgets `tree`; safe during a tick (the slot is cleared and compacted afterwards).
    void Remove(BehaviorTree* tree);

    void FrameUpdate(float deltaTime) override;

private:
    std::vector<BehaviorTree*> _trees;
    bool _hasGaps = false;
};

}  // namespace engine
