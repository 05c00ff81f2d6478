/*
 * Maintains the object tree and drives the life of its components. A parent owns its children and
 * the world owns the roots, so a move takes the object from one owner and hands it to the next.
 * Activity flows down from the parent: the first activation wakes a component, later changes only
 * enable or disable it. Destruction notifies the whole subtree before freeing it. Names live in a
 * shared pool that counts their bearers.
 */
#include "engine_interfaces/GameObject.h"

#include "engine_interfaces/Log.h"
#include "engine_interfaces/ui/GridLayout.h"
#include "engine_interfaces/ui/LayoutRect.h"
#include "platform/core/World.h"

#include <algorithm>
#include <unordered_set>

namespace engine {
namespace {

// Brings a component to life: Awake, then OnEnable when enabled, then the update lists.
void Wake(Component& component) {
    component.Awake();
    // Read after Awake, so a component that switches itself off there gets no OnEnable here.
    if (component.Enabled()) {
        component.OnEnable();
    }
}

// Widgets skip their layout while nothing they depend on changed; a widget that appears, goes,
// moves to another parent or gains a component changes its parent's grid and its own parent.
void NoteLayoutChange(const GameObject& object) {
    if (object.GetComponent<LayoutRect>()) {
        LayoutRect::InvalidateAll();
    }
}

// Showing or hiding a widget moves only the grid cells of its siblings (tips over units are
// shown and hidden every frame).
void NoteVisibilityChange(const GameObject& object) {
    const GameObject* parent = object.Parent();
    if (parent && parent->GetComponent<GridLayout>()) {
        NoteLayoutChange(object);
    }
}

}  // namespace

GameObject::GameObject(std::string name) : _name(_intern(std::move(name))) {}

namespace {

// `is_transparent` here and in the comparison lets the pool be searched by string_view without
// building an entry.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
};

template <class Pooled>
struct NameEqual {
    using is_transparent = void;
    static std::string_view View(std::string_view name) { return name; }
    static std::string_view View(const Pooled& name) { return name.text; }
    bool operator()(const auto& left, const auto& right) const { return View(left) == View(right); }
};

}  // namespace

// The names of the objects alive. Never destroyed: objects that outlive static destruction (a
// world held by a static) may still read and release their names.
struct GameObject::NamePool {
    // A pooled name must hash exactly like its plain text, or a search by text would miss it.
    struct Hash : NameHash {
        using NameHash::operator();
        size_t operator()(const PooledName& name) const { return NameHash::operator()(name.text); }
    };
    // A node-based set keeps its elements in place when it grows, so the objects can hold plain
    // pointers to them.
    std::unordered_set<PooledName, Hash, NameEqual<PooledName>> names;

    static NamePool& Shared() {
        static auto* pool = new NamePool();
        return *pool;
    }
};

// Each call adds one bearer, to be given back by _release: two objects named "Orc" share one entry
// with a count of 2.
const GameObject::PooledName* GameObject::_intern(std::string name) {
    auto& names = NamePool::Shared().names;
    auto found = names.find(std::string_view(name));
    if (found == names.end()) {
        found = names.insert(PooledName{std::move(name)}).first;
    }
    ++found->bearers;
    return &*found;
}

void GameObject::_release(const PooledName* name) {
    if (--name->bearers == 0) {
        auto& names = NamePool::Shared().names;
        // The last bearer frees the entry, and `name` dangles from here on.
        names.erase(names.find(std::string_view(name->text)));
    }
}

size_t GameObject::PooledNameCount() {
    return NamePool::Shared().names.size();
}

void GameObject::SetName(std::string name) {
    const PooledName* previous = _name;
    // The new name is taken before the old is released, so renaming to the same text goes from 1
    // to 2 and back to 1 and never frees the entry.
    _name = _intern(std::move(name));
    _release(previous);
}

GameObject::~GameObject() {
    // Cleared by hand to fix the order: children go first, then the components, and the name is
    // released last.
    _children.clear();
    _components.clear();
    _release(_name);
}

GameObject* GameObject::Create(std::string name, GameObject* parent) {
    std::unique_ptr<GameObject> object(new GameObject(std::move(name)));
    GameObject* raw = object.get();
    World& world = World::Current();
    if (parent) {
        raw->_parent = parent;
        // Activity and deferral are copied from the parent before any component exists, so the
        // first one attached already follows them. The pointer returned does not own the object.
        raw->_activeInHierarchy = parent->_activeInHierarchy;
        raw->_deferAwake = parent->_deferAwake;
        parent->_addChild(std::move(object));
    } else {
        world.AdoptRoot(std::move(object), *world.ActiveScene());
    }
    return raw;
}

