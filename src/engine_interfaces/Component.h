#pragma once
// A component: behaviour or data attached to a game object.
//
// Life: constructed by GameObject::AddComponent (cheap); Awake() once the object is active in
// the hierarchy (at once, or when first activated; for a template, after the whole tree is
// built); Start() before its first Update; Update() each frame and FixedUpdate() each fixed
// step while enabled and active, for components that ask for them; OnDestroy() when its
// object is destroyed. Routines it starts are owned by it.

#include "engine_interfaces/Object.h"
#include "engine_interfaces/Routine.h"

#include <nlohmann/json_fwd.hpp>

#include <string_view>
#include <typeinfo>

namespace engine {

class GameObject;
class StateVisitor;
class Transform;

/// Which per-frame hooks a component takes part in.
enum ComponentUpdates : unsigned {
    kNoUpdates = 0,
    kFrameUpdate = 1,  ///< Update(deltaTime) every frame
    kFixedUpdate = 2,  ///< FixedUpdate(fixedDeltaTime) every fixed step
};

class Component : public Object {
public:
    explicit Component(unsigned updates = kNoUpdates) : _updates(updates) {}
    ~Component() override;

    GameObject& Owner() const { return *_owner; }
    Transform& GetTransform() const;

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    /// Enabled, and its game object active in the hierarchy.
    bool IsActiveAndEnabled() const;

    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update(float /*deltaTime*/) {}
    virtual void FixedUpdate(float /*fixedDeltaTime*/) {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    /// Reads the component's fields from its template entry (prefab JSON). Unknown keys are
    /// ignored; a bad value is logged and the field keeps its default.
    virtual void Load(const nlohmann::json& /*properties*/) {}

    /// Starts a routine owned by this component; it runs at once until its first wait.
    RoutineId StartRoutine(Routine routine, std::string_view name);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();
    /// Walks the routines this component runs, in the order they started: each one's name and
    /// what it waits for (the clock value or frame it waits for; a condition as its kind only).
    /// Costs a pass over every routine of the world.
    void WalkRoutines(StateVisitor& state) const;

    unsigned Updates() const { return _updates; }

private:
    friend class GameObject;
    friend class World;
    GameObject* _owner = nullptr;
    unsigned _updates;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _destroyed = false;
};

}  // namespace engine
