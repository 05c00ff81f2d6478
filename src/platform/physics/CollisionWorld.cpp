#include "platform/physics/CollisionWorld.h"

#include "engine_interfaces/GameObject.h"
#include "platform/physics/ShapeOverlap.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace engine {
namespace {

bool OnLayers(int layer, LayerMask mask) {
    return layer >= 0 && layer < 32 && (mask >> layer & 1u);
}

// Bit for bit, so a placement moved by -0 or to NaN counts as moved. Word by word, as the
// compiler leaves a memcmp of this size to the library.
bool SameBits(const glm::mat4x3& a, const glm::mat4x3& b) {
    uint64_t wordsA[6];
    uint64_t wordsB[6];
    static_assert(sizeof(wordsA) == sizeof(glm::mat4x3));
    std::memcpy(wordsA, &a, sizeof(wordsA));
    std::memcpy(wordsB, &b, sizeof(wordsB));
    uint64_t difference = 0;
    for (int i = 0; i < 6; ++i) {
        difference |= wordsA[i] ^ wordsB[i];
    }
    return difference == 0;
}

// The group of the layers outside 0..31.
constexpr int kOutsideLayers = 32;

int GroupOf(int layer) {
    return layer >= 0 && layer < 32 ? layer : kOutsideLayers;
}

uint64_t GroupBit(int group) {
    return uint64_t{1} << group;
}

// Layers outside 0..31 touch everything, as the layer matrix has no say about them. The matrix
// is symmetric, so either group may look for the other.
bool GroupsTouch(int a, int b) {
    return a == kOutsideLayers || b == kOutsideLayers || (LayersTouchedBy(a) >> b & 1u);
}

// Asks for every cache line of `object`: its transform, its layer and its flags.
void Prefetch(const GameObject& object) {
    const char* bytes = reinterpret_cast<const char*>(&object);
    for (size_t offset = 0; offset < sizeof(GameObject); offset += 64) {
        __builtin_prefetch(bytes + offset);
    }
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
    collider.Owner().GetTransform().Watch();
    _placements.push_back({&collider.Owner()});
    _tags.emplace_back();
    _place(body->index);
    _broadphase.Insert(*body, _tags.back());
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
    std::swap(_tags[index], _tags.back());
    _bodies[index]->index = index;
    _bodies.pop_back();
    _placements.pop_back();
    _tags.pop_back();
}

void CollisionWorld::MarkStale(const Collider& collider) {
    if (const ColliderBody* body = collider._body) {
        _placements[body->index].stale = true;
        _anyStale = true;
    }
}

void CollisionWorld::_sync(GroupMask groups) {
    // A group's placements still hold while no watched transform changed since its last scan
    // (which read every transform of the group).
    const unsigned long long changes = Transform::WatchedChangeCount();
    GroupMask due = 0;
    if (_syncedAtLayerChange != GameObject::LayerChangeCount()) {
        _syncedAtLayerChange = GameObject::LayerChangeCount();
        due = kEveryGroup;
    } else {
        for (GroupMask rest = groups; rest; rest &= rest - 1) {
            const int group = std::countr_zero(rest);
            if (_groupSyncedAt[group] != changes) {
                due |= GroupBit(group);
            }
        }
    }
    if (!due && !_anyStale) {
        return;
    }
    const bool anyStale = _anyStale;
    const auto scanned = [&](size_t i) {
        return (due & GroupBit(GroupOf(_tags[i].layer))) || (anyStale && _placements[i].stale);
    };
    // The scan's cost is the first touch of each object, scattered over the heap: asking for the
    // objects some places ahead lets those trips overlap.
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < _placements.size(); ++i) {
        if (i + kAhead < _placements.size() && scanned(i + kAhead)) {
            Prefetch(*_placements[i + kAhead].owner);
        }
        if (!scanned(i)) {
            continue;
        }
        const Placement& placement = _placements[i];
        // The layer sits next to the transform in the object: reading it costs no extra trip.
        const GameObject& owner = *placement.owner;
        if (placement.stale || _tags[i].layer != owner.Layer() ||
            !SameBits(owner.GetTransform().AffineWorldMatrix(), placement.placedBy)) {
            _place(i);
            _broadphase.Update(*_bodies[i], _tags[i]);
        }
    }
    _anyStale = false;
    for (GroupMask rest = due; rest; rest &= rest - 1) {
        _groupSyncedAt[std::countr_zero(rest)] = changes;
    }
}

void CollisionWorld::_place(size_t index) {
    ColliderBody& body = *_bodies[index];
    Placement& placement = _placements[index];
    body.geometry = ColliderGeometry::Of(*body.collider);
    body.bounds = BoundsOf(body.geometry);
    placement.placedBy = placement.owner->GetTransform().AffineWorldMatrix();
    placement.stale = false;
    _tags[index] = {static_cast<int8_t>(body.owner->Layer()), body.collider->IsTrigger()};
}

