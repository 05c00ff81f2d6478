#include "platform/physics/CollisionWorld.h"

#include "engine_interfaces/GameObject.h"
#include "platform/physics/ShapeOverlap.h"

#include <algorithm>
#include <cstring>

namespace engine {
namespace {

bool OnLayers(const GameObject& object, LayerMask mask) {
    const int layer = object.Layer();
    return layer >= 0 && layer < 32 && (mask >> layer & 1u);
}

// Layers outside 0..31 touch everything, as the layer matrix has no say about them.
bool Touches(LayerMask touchedLayers, int layer) {
    return layer < 0 || layer >= 32 || (touchedLayers >> layer & 1u);
}

Bounds BoundsOf(const ColliderGeometry& geometry) {
    Vector3 reach(geometry.radius);
    switch (geometry.shape) {
        case ColliderShape::Box: {
            const glm::mat3 axes = glm::mat3_cast(geometry.rotation);
            reach = glm::abs(axes[0]) * geometry.halfExtents.x + glm::abs(axes[1]) * geometry.halfExtents.y +
                    glm::abs(axes[2]) * geometry.halfExtents.z;
            break;
        }
        case ColliderShape::Capsule: {
            Vector3 axis(0, 0, 0);
            axis[geometry.axis] = geometry.halfSegment;
            reach += glm::abs(geometry.rotation * axis);
            break;
        }
        case ColliderShape::Sphere:
            break;
    }
    return {geometry.center - reach, geometry.center + reach};
}

}  // namespace

ColliderBody* CollisionWorld::Add(Collider& collider, PhysicsScene& scene) {
    auto owned = std::make_unique<ColliderBody>();
    ColliderBody* body = owned.get();
    body->collider = &collider;
    body->owner = &collider.Owner();
    body->scene = &scene;
    body->serial = _nextSerial++;
    body->index = _bodies.size();
    _bodies.push_back(std::move(owned));
    Transform& transform = collider.Owner().GetTransform();
    transform.Watch();
    _placements.push_back({&transform});
    _place(body->index);
    _broadphase.Insert(*body);
    collider._body = body;
    return body;
}

void CollisionWorld::Remove(Collider& collider) {
    ColliderBody* body = collider._body;
    if (!body) {
        return;
    }
    collider._body = nullptr;
    _broadphase.Erase(*body);
    const size_t index = body->index;
    std::swap(_bodies[index], _bodies.back());
    std::swap(_placements[index], _placements.back());
    _bodies[index]->index = index;
    _bodies.pop_back();
    _placements.pop_back();
}

void CollisionWorld::MarkStale(const Collider& collider) {
    if (const ColliderBody* body = collider._body) {
        _placements[body->index].stale = true;
        _anyStale = true;
    }
}

void CollisionWorld::Sync() {
    // No collider's transform moved and no shape changed since the last scan (which read every
    // watched transform): every placement still holds.
    if (!_anyStale && _syncedAtChange == Transform::WatchedChangeCount()) {
        return;
    }
    _anyStale = false;
    _syncedAtChange = Transform::WatchedChangeCount();
    for (size_t i = 0; i < _placements.size(); ++i) {
        const Placement& placement = _placements[i];
        const glm::mat4x3& world = placement.transform->AffineWorldMatrix();
        if (placement.stale || std::memcmp(&world, &placement.placedBy, sizeof(glm::mat4x3)) != 0) {
            _place(i);
            _broadphase.Update(*_bodies[i]);
        }
    }
}

void CollisionWorld::_place(size_t index) {
    ColliderBody& body = *_bodies[index];
    Placement& placement = _placements[index];
    body.geometry = ColliderGeometry::Of(*body.collider);
    body.bounds = BoundsOf(body.geometry);
    placement.placedBy = placement.transform->AffineWorldMatrix();
    placement.stale = false;
}

bool CollisionWorld::Raycast(const Ray& ray, LayerMask layerMask, RaycastHit& hit) {
    Ray search = ray;
    const ColliderBody* nearest = nullptr;
    RayIntersection best;
    _broadphase.Raycast(ray, [&](ColliderBody& body) {
        if (OnLayers(*body.owner, layerMask) && !body.owner->IsDestroying()) {
            auto intersection = IntersectRay(search, body.geometry);
            // Later candidates must be nearer; at equal distance the earlier-enabled collider
            // wins, whatever order the search visits them in.
            if (intersection &&
                (!nearest || intersection->distance < best.distance || body.serial < nearest->serial)) {
                search.maxDistance = intersection->distance;
                best = *intersection;
                nearest = &body;
            }
        }
        return search.maxDistance;
    });
    if (!nearest) {
        return false;
    }
    hit.distance = best.distance;
    hit.point = ray.origin + ray.direction * best.distance;
    hit.normal = best.normal;
    hit.collider = nearest->collider;
    return true;
}

LayerMask CollisionWorld::_layersInUse() const {
    LayerMask inUse = 0;
    for (const auto& body : _bodies) {
        const int layer = body->owner->Layer();
        if (layer < 0 || layer >= 32) {
            return Layers::kAll;
        }
        inUse |= 1u << layer;
    }
    return inUse;
}

void CollisionWorld::_collectTouching(ColliderBody& trigger, LayerMask touchedLayers) {
    const GameObject& owner = *trigger.owner;
    if (owner.IsDestroying()) {
        return;
    }
    _broadphase.Query(trigger.bounds, [&](ColliderBody& other) {
        // A pair of triggers is looked at once, from the one enabled first.
        if (&other == &trigger || (other.collider->IsTrigger() && other.serial < trigger.serial)) {
            return;
        }
        const GameObject& otherOwner = *other.owner;
        if (&otherOwner == &owner || otherOwner.IsDestroying() || !Touches(touchedLayers, otherOwner.Layer()) ||
            !Overlaps(trigger.geometry, other.geometry)) {
            return;
        }
        ColliderBody* first = trigger.serial < other.serial ? &trigger : &other;
        ColliderBody* second = first == &trigger ? &other : &trigger;
        _touching.push_back({uint64_t{first->serial} << 32 | second->serial, first, second});
    });
}

const std::vector<TouchingPair>& CollisionWorld::FindTouchingPairs() {
    _touching.clear();
    // A trigger whose layer touches none of the layers in use has nothing to look for; in a
    // battle that is every hit volume until the first wreck.
    const LayerMask inUse = _layersInUse();
    for (const auto& body : _bodies) {
        if (!body->collider->IsTrigger()) {
            continue;
        }
        const LayerMask touched = LayersTouchedBy(body->owner->Layer());
        if (touched & inUse) {
            _collectTouching(*body, touched);
        }
    }
    std::sort(_touching.begin(), _touching.end(),
              [](const TouchingPair& x, const TouchingPair& y) { return x.key < y.key; });
    return _touching;
}

}  // namespace engine
