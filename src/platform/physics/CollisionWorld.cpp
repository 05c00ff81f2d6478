#include "platform/physics/CollisionWorld.h"

#include "engine_interfaces/GameObject.h"

#include <algorithm>

namespace engine {
namespace {

btVector3 ToBullet(const Vector3& v) {
    return {v.x, v.y, v.z};
}

ColliderBody& BodyOfProxy(const btBroadphaseProxy* proxy) {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return *static_cast<ColliderBody*>(object->getUserPointer());
}

bool OnLayers(const Collider& collider, LayerMask mask) {
    const int layer = collider.Owner().Layer();
    return layer >= 0 && layer < 32 && (mask >> layer & 1u);
}

bool SameDimensions(const ColliderGeometry& a, const ColliderGeometry& b) {
    return a.shape == b.shape && a.halfExtents == b.halfExtents && a.radius == b.radius &&
           a.halfSegment == b.halfSegment && a.axis == b.axis;
}

std::unique_ptr<btCollisionShape> MakeShape(const ColliderGeometry& geometry) {
    switch (geometry.shape) {
        case ColliderShape::Box:
            return std::make_unique<btBoxShape>(ToBullet(geometry.halfExtents));
        case ColliderShape::Sphere:
            return std::make_unique<btSphereShape>(geometry.radius);
        case ColliderShape::Capsule: {
            const float segment = 2 * geometry.halfSegment;
            if (geometry.axis == 0) {
                return std::make_unique<btCapsuleShapeX>(geometry.radius, segment);
            }
            if (geometry.axis == 2) {
                return std::make_unique<btCapsuleShapeZ>(geometry.radius, segment);
            }
            return std::make_unique<btCapsuleShape>(geometry.radius, segment);
        }
    }
    return nullptr;
}

// Distance at which `ray` leaves the box [min, max], or a negative value when it misses it.
float ExitDistance(const Ray& ray, const btVector3& min, const btVector3& max) {
    float enter = 0;
    float exit = ray.maxDistance;
    for (int axis = 0; axis < 3; ++axis) {
        const float origin = ray.origin[axis];
        const float direction = ray.direction[axis];
        if (direction == 0) {
            if (origin < min[axis] || origin > max[axis]) {
                return -1;
            }
            continue;
        }
        float near = (min[axis] - origin) / direction;
        float far = (max[axis] - origin) / direction;
        if (near > far) {
            std::swap(near, far);
        }
        enter = std::max(enter, near);
        exit = std::min(exit, far);
    }
    return enter <= exit ? exit : -1;
}

// Collects the nearest exact hit among the bodies whose bounds the ray crosses.
class NearestHit : public btBroadphaseRayCallback {
public:
    NearestHit(const Ray& ray, LayerMask layerMask) : _ray(ray), _layerMask(layerMask) {
        for (int axis = 0; axis < 3; ++axis) {
            const float direction = ray.direction[axis];
            m_rayDirectionInverse[axis] = direction == 0 ? BT_LARGE_FLOAT : 1 / direction;
            m_signs[axis] = m_rayDirectionInverse[axis] < 0;
        }
        m_lambda_max = ray.maxDistance;
    }

    bool process(const btBroadphaseProxy* proxy) override {
        const ColliderBody& body = BodyOfProxy(proxy);
        const Collider& collider = *body.collider;
        if (!OnLayers(collider, _layerMask) || collider.Owner().IsDestroying()) {
            return true;
        }
        auto intersection = IntersectRay(_ray, body.geometry);
        // Later candidates must be nearer; at equal distance the earlier-enabled collider wins,
        // whatever order the tree visits them in.
        if (intersection &&
            (!_bestBody || intersection->distance < _best.distance || body.serial < _bestBody->serial)) {
            _ray.maxDistance = intersection->distance;
            _best = *intersection;
            _bestBody = &body;
        }
        return true;
    }

    bool Fill(RaycastHit& hit, const Vector3& origin, const Vector3& direction) const {
        if (!_bestBody) {
            return false;
        }
        hit.distance = _best.distance;
        hit.point = origin + direction * _best.distance;
        hit.normal = _best.normal;
        hit.collider = _bestBody->collider;
        return true;
    }

private:
    Ray _ray;
    LayerMask _layerMask;
    RayIntersection _best;
    const ColliderBody* _bestBody = nullptr;
};

// Tells whether a contact test found the shapes touching, ignoring near misses that Bullet
// reports within its contact threshold.
class TouchResult : public btManifoldResult {
public:
    using btManifoldResult::btManifoldResult;
    void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
        touching = touching || depth <= 0;
    }
    bool touching = false;
};

}  // namespace

bool CollisionWorld::PairFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0,
                                                         btBroadphaseProxy* proxy1) const {
    const Collider& a = *BodyOfProxy(proxy0).collider;
    const Collider& b = *BodyOfProxy(proxy1).collider;
    return &a.Owner() != &b.Owner() && (a.IsTrigger() || b.IsTrigger());
}

CollisionWorld::CollisionWorld() {
    _broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&_pairFilter);
    _dispatcher.setNearCallback(&CollisionWorld::_nearCallback);
}

CollisionWorld::~CollisionWorld() {
    // Pairs hold contact algorithms that only the broadphase's clean-up frees.
    while (!_bodies.empty()) {
        _remove(_bodies.back().get());
    }
}

