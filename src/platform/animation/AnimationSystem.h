#pragma once
// The frame system that advances every enabled animator of a world once per frame, in the
// order they were enabled. Made on first use through SystemHost.

#include "engine_interfaces/Animator.h"
#include "engine_interfaces/Application.h"
#include "platform/presentation/ComponentList.h"

namespace engine {

class AnimationSystem final : public FrameSystem {
public:
    static constexpr const char* kHostName = "AnimationSystem";
    /// After the tweens (200): a clip poses the nodes below a part after a tween has turned it.
    static constexpr int kOrder = 300;

    ComponentList<Animator>& Animators() { return _animators; }

    void FrameUpdate(float deltaTime) override {
        _animators.ForEach([deltaTime](Animator& animator) { animator.Advance(deltaTime); },
                           [](const Animator& animator) { animator.PrefetchState(); });
    }

private:
    ComponentList<Animator> _animators;
};

}  // namespace engine
