/*
 * Forwards scene loading, unloading and lookup to the current World, which holds the state; only
 * the move to the persistent scene has logic of its own.
 */
#include "engine_interfaces/Scene.h"

#include "platform/core/World.h"

namespace engine {

Scene::~Scene() = default;

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAdditiveAsync(const std::string& name) {
    return World::Current().QueueSceneLoad(name);
}

bool SceneManager::LoadSceneAdditive(const std::string& name) {
    return World::Current().LoadSceneNow(name);
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
    return World::Current().QueueSceneUnload(name);
}

void SceneManager::SetActiveScene(Scene* scene) { World::Current().SetActiveScene(scene); }
Scene* SceneManager::ActiveScene() { return World::Current().ActiveScene(); }
Scene* SceneManager::FindScene(std::string_view name) { return World::Current().FindScene(name); }

void SceneManager::DontDestroyOnLoad(GameObject* object) {
    if (!object || object->Parent()) {
        return;  // only whole trees move; a child stays with its root
    }
    World& world = World::Current();
    // Ownership passes through `owned` from the object's present place to the persistent scene;
    // when the world hands nothing over, the result tests false and nothing is adopted.
    if (auto owned = world.ReleaseRoot(object)) {
        world.AdoptRoot(std::move(owned), world.PersistentScene());
    }
}

void SceneManager::SetSceneBuilder(SceneBuilder builder) { World::Current().SetSceneBuilder(std::move(builder)); }

}  // namespace engine
