/*
 * Keeps the scenes in one static list that owns them and finds the current World's by address. A
 * scene joins its World's systems and listeners when built and leaves both when destroyed. Its
 * fixed step hands the touching pairs to the trigger tracker.
 */
#include "platform/physics/PhysicsScene.h"

#include "engine_interfaces/Physics.h"
#include "platform/core/World.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace engine {
namespace {

std::vector<std::unique_ptr<PhysicsScene>>& Scenes() {
    static std::vector<std::unique_ptr<PhysicsScene>> scenes;
    return scenes;
}

}  // namespace

PhysicsScene::PhysicsScene(World& world) : _world(world) {
    _world.AddSystem(this, Physics::kTriggerSystemOrder);
    // The World's destructor says quit before it destroys the objects; an empty scene left
    // over from a step goes then, before another World can take this one's address.
    _quitListener = _world.AddListener({.quit = [this] {
        if (_colliders.Empty()) {
            _drop(this);
        }
    }});
}

PhysicsScene::~PhysicsScene() {
    _world.RemoveListener(_quitListener);
    _world.RemoveSystem(this);
}

PhysicsScene& PhysicsScene::OfCurrentWorld() {
    if (PhysicsScene* scene = FindForCurrentWorld()) {
        return *scene;
    }
    // The constructor is private, so std::make_unique could not reach it.
    Scenes().push_back(std::unique_ptr<PhysicsScene>(new PhysicsScene(World::Current())));
    return *Scenes().back();
}

PhysicsScene* PhysicsScene::FindForCurrentWorld() {
    // Null without a World, which then matches no scene.
    World* world = World::CurrentOrNull();
    for (const auto& scene : Scenes()) {
        if (&scene->_world == world) {
            return scene.get();
        }
    }
    return nullptr;
}

void PhysicsScene::_drop(PhysicsScene* scene) {
    std::erase_if(Scenes(), [scene](const auto& candidate) { return candidate.get() == scene; });
}

void PhysicsScene::Register(Collider& collider) {
    if (!CollisionWorld::BodyOf(collider)) {
        _colliders.Add(collider, *this);
    }
}

void PhysicsScene::Unregister(Collider& collider) {
    _colliders.Remove(collider);
    if (_colliders.Empty() && !_stepping) {
        // Deletes this object, so no member may be touched afterwards.
        _drop(this);
    }
}

void PhysicsScene::FixedUpdate(float) {
    // While set, a listener that removes the last collider cannot make Unregister delete the scene
    // under the running Update.
    _stepping = true;
    _triggers.Update(_colliders.FindTouchingPairs());
    _stepping = false;
}

}  // namespace engine