bool CollisionWorld::Raycast(const Ray& ray, LayerMask layerMask, RaycastHit& hit) {
    _sync(GroupMask{layerMask});  // layer n is group n
    Ray search = ray;
    const ColliderBody* nearest = nullptr;
    RayIntersection best;
    const auto onLayers = [layerMask](BodyTags tags) { return OnLayers(tags.layer, layerMask); };
    _broadphase.Raycast(ray, onLayers, [&](ColliderBody& body) {
        auto intersection = IntersectRay(search, body.geometry);
        // Later candidates must be nearer; at equal distance the earlier-enabled collider wins,
        // whatever order the search visits them in. The owner, far away in memory, is read last.
        if (intersection &&
            (!nearest || intersection->distance < best.distance || body.serial < nearest->serial) &&
            !body.owner->IsDestroying()) {
            search.maxDistance = intersection->distance;
            best = *intersection;
            nearest = &body;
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

// Every pair of groups that touch, with a trigger among their bodies, is searched from one side
// only, the one where fewer bodies have to search: in a battle the few wrecks and scenery on
// Default look for the hundreds of live hit volumes, which need not look for them. Within a
// group, its triggers search.
CollisionWorld::GroupMask CollisionWorld::SearchPlan::Involved() const {
    GroupMask involved = 0;
    for (int group = 0; group < kLayerGroups; ++group) {
        const GroupMask searched = byTriggers[group] | bySolids[group];
        if (searched) {
            involved |= GroupBit(group) | searched;
        }
    }
    return involved;
}

CollisionWorld::SearchPlan CollisionWorld::_planSearches() const {
    std::array<int, kLayerGroups> bodies{};
    std::array<int, kLayerGroups> triggers{};
    for (const BodyTags tags : _tags) {
        const int group = GroupOf(tags.layer);
        ++bodies[group];
        triggers[group] += tags.isTrigger ? 1 : 0;
    }
    // Searching from `from` for `to`: every body of `from` when `to` has triggers, else only
    // the triggers of `from`.
    const auto searchers = [&](int from, int to) { return triggers[to] > 0 ? bodies[from] : triggers[from]; };
    SearchPlan plan;
    for (int a = 0; a < kLayerGroups; ++a) {
        if (bodies[a] == 0) {
            continue;
        }
        if (triggers[a] > 0 && GroupsTouch(a, a)) {
            plan.byTriggers[a] |= GroupBit(a);
        }
        for (int b = a + 1; b < kLayerGroups; ++b) {
            if (bodies[b] == 0 || triggers[a] + triggers[b] == 0 || !GroupsTouch(a, b)) {
                continue;
            }
            const bool fromA = searchers(a, b) <= searchers(b, a);
            const int from = fromA ? a : b;
            const int to = fromA ? b : a;
            plan.byTriggers[from] |= GroupBit(to);
            if (triggers[to] > 0) {
                plan.bySolids[from] |= GroupBit(to);
            }
        }
    }
    return plan;
}

void CollisionWorld::_collectTouching(ColliderBody& searcher, BodyTags tags, GroupMask searched) {
    const int group = GroupOf(tags.layer);
    // A solid searcher looks for triggers only.
    const auto wanted = [&](BodyTags otherTags) {
        return (searched & GroupBit(GroupOf(otherTags.layer))) && (tags.isTrigger || otherTags.isTrigger);
    };
    _broadphase.Query(searcher.bounds, wanted, [&](ColliderBody& other, BodyTags otherTags) {
        // Two triggers of one group are looked at once, from the one enabled first.
        if (other.owner == searcher.owner ||
            (otherTags.isTrigger && GroupOf(otherTags.layer) == group && other.serial < searcher.serial)) {
            return;
        }
        // The contact test takes the pair in one order whichever side searched: the trigger
        // first, of two triggers the one enabled first. The owners, far away in memory, are read
        // last.
        const bool searcherFirst = tags.isTrigger && (!otherTags.isTrigger || searcher.serial < other.serial);
        const ColliderBody& trigger = searcherFirst ? searcher : other;
        const ColliderBody& touched = searcherFirst ? other : searcher;
        if (!Overlaps(trigger.geometry, touched.geometry) || searcher.owner->IsDestroying() ||
            other.owner->IsDestroying()) {
            return;
        }
        ColliderBody* first = searcher.serial < other.serial ? &searcher : &other;
        ColliderBody* second = first == &searcher ? &other : &searcher;
        _touching.push_back({uint64_t{first->serial} << 32 | second->serial, first, second});
    });
}

const std::vector<TouchingPair>& CollisionWorld::FindTouchingPairs() {
    _touching.clear();
    _sync(0);  // the plan counts every body by its tags: a layer or trigger flag changed counts
    const SearchPlan plan = _planSearches();
    _sync(plan.Involved());
    for (size_t i = 0; i < _tags.size(); ++i) {
        const BodyTags tags = _tags[i];
        const int group = GroupOf(tags.layer);
        const GroupMask searched = tags.isTrigger ? plan.byTriggers[group] : plan.bySolids[group];
        if (searched) {
            _collectTouching(*_bodies[i], tags, searched);
        }
    }
    std::sort(_touching.begin(), _touching.end(),
              [](const TouchingPair& x, const TouchingPair& y) { return x.key < y.key; });
    return _touching;
}

}  // namespace engine
