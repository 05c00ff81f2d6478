#pragma once
// The frame system that ticks every enabled behaviour tree of a world once per frame, in the
// order the trees' components woke. Made on first use through SystemHost.

#include "engine_interfaces/Application.h"
#include "engine_interfaces/BehaviorTree.h"

#include <memory>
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

    /// Lets go of `instance`, a tree's instance that its tree drops (the tree is destroyed or
    /// takes a new asset). The one ticking now is kept until its tick has unwound.
    void Release(std::shared_ptr<BehaviorTreeInstance> instance);

    void FrameUpdate(float deltaTime) override;

private:
    void _prefetchAhead(size_t current, size_t count) const;

    std::vector<BehaviorTree*> _trees;
    bool _hasGaps = false;
    /// The instance in its tick, held by its tree alone: a pass takes no reference per tree.
    const BehaviorTreeInstance* _ticking = nullptr;
    std::vector<std::shared_ptr<BehaviorTreeInstance>> _released;
};

}  // namespace engine
