#pragma once
// The colliders of one engine World in a Bullet broadphase: kept in step with their objects'
// transforms, searched by ray casts, and paired up for trigger contacts.
//
// Bullet serves as broadphase (dynamic AABB trees, pair cache) and for the contact tests of
// the pairs; the ray tests against the three shapes are our own exact ones (ColliderGeometry),
// so a hit point lies on the shape itself rather than on Bullet's margin-rounded version.

#include "engine_interfaces/Physics.h"
#include "platform/physics/ColliderGeometry.h"

#include <btBulletCollisionCommon.h>
#include <glm/mat4x4.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class PhysicsScene;

/// The physics record of one enabled collider.
struct ColliderBody {
    Collider* collider = nullptr;   ///< the component; valid while the body exists
    PhysicsScene* scene = nullptr;  ///< the scene that holds it
    uint32_t serial = 0;            ///< registration number; a re-enabled collider gets a new one
    size_t index = 0;               ///< position in the world's body list
    ColliderGeometry geometry;      ///< as last placed
    glm::mat4 placedBy{0.0f};       ///< the object's world matrix at the last placement
    bool stale = true;              ///< local geometry changed since the last placement
    std::unique_ptr<btCollisionShape> shape;
    btCollisionObject object;
};

/// Two bodies touching in this step, at least one of them a trigger; `first` has the lower
/// serial.
struct TouchingPair {
    uint64_t key = 0;  ///< serials of the two bodies, lower one in the high half
    ColliderBody* first = nullptr;
    ColliderBody* second = nullptr;
};

class CollisionWorld {
public:
    CollisionWorld();
    ~CollisionWorld();
    CollisionWorld(const CollisionWorld&) = delete;
    CollisionWorld& operator=(const CollisionWorld&) = delete;

    /// A new body for `collider`, placed where its object is now, and noted in the collider.
    /// The world owns it.
    ColliderBody* Add(Collider& collider, PhysicsScene& scene);
    /// Removes and frees the body of `collider`; nothing when it has none.
    void Remove(Collider& collider);
    /// The body of `collider`, or null while it is not enabled.
    static ColliderBody* BodyOf(const Collider& collider) { return collider._body; }
    bool Empty() const { return _bodies.empty(); }

    /// Brings every body to its object's current placement (cheap for bodies that did not move).
    void Sync();
    /// Nearest body on `layerMask` along `ray`; fills `hit` and returns true, or returns false.
    /// Call Sync() first.
    bool Raycast(const Ray& ray, LayerMask layerMask, RaycastHit& hit);
    /// The pairs touching now, ordered by key. Call Sync() first. The pointers are valid until
    /// the next Add or Remove.
    const std::vector<TouchingPair>& FindTouchingPairs();

    /// True for two bodies whose contact counts now: different objects, a trigger among them,
    /// layers that collide, neither object being destroyed.
    static bool MayTouch(const ColliderBody& a, const ColliderBody& b);

private:
    void _remove(ColliderBody* body);
    void _place(ColliderBody& body);
    void _rebuildShape(ColliderBody& body);
    void _updateBounds(ColliderBody& body);
    static void _nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                              const btDispatcherInfo& info);

    // Keeps only pairs that can ever report: a trigger among them, on different objects.
    class PairFilter : public btOverlapFilterCallback {
    public:
        bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
    };
    // Lets the near callback find the world it collects for.
    class Dispatcher : public btCollisionDispatcher {
    public:
        Dispatcher(btCollisionConfiguration* configuration, CollisionWorld& owner)
            : btCollisionDispatcher(configuration), owner(owner) {}
        CollisionWorld& owner;
    };

    btDefaultCollisionConfiguration _configuration;
    Dispatcher _dispatcher{&_configuration, *this};
    btDbvtBroadphase _broadphase;
    btDispatcherInfo _dispatchInfo;
    PairFilter _pairFilter;
    std::vector<std::unique_ptr<ColliderBody>> _bodies;
    std::vector<TouchingPair> _touching;
    uint32_t _nextSerial = 1;
};

}  // namespace engine
