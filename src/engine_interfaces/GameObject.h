#pragma once
// A node of the object tree: name, active flag, layer, transform, components and children.
//
// Ownership: a game object owns its components and its children; a root object is owned by
// its scene. Destroy() is deferred to the end of the frame (or to a later scaled time), so
// objects never vanish while the tree is being walked; DestroyNow() removes at once and is
// meant for clean-up code outside the update passes.

#include "engine_interfaces/Component.h"
#include "engine_interfaces/Object.h"
#include "engine_interfaces/OwnedList.h"
#include "engine_interfaces/Transform.h"

#include <nlohmann/json_fwd.hpp>

#include <algorithm>
#include <bit>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace engine {

class Scene;

// The transform is a private base rather than a member so that it finds its object without
// keeping a reference to it (8 bytes on each of the dozens of objects of every unit).
class GameObject : public Object, private Transform {
public:
    /// Creates an active object under `parent`, or as a root of the active scene when null.
    static GameObject* Create(std::string name, GameObject* parent = nullptr);
    /// Destroys `object` with its children at the end of this frame (after `delaySeconds` of
    /// scaled time when positive). Null is ignored.
    static void Destroy(GameObject* object, float delaySeconds = 0);
    /// Destroys at once.
    static void DestroyNow(GameObject* object);

    ~GameObject() override;

    const std::string& Name() const { return _name->text; }
    void SetName(std::string name);
    /// Names the objects alive bear, each counted once however many bear it.
    static size_t PooledNameCount();

    /// Physics layer, 0..31.
    int Layer() const { return _layer; }
    void SetLayer(int layer);
    /// Grows whenever the layer of an object with a watched transform (Transform::Watch)
    /// changes, so the services that mirror those objects (collision) can skip their scan while
    /// none did; the layers of the many objects they do not mirror (shots) change freely.
    static unsigned long long LayerChangeCount() { return _layerChangeCount; }

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);

    /// True once Destroy() has been called (the object still exists until the sweep).
    bool IsDestroying() const { return _destroying; }

    Transform& GetTransform() { return *this; }
    const Transform& GetTransform() const { return *this; }

    GameObject* Parent() const { return _parent; }
    /// Moves this object under `parent` (null: root of its scene). With `keepWorld` the world
    /// placement stays, otherwise the local one.
    void SetParent(GameObject* parent, bool keepWorld = true);
    const OwnedList<GameObject>& Children() const { return _children; }
    /// Direct child by name, or null.
    GameObject* FindChild(std::string_view name) const;
    /// Descendant by '/'-separated path of names ("Canvas/HUD/Funds"), or null.
    GameObject* FindByPath(std::string_view path) const;
    /// The scene that holds this object's root.
    Scene* GetScene() const;

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        _attach(std::move(component));
        return raw;
    }

    /// First component of type T on this object, or null. For a `final` T the lookup is a
    /// comparison of type identities (lookups run per widget per frame); otherwise a cast
    /// that also finds classes derived from T.
    template <class T>
    T* GetComponent() const {
        for (const auto& component : _components) {
            if (T* match = _as<T>(component.get())) {
                return match;
            }
        }
        return nullptr;
    }
    /// First T on this object or its descendants (depth first, this object first).
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) {
            return nullptr;
        }
        if (T* own = GetComponent<T>()) {
            return own;
        }
        for (const auto& child : _children) {
            if (T* found = child->GetComponentInChildren<T>(includeInactive)) {
                return found;
            }
        }
        return nullptr;
    }
    /// Every T on this object and its descendants, depth first.
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        _collect<T>(found, includeInactive);
        return found;
    }
    /// First T on this object or its ancestors.
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* node = this; node; node = node->_parent) {
            if (T* found = node->GetComponent<T>()) {
                return found;
            }
        }
        return nullptr;
    }
    const OwnedList<Component>& Components() const { return _components; }

private:
    friend class World;
    friend class Scene;
    friend class Templates;
    friend class Transform;
    explicit GameObject(std::string name);

    /// A name of the pool, and how many objects bear it now.
    struct PooledName {
        std::string text;
        mutable size_t bearers = 0;
    };
    /// The one pooled copy of `name`, with one more bearer. Objects share their names ("Body",
    /// "Ring", "HitBox" stand in every unit); a name leaves the pool with its last bearer, so
    /// names made up per object ("entity_17") do not pile up over many battles.
    struct NamePool;
    static const PooledName* _intern(std::string name);
    static void _release(const PooledName* name);

    void _addChild(std::unique_ptr<GameObject> child);
    /// Takes `child` out of the children (null when it is not one of them).
    std::unique_ptr<GameObject> _removeChild(const GameObject* child);
    void _attach(std::unique_ptr<Component> component);
    void _wake(Component& component);
    void _wakeTree();
    void _clearDeferredAwake();
    void _notifyDestroy();
    void _updateActiveInHierarchy(bool parentActive);
    /// `component` as a T, or null.
    template <class T>
    static T* _as(Component* component) {
        if constexpr (std::is_final_v<T>) {
            return &typeid(*component) == &typeid(T) ? static_cast<T*>(component) : nullptr;
        } else {
            return dynamic_cast<T*>(component);
        }
    }
    template <class T>
    void _collect(std::vector<T*>& found, bool includeInactive) const {
        if (!includeInactive && !_activeInHierarchy) {
            return;
        }
        for (const auto& component : _components) {
            if (T* match = _as<T>(component.get())) {
                found.push_back(match);
            }
        }
        for (const auto& child : _children) {
            child->_collect<T>(found, includeInactive);
        }
    }

    // Laid out to keep the object small (a unit is dozens of these): the flags first, in what
    // the transform leaves unused of its last 8 bytes.
    int8_t _layer = 0;
    bool _activeSelf : 1 = true;
    bool _activeInHierarchy : 1 = true;
    bool _destroying : 1 = false;
    bool _deferAwake : 1 = false;  ///< inside a template build: components wake once it is whole
    bool _dead : 1 = false;        ///< OnDestroy has run
    const PooledName* _name;       ///< pooled (_intern)
    GameObject* _parent = nullptr;
    OwnedList<Component> _components;
    OwnedList<GameObject> _children;
    const nlohmann::json* _templateNode = nullptr;  ///< node it was built from, if any (kept for good)
    static inline unsigned long long _layerChangeCount = 0;
};

template <class Visit>
void Transform::ForEachChildToMark(Visit visit) const {
    const OwnedList<GameObject>& children = Owner().Children();
    for (unsigned slots = _cleanChildSlots; slots != 0; slots &= slots - 1) {
        const size_t slot = static_cast<size_t>(std::countr_zero(slots));
        const size_t end = slot == kLastChildSlot ? children.size() : std::min(slot + 1, children.size());
        for (size_t i = slot; i < end; ++i) {
            visit(*children[i]);
        }
    }
}

}  // namespace engine