void GameObject::SetLayer(int layer) {
    // The comparison uses the narrowed value, since that is what is stored.
    const auto stored = static_cast<int8_t>(layer);
    if (stored != _layer) {
        _layer = stored;
        if (_watched) {
            ++_layerChangeCount;
        }
    }
}

void GameObject::Destroy(GameObject* object, float delaySeconds) {
    // Null and objects already being destroyed are ignored.
    if (object && !object->_destroying) {
        World::Current().QueueDestroy(object, delaySeconds);
    }
}

void GameObject::DestroyNow(GameObject* object) {
    if (!object) {
        return;
    }
    NoteLayoutChange(*object);
    // Callbacks run while the object still hangs in the tree, so they can reach its parent; it is
    // detached only afterwards.
    object->_notifyDestroy();
    std::unique_ptr<GameObject> owned =
        object->_parent ? object->_parent->_removeChild(object) : World::Current().ReleaseRoot(object);
    // `owned` deletes the tree here: components unregister and their routines end.
}

// The size before the push is the index the child will get. Setting `_parent` is left to the
// caller.
void GameObject::_addChild(std::unique_ptr<GameObject> child) {
    // The slots of the others stay, and the new one is stale (made so, or marked stale right
    // after it moves here), so it needs no bit yet.
    child->_takeSlot(_children.size());
    _children.push_back(std::move(child));
}

std::unique_ptr<GameObject> GameObject::_removeChild(const GameObject* child) {
    auto it = std::find_if(_children.begin(), _children.end(),
                           [child](const auto& candidate) { return candidate.get() == child; });
    if (it == _children.end()) {
        return nullptr;
    }
    // Ownership must leave the vector before the erase, which would otherwise delete the child.
    std::unique_ptr<GameObject> owned = std::move(*it);
    // The later children move up a slot; those past the last slot stay in it.
    for (auto later = _children.erase(it); later != _children.end(); ++later) {
        // Removing child 1 of four gives the former 2 and 3 the slots 1 and 2.
        const auto index = static_cast<size_t>(later - _children.begin());
        if (index >= kLastChildSlot) {
            break;
        }
        (*later)->_takeSlot(index);
    }
    _childListChanged();
    return owned;
}

void GameObject::_notifyDestroy() {
    // Makes a repeated call harmless, for instance when a callback destroys an object of the same
    // tree.
    if (_dead) {
        return;
    }
    _dead = true;
    _destroying = true;
    // Loops by index with the size read anew, because a callback may add to the list and
    // invalidate iterators. Children are told before their parent's components.
    for (size_t i = 0; i < _children.size(); ++i) {
        _children[i]->_notifyDestroy();
    }
    for (size_t i = 0; i < _components.size(); ++i) {
        Component& component = *_components[i];
        // A component that never had its Awake gets no OnDestroy either.
        if (!component._awoken || component._destroyed) {
            continue;
        }
        // Set before the callbacks, so that no nested pass notifies the component twice.
        component._destroyed = true;
        component.StopAllRoutines();
        if (component.IsActiveAndEnabled()) {
            component.OnDisable();
        }
        component.OnDestroy();
    }
}

void GameObject::_attach(std::unique_ptr<Component> component) {
    Component& raw = *component;
    raw._owner = this;
    _components.push_back(std::move(component));
    NoteLayoutChange(*this);
    // The owner is set and the component listed by now, so Awake can find both. On an inactive or
    // deferred object it stays asleep until activation or _wakeTree.
    if (_activeInHierarchy && !_deferAwake) {
        _wake(raw);
    }
}

void GameObject::_wake(Component& component) {
    // Marked first, so that nothing started from Awake wakes it again; the world also hears of it
    // before its own code runs.
    component._awoken = true;
    World::Current().OnComponentAwake(&component);
    Wake(component);
}