ColliderBody* CollisionWorld::Add(Collider& collider, PhysicsScene& scene) {
    auto owned = std::make_unique<ColliderBody>();
    ColliderBody* body = owned.get();
    body->collider = &collider;
    body->scene = &scene;
    body->serial = _nextSerial++;
    body->index = _bodies.size();
    body->object.setUserPointer(body);
    _place(*body);
    btVector3 min, max;
    body->shape->getAabb(body->object.getWorldTransform(), min, max);
    body->object.setBroadphaseHandle(_broadphase.createProxy(min, max, body->shape->getShapeType(),
                                                             &body->object, btBroadphaseProxy::DefaultFilter,
                                                             btBroadphaseProxy::AllFilter, &_dispatcher));
    _bodies.push_back(std::move(owned));
    collider._body = body;
    return body;
}

void CollisionWorld::Remove(Collider& collider) {
    if (ColliderBody* body = collider._body) {
        collider._body = nullptr;
        _remove(body);
    }
}

void CollisionWorld::_remove(ColliderBody* body) {
    btBroadphaseProxy* proxy = body->object.getBroadphaseHandle();
    _broadphase.getOverlappingPairCache()->cleanProxyFromPairs(proxy, &_dispatcher);
    _broadphase.destroyProxy(proxy, &_dispatcher);
    const size_t index = body->index;
    std::swap(_bodies[index], _bodies.back());
    _bodies[index]->index = index;
    _bodies.pop_back();
}

void CollisionWorld::Sync() {
    for (const auto& body : _bodies) {
        const glm::mat4& placement = body->collider->Owner().GetTransform().WorldMatrix();
        if (body->stale || placement != body->placedBy) {
            _place(*body);
        }
    }
}

void CollisionWorld::_place(ColliderBody& body) {
    const ColliderGeometry geometry = ColliderGeometry::Of(*body.collider);
    const bool reshaped = !body.shape || !SameDimensions(geometry, body.geometry);
    body.geometry = geometry;
    body.placedBy = body.collider->Owner().GetTransform().WorldMatrix();
    body.stale = false;
    if (reshaped) {
        _rebuildShape(body);
    }
    const Quaternion& rotation = geometry.rotation;
    body.object.setWorldTransform(
        btTransform(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w), ToBullet(geometry.center)));
    if (body.object.getBroadphaseHandle()) {
        _updateBounds(body);
    }
}

void CollisionWorld::_rebuildShape(ColliderBody& body) {
    // Same shape type as before, so the contact algorithms cached on its pairs stay valid.
    auto shape = MakeShape(body.geometry);
    body.object.setCollisionShape(shape.get());
    body.shape = std::move(shape);
}

void CollisionWorld::_updateBounds(ColliderBody& body) {
    btVector3 min, max;
    body.shape->getAabb(body.object.getWorldTransform(), min, max);
    _broadphase.setAabb(body.object.getBroadphaseHandle(), min, max, &_dispatcher);
}

bool CollisionWorld::Raycast(const Ray& ray, LayerMask layerMask, RaycastHit& hit) {
    if (_bodies.empty()) {
        return false;
    }
    btVector3 worldMin, worldMax;
    _broadphase.getBroadphaseAabb(worldMin, worldMax);
    Ray clipped = ray;
    clipped.maxDistance = ExitDistance(ray, worldMin, worldMax);
    if (clipped.maxDistance < 0) {
        return false;
    }
    NearestHit nearest(clipped, layerMask);
    const btVector3 from = ToBullet(ray.origin);
    _broadphase.rayTest(from, from + ToBullet(ray.direction) * clipped.maxDistance, nearest);
    return nearest.Fill(hit, ray.origin, ray.direction);
}

bool CollisionWorld::MayTouch(const ColliderBody& a, const ColliderBody& b) {
    const GameObject& first = a.collider->Owner();
    const GameObject& second = b.collider->Owner();
    return &first != &second && (a.collider->IsTrigger() || b.collider->IsTrigger()) &&
           !first.IsDestroying() && !second.IsDestroying() &&
           !Physics::GetIgnoreLayerCollision(first.Layer(), second.Layer());
}

void CollisionWorld::_nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                   const btDispatcherInfo& info) {
    ColliderBody& a = BodyOfProxy(pair.m_pProxy0);
    ColliderBody& b = BodyOfProxy(pair.m_pProxy1);
    if (!MayTouch(a, b)) {
        return;
    }
    const btCollisionObjectWrapper wrapA(nullptr, a.object.getCollisionShape(), &a.object,
                                         a.object.getWorldTransform(), -1, -1);
    const btCollisionObjectWrapper wrapB(nullptr, b.object.getCollisionShape(), &b.object,
                                         b.object.getWorldTransform(), -1, -1);
    if (!pair.m_algorithm) {
        pair.m_algorithm = dispatcher.findAlgorithm(&wrapA, &wrapB, nullptr, BT_CONTACT_POINT_ALGORITHMS);
    }
    TouchResult result(&wrapA, &wrapB);
    pair.m_algorithm->processCollision(&wrapA, &wrapB, info, &result);
    if (result.touching) {
        ColliderBody* first = a.serial < b.serial ? &a : &b;
        ColliderBody* second = first == &a ? &b : &a;
        const uint64_t key = uint64_t{first->serial} << 32 | second->serial;
        static_cast<Dispatcher&>(dispatcher).owner._touching.push_back({key, first, second});
    }
}

const std::vector<TouchingPair>& CollisionWorld::FindTouchingPairs() {
    _touching.clear();
    _broadphase.calculateOverlappingPairs(&_dispatcher);
    _dispatcher.dispatchAllCollisionPairs(_broadphase.getOverlappingPairCache(), _dispatchInfo, &_dispatcher);
    std::sort(_touching.begin(), _touching.end(),
              [](const TouchingPair& x, const TouchingPair& y) { return x.key < y.key; });
    return _touching;
}

}  // namespace engine
