#pragma once
// Scenes hold root objects. The main scene holds the controllers for the whole run; each
// battle map is loaded additively beside it and unloaded afterwards. Objects moved to the
// persistent scene (DontDestroyOnLoad) survive every load and unload.

#include "engine_interfaces/GameObject.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Scene {
public:
    explicit Scene(std::string name) : _name(std::move(name)) {}
    ~Scene();

    const std::string& Name() const { return _name; }
    const std::vector<std::unique_ptr<GameObject>>& Roots() const { return _roots; }
    /// First root (depth-first search through every root) carrying component T.
    template <class T>
    T* FindFirst(bool includeInactive = false) const {
        for (const auto& root : _roots) {
            if (T* found = root->GetComponentInChildren<T>(includeInactive)) {
                return found;
            }
        }
        return nullptr;
    }

private:
    friend class GameObject;
    friend class World;
    friend class SceneManager;
    std::string _name;
    std::vector<std::unique_ptr<GameObject>> _roots;
};

/// A scene load or unload in progress; polled once per frame by its caller.
class AsyncOperation {
public:
    bool IsDone() const { return _done; }
    /// False when the scene could not be built (missing or bad scene file; logged).
    bool Succeeded() const { return _succeeded; }

private:
    friend class World;
    bool _done = false;
    bool _succeeded = false;
};

class SceneManager {
public:
    /// Fills a new scene with its content; returns false when the scene cannot be built.
    using SceneBuilder = std::function<bool(Scene& scene)>;

    /// Starts loading scene `name` beside the loaded ones; it is built at the start of the next
    /// frame by the scene builder (by default: the template "Scenes/<name>" of kind Scene).
    static std::shared_ptr<AsyncOperation> LoadSceneAdditiveAsync(const std::string& name);
    /// Builds scene `name` beside the loaded ones at once, by the same scene builder, for a
    /// scene that must be seen in the very frame that asks for it. False (logged) when it cannot
    /// be built; the scene is loaded, empty, all the same, as after a failed asynchronous load.
    static bool LoadSceneAdditive(const std::string& name);
    /// Starts unloading scene `name` (the one loaded first, when several share the name); its
    /// objects are destroyed at the start of the next frame.
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);
    /// Objects created as roots from now on go to `scene`.
    static void SetActiveScene(Scene* scene);
    static Scene* ActiveScene();
    static Scene* FindScene(std::string_view name);
    /// Keeps a root object across scene loads and unloads.
    static void DontDestroyOnLoad(GameObject* root);
    /// Replaces the scene builder (the battle maps install theirs).
    static void SetSceneBuilder(SceneBuilder builder);
};

}  // namespace engine