void GameObject::_wakeTree() {
    _deferAwake = false;
    // An inactive object only drops the deferral through its subtree; its components wake when it
    // is activated.
    if (!_activeInHierarchy) {
        for (auto& child : _children) {
            child->_clearDeferredAwake();
        }
        return;
    }
    for (size_t i = 0; i < _components.size(); ++i) {
        // A component attached during an earlier Awake has already woken, as the deferral is over,
        // and is skipped here.
        if (!_components[i]->_awoken) {
            _wake(*_components[i]);
        }
    }
    for (size_t i = 0; i < _children.size(); ++i) {
        _children[i]->_wakeTree();
    }
}

void GameObject::_clearDeferredAwake() {
    _deferAwake = false;
    for (auto& child : _children) {
        child->_clearDeferredAwake();
    }
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) {
        return;
    }
    _activeSelf = active;
    NoteVisibilityChange(*this);
    // A root counts as having an active parent.
    _updateActiveInHierarchy(_parent ? _parent->_activeInHierarchy : true);
}

void GameObject::_updateActiveInHierarchy(bool parentActive) {
    const bool nowActive = parentActive && _activeSelf;
    // No change here means none below, so the walk stops: showing a parent leaves a child that is
    // switched off, and everything under it, untouched.
    if (nowActive == _activeInHierarchy) {
        return;
    }
    _activeInHierarchy = nowActive;
    // While waking is deferred only the flags change; _wakeTree makes the calls later.
    if (!_deferAwake) {
        for (size_t i = 0; i < _components.size(); ++i) {
            Component& component = *_components[i];
            if (nowActive) {
                if (!component._awoken) {
                    // Waking includes OnEnable, so the other branch serves components that woke
                    // before.
                    _wake(component);
                } else if (component.Enabled()) {
                    component.OnEnable();
                }
            } else if (component._awoken) {
                // As with a hidden object in any engine: its routines end with it.
                component.StopAllRoutines();
                if (component.Enabled()) {
                    component.OnDisable();
                }
            }
        }
    }
    for (size_t i = 0; i < _children.size(); ++i) {
        _children[i]->_updateActiveInHierarchy(nowActive);
    }
}

void GameObject::SetParent(GameObject* parent, bool keepWorld) {
    if (parent == _parent) {
        return;
    }
    // Starts at the new parent itself, so making an object its own parent is refused too. A cycle
    // would cut the tree loose from its owner.
    for (const GameObject* node = parent; node; node = node->_parent) {
        if (node == this) {
            Log::Error("SetParent: " + _name->text + " cannot become a child of its own descendant");
            return;
        }
    }
    // Placement and scene are read before the detachment, as both depend on the old parent.
    const Vector3 worldPosition = GetTransform().Position();
    const Quaternion worldRotation = GetTransform().Rotation();
    World& world = World::Current();
    Scene* scene = parent ? nullptr : GetScene();  // where it stays when it becomes a root
    // `owned` keeps the object alive while no parent or world holds it.
    std::unique_ptr<GameObject> owned = _parent ? _parent->_removeChild(this) : world.ReleaseRoot(this);
    _parent = parent;
    NoteLayoutChange(*this);
    if (parent) {
        parent->_addChild(std::move(owned));
    } else {
        world.AdoptRoot(std::move(owned), scene ? *scene : *world.ActiveScene());
    }
    // Marked before the old placement is written back, since the parent it was worked out from has
    // changed. Only position and rotation are restored.
    GetTransform().MarkWorldDirty();
    if (keepWorld) {
        GetTransform().SetPosition(worldPosition);
        GetTransform().SetRotation(worldRotation);
    }
    // Comes last, so that callbacks see the object in its new place.
    _updateActiveInHierarchy(parent ? parent->_activeInHierarchy : true);
}

// Searches direct children only; the first in child order wins when names repeat.
GameObject* GameObject::FindChild(std::string_view name) const {
    for (const auto& child : _children) {
        if (child->_name->text == name) {
            return child.get();
        }
    }
    return nullptr;
}

GameObject* GameObject::FindByPath(std::string_view path) const {
    const GameObject* node = this;
    while (node && !path.empty()) {
        // "Body/Hand" looks for "Body" here, then "Hand" in it; without a slash the whole rest is
        // one name. An empty path gives this object, a missing step null.
        const size_t slash = path.find('/');
        node = node->FindChild(path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(node);
}

Scene* GameObject::GetScene() const {
    // Climbs to the root, because the world is asked for scenes by root.
    const GameObject* root = this;
    while (root->_parent) {
        root = root->_parent;
    }
    return World::Current().SceneOfRoot(root);
}

}  // namespace engine
