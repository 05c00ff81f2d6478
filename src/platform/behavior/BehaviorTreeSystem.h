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
    /// First among the frame systems (navigation is 100, tweens 200): what the leaves order in
    /// a frame, a turn or a path request, is served by the systems after them in that frame.
    static constexpr int kOrder = 50;

    void Add(BehaviorTree* tree);
    /// Forgets `tree`; safe during a tick (the slot is cleared and compacted afterwards).
    void Remove(BehaviorTree* tree);

    void FrameUpdate(float deltaTime) override;

private:
    std::vector<BehaviorTree*> _trees;
    bool _hasGaps = false;
};

}  // namespace engine
