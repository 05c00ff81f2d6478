#pragma once
// The frame system that simulates every enabled particle system of a world once per frame, in
// the order they were enabled. Made on first use through SystemHost.

#include "engine_interfaces/Application.h"
#include "engine_interfaces/Particles.h"
#include "platform/presentation/ComponentList.h"

namespace engine {

class ParticleSimulationSystem final : public FrameSystem {
public:
    static constexpr const char* kHostName = "ParticleSimulationSystem";
    /// After the animations (300): particles start from where a clip put the emitter.
    static constexpr int kOrder = 310;

    ComponentList<ParticleSystem>& Systems() { return _systems; }

    void FrameUpdate(float deltaTime) override {
        _systems.ForEach([deltaTime](ParticleSystem& system) { system.Simulate(deltaTime); });
    }

private:
    ComponentList<ParticleSystem> _systems;
};

}  // namespace engine
