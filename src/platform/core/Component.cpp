/*
 * Ties a component to its owner object and the current world: switching it fires callbacks only
 * when it is awake on an active object, and its routines are run by the world.
 */
#include "engine_interfaces/Component.h"

#include "engine_interfaces/GameObject.h"
#include "platform/core/World.h"

namespace engine {

Component::~Component() {
    // Only a component that woke was announced to the world, so only that one is taken back.
    if (World* world = World::CurrentOrNull(); world && _awoken) {
        world->OnComponentRemoved(this);
    }
}

Transform& Component::GetTransform() const { return _owner->GetTransform(); }

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) {
        return;
    }
    _enabled = enabled;
    // The flag is already stored, so a switch made while asleep or hidden takes effect when the
    // object wakes or shows it.
    if (!_awoken || !_owner->ActiveInHierarchy()) {
        return;
    }
    if (enabled) {
        OnEnable();
    } else {
        OnDisable();
    }
}

bool Component::IsActiveAndEnabled() const { return _enabled && _owner->ActiveInHierarchy(); }

RoutineId Component::StartRoutine(Routine routine, std::string_view name) {
    return World::Current().StartRoutine(this, std::move(routine), name);
}

void Component::StopRoutine(RoutineId id) { World::Current().StopRoutine(id); }

void Component::StopAllRoutines() { World::Current().StopRoutinesOf(this); }

void Component::WalkRoutines(StateVisitor& state) const {
    World::Current().WalkRoutinesOf(this, state);
}

}  // namespace engine
