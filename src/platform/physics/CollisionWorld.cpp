#include "platform/physics/CollisionWorld.h"

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Prefetch.h"
#include "platform/physics/ShapeOverlap.h"

#include <algorithm>
#include <bit>

namespace engine {
namespace {

bool OnLayers(int layer, LayerMask mask) {
    return layer >= 0 && layer < 32 && (mask >> layer & 1u);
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

// Calls `visit(a, b)` for every pair of groups a <= b, both with bodies, whose bodies may touch:
// their layers touch and one of them has triggers (a group with itself: when it has triggers).
template <typename Counts, typename Visit>
void ForEachTouchingGroupPair(const Counts& counts, Visit&& visit) {
    const int groups = static_cast<int>(counts.bodies.size());
    for (int a = 0; a < groups; ++a) {
        if (counts.bodies[a] == 0) {
            continue;
        }
        for (int b = a; b < groups; ++b) {
            if (counts.bodies[b] > 0 && counts.triggers[a] + (a == b ? 0 : counts.triggers[b]) > 0 &&
                GroupsTouch(a, b)) {
                visit(a, b);
            }
        }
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
    _placedAt.emplace_back();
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
    std::swap(_placedAt[index], _placedAt.back());
    _bodies[index]->index = index;
    _bodies.pop_back();
    _placements.pop_back();
    _tags.pop_back();
    _placedAt.pop_back();
    std::erase_if(_touching,
                  [body](const TouchingPair& pair) { return pair.first == body || pair.second == body; });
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
            // Its transform, its layer and its flags.
            PrefetchSpan(_placements[i + kAhead].owner, sizeof(GameObject));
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
    _placedAt[index] = _pairSearch;
    _tags[index] = {static_cast<int8_t>(body.owner->Layer()), body.collider->IsTrigger()};
}

bool CollisionWorld::Raycast(const Ray& ray, LayerMask layerMask, RaycastHit& hit) {
    _sync(GroupMask{layerMask});  // layer n is group n
    Ray search = ray;
    const ColliderBody* nearest = nullptr;
    uint32_t nearestSerial = 0;
    RayIntersection best;
    const auto onLayers = [layerMask](BodyTags tags) { return OnLayers(tags.layer, layerMask); };
    _broadphase.Raycast(ray, onLayers, [&](const Broadphase::RayTarget& target, ColliderBody& body) {
        auto intersection = IntersectRay(search, target.geometry);
        // Later candidates must be nearer; at equal distance the earlier-enabled collider wins,
        // whatever order the search visits them in. The body and its owner, far away in memory,
        // are read last.
        if (intersection &&
            (!nearest || intersection->distance < best.distance || target.serial < nearestSerial) &&
            !body.owner->IsDestroying()) {
            search.maxDistance = intersection->distance;
            best = *intersection;
            nearest = &body;
            nearestSerial = target.serial;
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

CollisionWorld::GroupCounts CollisionWorld::_countBodies(bool movedOnly) const {
    GroupCounts counts;
    for (size_t i = 0; i < _tags.size(); ++i) {
        if (!movedOnly || _placedAt[i] == _pairSearch) {
            const int group = GroupOf(_tags[i].layer);
            ++counts.bodies[group];
            counts.triggers[group] += _tags[i].isTrigger ? 1 : 0;
        }
    }
    return counts;
}

// Every pair of groups whose bodies may touch is searched one of two ways, whichever has fewer
// bodies search. From one side only, the one where fewer bodies have to search: in a battle the
// few wrecks and scenery on Default look for the hundreds of live hit volumes, which need not
// look for them. Or, when the layer matrix is the last
// search's, by the bodies of both groups that moved since: in a battle most units stand still
// for most steps.
CollisionWorld::SearchPlan CollisionWorld::_planSearches(const GroupCounts& all,
                                                         const GroupCounts& moved) const {
    // Searching from `from` for `to`: every body of `from` when `to` has triggers, else only
    // the triggers of `from`.
    const auto searchers = [&all](const GroupCounts& counts, int from, int to) {
        return all.triggers[to] > 0 ? counts.bodies[from] : counts.triggers[from];
    };
    const bool lastContactsHold = _searchedAtMatrixChange == LayerMatrixChangeCount();
    SearchPlan plan;
    ForEachTouchingGroupPair(all, [&](int a, int b) {
        // Within a group its triggers search; moved solid bodies look for its triggers too.
        const bool within = a == b;
        const int fromA = within ? all.triggers[a] : searchers(all, a, b);
        const int fromB = within ? all.triggers[a] : searchers(all, b, a);
        const int byMoved = within ? moved.bodies[a] : searchers(moved, a, b) + searchers(moved, b, a);
        if (lastContactsHold && byMoved < std::min(fromA, fromB)) {
            plan.byMoved[a] |= GroupBit(b);
            plan.byMoved[b] |= GroupBit(a);
            return;
        }
        const int from = fromA <= fromB ? a : b;
        const int to = from == a ? b : a;
        plan.byTriggers[from] |= GroupBit(to);
        if (!within && all.triggers[to] > 0) {
            plan.bySolids[from] |= GroupBit(to);
        }
    });
    return plan;
}

void CollisionWorld::_collectTouching(size_t index, const SearchPlan& plan) {
    const BodyTags tags = _tags[index];
    const int group = GroupOf(tags.layer);
    const GroupMask searchedByMoved = _placedAt[index] == _pairSearch ? plan.byMoved[group] : 0;
    const GroupMask searched =
        (tags.isTrigger ? plan.byTriggers[group] : plan.bySolids[group]) | searchedByMoved;
    if (!searched) {
        return;
    }
    ColliderBody& searcher = *_bodies[index];
    // A solid searcher looks for triggers only.
    const auto wanted = [&](BodyTags otherTags) {
        return (searched & GroupBit(GroupOf(otherTags.layer))) && (tags.isTrigger || otherTags.isTrigger);
    };
    _broadphase.Query(searcher.bounds, wanted, [&](ColliderBody& other, BodyTags otherTags) {
        // A pair that both sides search is looked at once, from the one enabled first: two
        // triggers of one group, or two moved bodies.
        const int otherGroup = GroupOf(otherTags.layer);
        const bool bothSearch = (searchedByMoved & GroupBit(otherGroup))
                                    ? _moved(other)
                                    : otherTags.isTrigger && otherGroup == group;
        if (other.owner == searcher.owner || (bothSearch && other.serial < searcher.serial)) {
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
        _found.push_back({uint64_t{first->serial} << 32 | second->serial, first, second});
    });
}

void CollisionWorld::_keepUnmovedPairs(const SearchPlan& plan) {
    // Where everything moves (or searches from one side), the bodies of the last contacts, all
    // over the heap, are not read.
    if (std::all_of(plan.byMoved.begin(), plan.byMoved.end(), [](GroupMask groups) { return groups == 0; })) {
        return;
    }
    for (const TouchingPair& pair : _touching) {
        const int firstGroup = GroupOf(_tags[pair.first->index].layer);
        const int secondGroup = GroupOf(_tags[pair.second->index].layer);
        // An object being destroyed stays so until its colliders go.
        if ((plan.byMoved[firstGroup] & GroupBit(secondGroup)) && !_moved(*pair.first) &&
            !_moved(*pair.second) && !pair.first->owner->IsDestroying() &&
            !pair.second->owner->IsDestroying()) {
            _found.push_back(pair);
        }
    }
}

const std::vector<TouchingPair>& CollisionWorld::FindTouchingPairs() {
    _sync(0);  // the plan counts every body by its tags: a layer or trigger flag changed counts
    const GroupCounts all = _countBodies(false);
    GroupMask involved = 0;
    ForEachTouchingGroupPair(all, [&involved](int a, int b) { involved |= GroupBit(a) | GroupBit(b); });
    _sync(involved);
    const SearchPlan plan = _planSearches(all, _countBodies(true));
    _found.clear();
    _keepUnmovedPairs(plan);
    for (size_t i = 0; i < _tags.size(); ++i) {
        _collectTouching(i, plan);
    }
    std::sort(_found.begin(), _found.end(),
              [](const TouchingPair& x, const TouchingPair& y) { return x.key < y.key; });
    _touching.swap(_found);
    _searchedAtMatrixChange = LayerMatrixChangeCount();
    ++_pairSearch;
    return _touching;
}

}  // namespace engine
