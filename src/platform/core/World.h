#pragma once
// The engine's state for one run: object registry, scenes, update lists, routines, clocks,
// frame systems and pending destructions, and the frame step that advances them.
//
// One World is current at a time (the game's, or a test's); the static engine interfaces
// (GameObject::Create, Time, SceneManager, Application) act on it.

#include "engine_interfaces/Application.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Routine.h"
#include "engine_interfaces/Scene.h"
#include "platform/core/ObjectRegistry.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class StateVisitor;

struct Clock {
    double scaledTime = 0;    ///< [s] scaled time at the current frame
    double fixedTime = 0;     ///< [s] scaled time of the last fixed step
    double realTime = 0;      ///< [s] unscaled since start
    float deltaTime = 0;      ///< [s] scaled frame length
    float unscaledDelta = 0;  ///< [s] unscaled frame length
    float timeScale = 1;
    double accumulator = 0;   ///< [s] scaled time not yet consumed by fixed steps
    long long frameCount = 0;
    bool inFixedStep = false;
    static constexpr float kFixedDelta = 0.02f;
    static constexpr float kMaxFrameDelta = 0.25f;  ///< slow frames are capped, not caught up
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Inline: every handle lookup asks for the current world's registry.
    static World& Current() { return *_current; }
    static World* CurrentOrNull() { return _current; }

    /// Runs one frame whose unscaled length is `unscaledDelta` seconds: pending scene
    /// operations, Start, Update, routines, frame systems, fixed steps, destruction sweep.
    void StepFrame(double unscaledDelta);
    /// Runs frames of the target frame time until `condition` holds or `maxFrames` ran;
    /// returns whether it holds (tests and headless runs).
    bool RunUntil(const std::function<bool()>& condition, long long maxFrames);

    /// Destroys every object of every scene, ends every routine and unloads the additive scenes
    /// (the world stays usable, as it was when new).
    void DestroyAll();

    Clock& GetClock() { return _clock; }
    Scene& MainScene() { return *_scenes.front(); }
    Scene& PersistentScene() { return *_persistent; }
    /// Every loaded scene in load order, the main scene first (the persistent one is apart).
    const std::vector<std::unique_ptr<Scene>>& LoadedScenes() const { return _scenes; }

    // --- used by the engine interface implementations ---
    ObjectId RegisterObject(Object* object) { return _objects.Register(object); }
    void UnregisterObject(ObjectId id) { _objects.Unregister(id); }
    Object* FindObject(ObjectId id) const { return _objects.Find(id); }
    /// Objects (game objects and components) alive in this world.
    size_t LiveObjectCount() const { return _objects.LiveCount(); }

    void AdoptRoot(std::unique_ptr<GameObject> root, Scene& scene);
    std::unique_ptr<GameObject> ReleaseRoot(GameObject* root);
    /// The scene whose root `root` is, or null.
    Scene* SceneOfRoot(const GameObject* root) const;
    Scene* ActiveScene() const { return _activeScene; }
    void SetActiveScene(Scene* scene) { _activeScene = scene ? scene : &MainScene(); }
    Scene* FindScene(std::string_view name) const;
    std::shared_ptr<AsyncOperation> QueueSceneLoad(const std::string& name);
    /// Builds scene `name` now; false (logged) when the builder fails (the scene stays loaded,
    /// empty, as after a failed queued load).
    bool LoadSceneNow(const std::string& name);
    std::shared_ptr<AsyncOperation> QueueSceneUnload(const std::string& name);
    void SetSceneBuilder(SceneManager::SceneBuilder builder) { _sceneBuilder = std::move(builder); }

    void OnComponentAwake(Component* component);
    void OnComponentRemoved(Component* component);
    void QueueDestroy(GameObject* object, float delaySeconds);

    RoutineId StartRoutine(Component* owner, Routine routine, std::string_view name);
    void StopRoutine(RoutineId id);
    void StopRoutinesOf(const Component* owner);
    /// See Component::WalkRoutines.
    void WalkRoutinesOf(const Component* owner, StateVisitor& state) const;
    /// Names of the routines waiting now, for debug listings.
    std::vector<std::string> RoutineNames() const;

    void AddSystem(FrameSystem* system, int order);
    void RemoveSystem(FrameSystem* system);

    struct AppState {
        int targetFrameRate = 60;
        int screenWidth = 1080;
        int screenHeight = 1920;
        bool neverSleep = false;
        bool quitting = false;
    };
    AppState& App() { return _app; }
    /// Hooks of the application's events; any of them may be empty.
    struct AppListener {
        std::function<void(bool paused)> pause;
        std::function<void()> quit;
        std::function<void(bool focused)> focus;
        std::function<void(Key key)> key;
    };
    int AddListener(AppListener listener);
    void RemoveListener(int token);
    /// Tells the pause listeners (the backend calls it when the window is hidden/restored).
    void NotifyPause(bool paused);
    /// Tells the quit listeners once.
    void NotifyQuit();
    /// Tells the focus listeners (the backend calls it when the window loses or gains the
    /// keyboard focus).
    void NotifyFocus(bool focused);
    /// Tells the key listeners that `key` went down.
    void NotifyKey(Key key);

private:
    struct RoutineEntry {
        RoutineId id;
        const Component* owner;
        Routine::Handle handle;
        std::string name;
        bool stopRequested = false;
    };
    struct SceneOperation {
        std::string name;
        bool load;
        std::shared_ptr<AsyncOperation> operation;
    };
    struct DelayedDestroy {
        double until;
        Handle<GameObject> object;
    };

    struct RootPlace {
        Scene* scene = nullptr;
        size_t index = 0;
    };
    RootPlace _findRoot(const GameObject* root) const;
    void _runSceneOperations();
    void _runStarts();
    void _runFrameUpdates();
    void _tickRoutines();
    void _runFixedSteps();
    void _sweepDestroyed();
    bool _isReady(const WaitState& wait) const;
    void _resume(RoutineEntry& entry);
    static void _compact(std::vector<Component*>& list);

    Clock _clock;
    AppState _app;
    std::vector<std::unique_ptr<Scene>> _scenes;
    std::unique_ptr<Scene> _persistent;
    Scene* _activeScene = nullptr;
    SceneManager::SceneBuilder _sceneBuilder;
    std::vector<SceneOperation> _sceneOperations;

    ObjectRegistry _objects;

    std::vector<Handle<Component>> _pendingStarts;
    std::vector<Component*> _frameUpdaters;
    std::vector<Component*> _fixedUpdaters;
    bool _updatersDirty = false;

    std::deque<RoutineEntry> _routines;
    unsigned long long _nextRoutineId = 1;
    Routine::Handle _running;

    std::vector<std::pair<int, FrameSystem*>> _systems;
    std::vector<Handle<GameObject>> _pendingDestroys;
    std::vector<DelayedDestroy> _delayedDestroys;

    /// Calls `event` of every listener that has one; a listener may add or remove listeners.
    template <class Event, class... Args>
    void _notify(Event AppListener::*event, Args... args);

    std::map<int, AppListener> _listeners;
    int _nextListener = 1;
    bool _quitNotified = false;
    World* _previous = nullptr;
    static inline World* _current = nullptr;
};

}  // namespace engine
