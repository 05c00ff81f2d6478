#pragma once
// Starts every particle system on its object and its children when it starts (effect
// templates that play on their own).

#include "engine_interfaces/Component.h"
#include "engine_interfaces/Object.h"

#include <vector>

namespace engine {
class ParticleSystem;
}

class ParticlePlay : public engine::Component {
public:
    void Awake() override;
    void Start() override;

private:
    std::vector<engine::Handle<engine::ParticleSystem>> _particleSystem;
};
