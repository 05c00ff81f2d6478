/*
 * Awake collects the particle systems as handles and Start plays those that still exist, so one
 * destroyed in between is skipped.
 */
#include "shell/ParticlePlay.h"

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Particles.h"

void ParticlePlay::Awake() {
    _particleSystem.clear();
    for (engine::ParticleSystem* system : Owner().GetComponentsInChildren<engine::ParticleSystem>(true)) {
        _particleSystem.emplace_back(system);
    }
}

void ParticlePlay::Start() {
    for (const auto& system : _particleSystem) {
        if (engine::ParticleSystem* live = system.Get()) {
            live->Play();
        }
    }
}
