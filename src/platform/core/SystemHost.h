#pragma once
// A frame system made on first use in each world and owned by a hidden object of that world's
// persistent scene.
//
// Engine services (behaviour trees, tweens) need one system per world, ticked by the frame
// loop. Hosting it on an object ties its life to the world's object tree: the world destroys
// it together with its objects, so no system outlives the world it ticks in, and neither the
// game's start-up nor a test has to install anything.
//
// `System` must be a FrameSystem with a default constructor and two static members:
// `kHostName` (the hidden object's name) and `kOrder` (its place among the frame systems).

#include "engine_interfaces/Application.h"
#include "engine_interfaces/Component.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Scene.h"
#include "platform/core/World.h"

#include <unordered_map>

namespace engine {

template <class System>
class SystemHost final : public Component {
public:
    SystemHost() : _world(World::Current()) {
        _world.AddSystem(&_system, System::kOrder);
        Hosts()[&_world] = &_system;
    }
    ~SystemHost() override {
        _world.RemoveSystem(&_system);
        Hosts().erase(&_world);
    }

    /// The system of the current world, or null when none has been made (or no world exists).
    static System* Find() {
        auto found = Hosts().find(World::CurrentOrNull());
        return found == Hosts().end() ? nullptr : found->second;
    }

    /// The system of the current world, made on first use.
    static System& Get() {
        if (System* system = Find()) {
            return *system;
        }
        GameObject* host = GameObject::Create(System::kHostName);
        SceneManager::DontDestroyOnLoad(host);
        return host->AddComponent<SystemHost>()->_system;
    }

private:
    // One entry per live world that has this system; entries leave before their world dies.
    static std::unordered_map<const World*, System*>& Hosts() {
        static std::unordered_map<const World*, System*> hosts;
        return hosts;
    }

    World& _world;
    System _system;
};

}  // namespace engine
