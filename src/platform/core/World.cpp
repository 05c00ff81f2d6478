/*
 * Runs the game world: it owns the scenes with their root objects, advances the clock, and drives
 * components, routines and frame systems. StepFrame sets the order of a frame, from queued scene
 * operations through starts, updates, routines, systems and fixed steps to the destruction of
 * queued objects. Code called in these passes may create, stop or destroy things, so lists are
 * swapped out or walked by index, and removed entries are often emptied first and erased later.
 * Components and systems are not owned here and must be taken out before they die; coroutine
 * frames of routines are owned.
 */
#include "platform/core/World.h"

#include "engine_interfaces/Log.h"
#include "engine_interfaces/StateVisitor.h"
#include "engine_interfaces/Templates.h"

#include <algorithm>

namespace engine {
namespace {

// Timed waits compare clocks built from sums of frame times; a tiny tolerance keeps a wait of
// exactly N frames from slipping to N + 1 through rounding.
constexpr double kClockTolerance = 1e-7;

bool BuildSceneFromFile(Scene& scene) {
    auto source = Templates::Load("Scenes/" + scene.Name(), ResourceKind::Scene);
    return source && Templates::InstantiateScene(source);
}

}  // namespace

// Worlds stack: the newest is current and remembers the one before. "Main" sits at index 0, and
// the code that unloads or erases scenes starts behind it.
World::World() {
    _previous = _current;
    _current = this;
    _scenes.push_back(std::make_unique<Scene>("Main"));
    _persistent = std::make_unique<Scene>("DontDestroyOnLoad");
    _activeScene = _scenes.front().get();
    _sceneBuilder = BuildSceneFromFile;
}

// Listeners hear of the quit while the objects still exist, and this world stays current while
// they are destroyed, since their code may ask for World::Current(). Worlds must die newest first
// for _current to be set back correctly.
World::~World() {
    NotifyQuit();
    DestroyAll();
    _current = _previous;
}

void World::DestroyAll() {
    // Objects first (their components may stop routines and unregister systems), then the
    // routines that are left.
    for (auto it = _scenes.rbegin(); it != _scenes.rend(); ++it) {
        // The list is read afresh each round, as destroying one root may change it. The persistent
        // scene follows last, so systems hosted there are still present while the other scenes'
        // objects go.
        while (!(*it)->_roots.empty()) {
            GameObject::DestroyNow((*it)->_roots.back().get());
        }
    }
    while (!_persistent->_roots.empty()) {
        GameObject::DestroyNow(_persistent->_roots.back().get());
    }
    for (auto& entry : _routines) {
        if (entry.handle) {
            entry.handle.destroy();
        }
    }
    _routines.clear();
    // What the objects left behind goes too, so that a world used again starts as a new one
    // and holds no more memory than before: the emptied additive scenes, scene loads and
    // unloads they queued (done, not succeeded, for whoever still waits on one), and their
    // lists of components to start, update and destroy.
    _scenes.erase(_scenes.begin() + 1, _scenes.end());
    _activeScene = &MainScene();
    for (SceneOperation& queued : _sceneOperations) {
        queued.operation->_done = true;
    }
    _sceneOperations.clear();
    _pendingStarts.clear();
    _compact(_frameUpdaters);
    _compact(_fixedUpdaters);
    _pendingDestroys.clear();
    _delayedDestroys.clear();
}

// Real time takes the full delta; game time takes it capped and then scaled, so one long hitch
// cannot call for a flood of fixed steps. At time scale 0 game time stands still, but updates,
// routines and systems still run, with a delta of 0.
void World::StepFrame(double unscaledDelta) {
    _clock.frameCount++;
    _clock.unscaledDelta = static_cast<float>(unscaledDelta);
    _clock.realTime += unscaledDelta;
    const double capped = std::min(unscaledDelta, static_cast<double>(Clock::kMaxFrameDelta));
    _clock.deltaTime = static_cast<float>(capped * _clock.timeScale);
    _clock.scaledTime += capped * _clock.timeScale;
    _clock.accumulator += capped * _clock.timeScale;

    _runSceneOperations();
    // Starts come before updates, so a component can get Start and its first Update in the same
    // frame.
    _runStarts();
    _runFrameUpdates();
    _tickRoutines();
    for (size_t i = 0; i < _systems.size(); ++i) {
        _systems[i].second->FrameUpdate(_clock.deltaTime);
    }
    _runFixedSteps();
    _sweepDestroyed();
}

// The condition is tested before each frame and once after the last: with maxFrames 3, up to four
// tests around three steps. A targetFrameRate of 0 counts as 1, which avoids a division by zero.
bool World::RunUntil(const std::function<bool()>& condition, long long maxFrames) {
    const double frameTime = 1.0 / std::max(1, _app.targetFrameRate);
    for (long long i = 0; i < maxFrames; ++i) {
        if (condition()) {
            return true;
        }
        StepFrame(frameTime);
    }
    return condition();
}

// --- scenes ---

void World::AdoptRoot(std::unique_ptr<GameObject> root, Scene& scene) {
    scene._roots.push_back(std::move(root));
}

// Roots keep no scene pointer (every object would carry it); the scenes' root lists are short,
// and the newest roots, which come and go most, are searched first.
World::RootPlace World::_findRoot(const GameObject* root) const {
    auto search = [root](Scene& scene) -> RootPlace {
        auto& roots = scene._roots;
        for (size_t i = roots.size(); i-- > 0;) {
            if (roots[i].get() == root) {
                return {&scene, i};
            }
        }
        return {};
    };
    for (const auto& scene : _scenes) {
        if (RootPlace place = search(*scene); place.scene) {
            return place;
        }
    }
    // For an object that is no root, the place returned has a null scene.
    return search(*_persistent);
}

Scene* World::SceneOfRoot(const GameObject* root) const {
    return _findRoot(root).scene;
}

// Ownership passes to the caller, so dropping the result destroys the object. Null when `root` is
// not a root here.
std::unique_ptr<GameObject> World::ReleaseRoot(GameObject* root) {
    const RootPlace place = _findRoot(root);
    if (!place.scene) {
        return nullptr;
    }
    auto& roots = place.scene->_roots;
    std::unique_ptr<GameObject> owned = std::move(roots[place.index]);
    roots.erase(roots.begin() + static_cast<std::ptrdiff_t>(place.index));
    return owned;
}

// Among equal names the scene loaded first wins; the persistent scene is looked at last.
Scene* World::FindScene(std::string_view name) const {
    for (const auto& scene : _scenes) {
        if (scene->Name() == name) {
            return scene.get();
        }
    }
    return _persistent->Name() == name ? _persistent.get() : nullptr;
}

// Nothing loads yet: the caller shares the operation and can watch it until a later
// _runSceneOperations marks it done.
std::shared_ptr<AsyncOperation> World::QueueSceneLoad(const std::string& name) {
    auto operation = std::make_shared<AsyncOperation>();
    _sceneOperations.push_back({name, true, operation});
    return operation;
}

std::shared_ptr<AsyncOperation> World::QueueSceneUnload(const std::string& name) {
    auto operation = std::make_shared<AsyncOperation>();
    _sceneOperations.push_back({name, false, operation});
    return operation;
}

bool World::LoadSceneNow(const std::string& name) {
    _scenes.push_back(std::make_unique<Scene>(name));
    // Scenes are held by pointer, so this reference stays good if the builder loads further scenes
    // and _scenes grows.
    Scene& scene = *_scenes.back();
    Scene* previousActive = _activeScene;
    _activeScene = &scene;  // the builder's root objects belong to the new scene
    const bool built = _sceneBuilder(scene);
    _activeScene = previousActive;
    if (!built) {
        Log::Error("scene " + name + " could not be loaded");
    }
    return built;
}

void World::_runSceneOperations() {
    // Taken out first, so operations queued by objects that are loaded or destroyed here wait for
    // the next pass.
    std::vector<SceneOperation> operations;
    operations.swap(_sceneOperations);
    for (auto& op : operations) {
        if (op.load) {
            op.operation->_succeeded = LoadSceneNow(op.name);
        } else {
            auto it = std::find_if(_scenes.begin() + 1, _scenes.end(),
                                   [&](const auto& scene) { return scene->Name() == op.name; });
            if (it == _scenes.end()) {
                Log::Error("scene " + op.name + " is not loaded; nothing to unload");
            } else {
                Scene* scene = it->get();
                while (!scene->_roots.empty()) {
                    GameObject::DestroyNow(scene->_roots.back().get());
                }
                if (_activeScene == scene) {
                    _activeScene = &MainScene();
                }
                // Searched again by address, because destroying the objects may have changed
                // _scenes and left `it` stale.
                _scenes.erase(std::find_if(_scenes.begin(), _scenes.end(),
                                           [&](const auto& candidate) { return candidate.get() == scene; }));
                op.operation->_succeeded = true;
            }
        }
        // Set on failure too, so that nobody waits forever; _succeeded tells the cases apart.
        op.operation->_done = true;
    }
}

// --- components ---

void World::OnComponentAwake(Component* component) {
    // A handle, since the component may be gone before its start comes round. The updater lists
    // hold plain pointers and count on OnComponentRemoved to empty them.
    _pendingStarts.emplace_back(component);
    if (component->Updates() & kFrameUpdate) {
        _frameUpdaters.push_back(component);
    }
    if (component->Updates() & kFixedUpdate) {
        _fixedUpdaters.push_back(component);
    }
}

// Updates() must give the same flags here as on waking, or a dead pointer would stay in a list.
// The slot is emptied, not erased, because an update pass may be walking the list by index, and a
// shift would make it skip a component.
void World::OnComponentRemoved(Component* component) {
    auto clear = [&](std::vector<Component*>& list) {
        auto it = std::find(list.begin(), list.end(), component);
        if (it != list.end()) {
            *it = nullptr;
            _updatersDirty = true;
        }
    };
    if (component->Updates() & kFrameUpdate) {
        clear(_frameUpdaters);
    }
    if (component->Updates() & kFixedUpdate) {
        clear(_fixedUpdaters);
    }
    StopRoutinesOf(component);
}

void World::_compact(std::vector<Component*>& list) {
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
}

void World::_runStarts() {
    // Components that awoke during this pass start in the next frame.
    std::vector<Handle<Component>> starts;
    starts.swap(_pendingStarts);
    for (auto& handle : starts) {
        Component* component = handle.Get();
        if (!component || component->_started) {
            continue;
        }
        if (!component->IsActiveAndEnabled()) {
            _pendingStarts.push_back(handle);  // starts once enabled again
            continue;
        }
        // Opens the way to Update and FixedUpdate, and makes a second queued handle to this
        // component do nothing.
        component->_started = true;
        component->Start();
    }
}

void World::_runFrameUpdates() {
    const size_t count = _frameUpdaters.size();  // objects made during the pass act next frame
    for (size_t i = 0; i < count; ++i) {
        Component* component = _frameUpdaters[i];
        // A component that woke during the start pass is already in the list but not started, so
        // its turn comes next frame at the earliest.
        if (component && component->_started && component->IsActiveAndEnabled()) {
            component->Update(_clock.deltaTime);
        }
    }
    if (_updatersDirty) {
        _compact(_frameUpdaters);
        _compact(_fixedUpdaters);
        _updatersDirty = false;
    }
}

void World::_runFixedSteps() {
    // With 2.5 steps in the accumulator, two run and half a step stays for later frames. A sum
    // that rounding left a hair short still counts as a step; the accumulator then dips below zero
    // by at most the tolerance, and the next frame makes up for it.
    while (_clock.accumulator + kClockTolerance >= Clock::kFixedDelta) {
        _clock.accumulator -= Clock::kFixedDelta;
        _clock.fixedTime += Clock::kFixedDelta;
        // While this is set, Time answers with the step's own time and delta.
        _clock.inFixedStep = true;
        const size_t count = _fixedUpdaters.size();
        for (size_t i = 0; i < count; ++i) {
            Component* component = _fixedUpdaters[i];
            if (component && component->_started && component->IsActiveAndEnabled()) {
                component->FixedUpdate(Clock::kFixedDelta);
            }
        }
        for (size_t i = 0; i < _systems.size(); ++i) {
            _systems[i].second->FixedUpdate(Clock::kFixedDelta);
        }
        _clock.inFixedStep = false;
    }
    if (_updatersDirty) {
        _compact(_frameUpdaters);
        _compact(_fixedUpdaters);
        _updatersDirty = false;
    }
}

// --- destruction ---

void World::QueueDestroy(GameObject* object, float delaySeconds) {
    // The delay runs in scaled time: 2.5 seconds asked for at 10 fall due at 12.5, and the wait
    // stands still at time scale 0. Without a delay the object must not be null, as it is marked
    // at once.
    if (delaySeconds > 0) {
        _delayedDestroys.push_back({_clock.scaledTime + delaySeconds, Handle<GameObject>(object)});
        return;
    }
    object->_destroying = true;
    _pendingDestroys.emplace_back(object);
}

// Delayed requests that are due join the pending list and are carried out in this same sweep.
void World::_sweepDestroyed() {
    for (auto it = _delayedDestroys.begin(); it != _delayedDestroys.end();) {
        if (_clock.scaledTime + kClockTolerance >= it->until) {
            if (GameObject* object = it->object.Get()) {
                object->_destroying = true;
                _pendingDestroys.push_back(it->object);
            }
            it = _delayedDestroys.erase(it);
        } else {
            ++it;
        }
    }
    std::vector<Handle<GameObject>> destroys;
    // Objects queued while these are destroyed wait for the next sweep.
    destroys.swap(_pendingDestroys);
    for (auto& handle : destroys) {
        GameObject::DestroyNow(handle.Get());
    }
}

// --- routines ---

RoutineId World::StartRoutine(Component* owner, Routine routine, std::string_view name) {
    if (!routine.Valid()) {
        return {};
    }
    RoutineId id{_nextRoutineId++};
    // Listed before it first runs, so the routine can already be found and stopped from within. If
    // it ends at once, its frame stays until _tickRoutines frees it.
    _routines.push_back({id, owner, routine.Release(), std::string(name)});
    // Run at once until the first wait, as a caller expects of "start".
    RoutineEntry& entry = _routines.back();
    _resume(entry);
    return id;
}

// Only leaves a mark, so a routine can stop itself; _tickRoutines frees the frame later. An
// unknown id does nothing.
void World::StopRoutine(RoutineId id) {
    for (auto& entry : _routines) {
        if (entry.id.value == id.value) {
            entry.stopRequested = true;
        }
    }
}

void World::StopRoutinesOf(const Component* owner) {
    for (auto& entry : _routines) {
        if (entry.owner != owner || !entry.handle) {
            continue;
        }
        if (entry.handle == _running) {
            entry.stopRequested = true;  // it is on the stack; destroyed once it suspends
        } else {
            // Freed at once, as the frame may refer to an owner about to go. The emptied entry
            // stays listed, since _tickRoutines may be walking the list and erases it at its end.
            entry.handle.destroy();
            entry.handle = {};
        }
    }
}

// Feeds in the routines in the order they were started. The length goes before each name, so "ab"
// then "c" differs from "a" then "bc". Of an Until wait the condition itself is not recorded.
void World::WalkRoutinesOf(const Component* owner, StateVisitor& state) const {
    for (const auto& entry : _routines) {
        if (entry.owner != owner || !entry.handle || entry.stopRequested) {
            continue;
        }
        // The name by its characters: a library's string hash may differ between builds.
        state.Field(entry.name.size());
        for (const char c : entry.name) {
            state.Field(c);
        }
        Routine::Handle innermost = entry.handle;
        while (innermost.promise().child) {
            innermost = innermost.promise().child;
        }
        const WaitState& wait = innermost.promise().wait;
        state.Field(wait.kind);
        state.Field(wait.until);
        state.Field(wait.frame);
    }
}

std::vector<std::string> World::RoutineNames() const {
    std::vector<std::string> names;
    for (const auto& entry : _routines) {
        if (entry.handle && !entry.stopRequested) {
            names.push_back(entry.name);
        }
    }
    return names;
}

bool World::_isReady(const WaitState& wait) const {
    switch (wait.kind) {
        case WaitKind::None:
            return true;
        // A wait with frame 10 ends when the count reaches 11, not within frame 10.
        case WaitKind::NextFrame:
            return _clock.frameCount > wait.frame;
        // For `until` 2.0 a clock at 1.99999995 is ready, being within the tolerance.
        case WaitKind::ScaledSeconds:
            return _clock.scaledTime + kClockTolerance >= wait.until;
        case WaitKind::RealSeconds:
            return _clock.realTime + kClockTolerance >= wait.until;
        // Asked again at each tick until it holds; an empty condition counts as met.
        case WaitKind::Until:
            return !wait.condition || wait.condition();
    }
    return true;
}

void World::_resume(RoutineEntry& entry) {
    // The innermost awaited routine is the one that waits.
    Routine::Handle innermost = entry.handle;
    while (innermost.promise().child) {
        innermost = innermost.promise().child;
    }
    // Cleared before resuming, because the routine sets its next wait while it runs and clearing
    // afterwards would wipe that out.
    innermost.promise().wait = {};
    // Saved because a routine may start another, which runs at once inside this call. _running
    // holds the outermost handle, the one StopRoutinesOf compares.
    Routine::Handle previous = _running;
    _running = entry.handle;
    // `entry` must not be used after this: the routine may start others, and a growing _routines
    // may move its entries.
    innermost.resume();
    _running = previous;
}

void World::_tickRoutines() {
    const size_t count = _routines.size();  // routines started in this pass already ran
    for (size_t i = 0; i < count; ++i) {
        RoutineEntry& entry = _routines[i];
        if (!entry.handle || entry.stopRequested || entry.handle.done()) {
            continue;
        }
        Routine::Handle innermost = entry.handle;
        while (innermost.promise().child) {
            innermost = innermost.promise().child;
        }
        if (_isReady(innermost.promise().wait)) {
            _resume(_routines[i]);
        }
    }
    // Frees routines that finished or were asked to stop; their entries are then erased together
    // with those StopRoutinesOf emptied.
    for (auto& entry : _routines) {
        if (entry.handle && (entry.stopRequested || entry.handle.done())) {
            entry.handle.destroy();
            entry.handle = {};
        }
    }
    std::erase_if(_routines, [](const RoutineEntry& entry) { return !entry.handle; });
}

// --- systems and application hooks ---

void World::AddSystem(FrameSystem* system, int order) {
    // Lowest order runs first, and the stable sort keeps equal orders as they were added: 10, 5,
    // 10 becomes 5, first 10, second 10. The system must be removed before it is destroyed.
    _systems.emplace_back(order, system);
    std::stable_sort(_systems.begin(), _systems.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

void World::RemoveSystem(FrameSystem* system) {
    std::erase_if(_systems, [system](const auto& entry) { return entry.second == system; });
}

int World::AddListener(AppListener listener) {
    // Tokens count up and are not handed out again, so an old token cannot remove a later
    // listener.
    int token = _nextListener++;
    _listeners.emplace(token, std::move(listener));
    return token;
}

void World::RemoveListener(int token) { _listeners.erase(token); }

// Calls the function `event` points to on the listeners that have it set. As a copy is walked, a
// listener added meanwhile hears only the next event, and one removed meanwhile may still be
// called.
template <class Event, class... Args>
void World::_notify(Event AppListener::*event, Args... args) {
    const auto listeners = _listeners;  // a listener may remove itself, or add one
    for (const auto& [token, listener] : listeners) {
        if (listener.*event) {
            (listener.*event)(args...);
        }
    }
}

void World::NotifyPause(bool paused) {
    _notify(&AppListener::pause, paused);
}

void World::NotifyFocus(bool focused) {
    _notify(&AppListener::focus, focused);
}

void World::NotifyKey(Key key) {
    _notify(&AppListener::key, key);
}

// Goes out once per world, though the destructor calls it again after an explicit quit. The flag
// is set before the listeners run, so one that calls NotifyQuit itself starts no second round.
void World::NotifyQuit() {
    if (_quitNotified) {
        return;
    }
    _quitNotified = true;
    _notify(&AppListener::quit);
}

}  // namespace engine
