#pragma once
// The physics state of one engine World: its enabled colliders and the trigger contacts between
// them, checked in the World's fixed step.
//
// A scene is made when the first collider of a World is enabled and dropped when its last one
// goes, so a new World always starts without colliders. A scene that empties during its own
// step (a listener destroyed the last collider) stays, since the World is walking its systems
// then; the next collider of that World uses it again, or it is dropped when the World quits.

#include "engine_interfaces/Application.h"
#include "platform/physics/CollisionWorld.h"
#include "platform/physics/TriggerTracker.h"

namespace engine {

class World;

class PhysicsScene : public FrameSystem {
public:
    ~PhysicsScene() override;
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

    /// The scene of the current World, made on first use.
    static PhysicsScene& OfCurrentWorld();
    /// The scene of the current World, or null when it has none (no collider, or no World).
    static PhysicsScene* FindForCurrentWorld();

    /// Gives `collider` a body; nothing when it has one.
    void Register(Collider& collider);
    /// Takes the body of `collider` away; the scene may be dropped (deleted) by this call.
    void Unregister(Collider& collider);

    CollisionWorld& Colliders() { return _colliders; }

    /// Brings the colliders up to date and reports new trigger contacts.
    void FixedUpdate(float fixedDeltaTime) override;

private:
    explicit PhysicsScene(World& world);
    static void _drop(PhysicsScene* scene);

    World& _world;
    int _quitListener = 0;
    bool _stepping = false;
    CollisionWorld _colliders;
    TriggerTracker _triggers;
};

}  // namespace engine
