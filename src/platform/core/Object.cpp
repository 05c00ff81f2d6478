/*
 * Gives each object an id from the current world for its lifetime; destruction tolerates the world
 * being gone already.
 */
#include "engine_interfaces/Object.h"

#include "platform/core/World.h"

namespace engine {

Object::Object() : _id(World::Current().RegisterObject(this)) {}

Object::~Object() {
    if (World* world = World::CurrentOrNull()) {
        world->UnregisterObject(_id);
    }
}

Object* Object::Find(ObjectId id) {
    World* world = World::CurrentOrNull();
    return world ? world->FindObject(id) : nullptr;
}

}  // namespace engine
