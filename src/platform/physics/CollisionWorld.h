#pragma once
// The colliders of one engine World: kept in step with their objects' transforms, searched by
// ray casts, and paired up for trigger contacts.

#include "engine_interfaces/Physics.h"
#include "platform/physics/Broadphase.h"

#include <glm/mat4x3.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class PhysicsScene;
class GameObject;

/// The layers that colliders on `layer` may touch (bit n = layer n); every layer for a layer
/// outside 0..31.
LayerMask LayersTouchedBy(int layer);
/// Grows with every call of Physics::IgnoreLayerCollision that names two layers.
unsigned long long LayerMatrixChangeCount();

/// Two bodies touching in this step, at least one of them a trigger; `first` has the lower
/// serial.
struct TouchingPair {
    uint64_t key = 0;  ///< serials of the two bodies, lower one in the high half
    ColliderBody* first = nullptr;
    ColliderBody* second = nullptr;
};

class CollisionWorld {
public:
    CollisionWorld() { _groupSyncedAt.fill(~0ull); }
    CollisionWorld(const CollisionWorld&) = delete;
    CollisionWorld& operator=(const CollisionWorld&) = delete;

    /// A new body for `collider`, placed where its object is now, and noted in the collider.
    /// The world owns it.
    ColliderBody* Add(Collider& collider, PhysicsScene& scene);
    /// Removes and frees the body of `collider`; nothing when it has none.
    void Remove(Collider& collider);
    /// The body of `collider`, or null while it is not enabled.
    static ColliderBody* BodyOf(const Collider& collider) { return collider._body; }
    /// Asks for `collider` to be placed again before the next query (its local geometry or its
    /// trigger flag changed).
    void MarkStale(const Collider& collider);
    bool Empty() const { return _bodies.empty(); }

    /// Nearest body on `layerMask` along `ray`; fills `hit` and returns true, or returns false.
    /// The bodies on those layers are brought up to date first.
    bool Raycast(const Ray& ray, LayerMask layerMask, RaycastHit& hit);
    /// The pairs touching now, ordered by key; the bodies on layers that may touch are brought
    /// up to date first. The pointers are valid until the next Add or Remove.
    const std::vector<TouchingPair>& FindTouchingPairs();

private:
    // What the scans read for every body, packed apart from the rest so the scan stays in cache
    // (one cache line each).
    struct Placement {
        const GameObject* owner = nullptr;
        glm::mat4x3 placedBy{0.0f};  ///< the object's world matrix when last placed
        bool stale = true;           ///< local geometry or trigger flag changed since
    };

    // Contacts are looked for by layer group: layers 0..31, and one group for all layers
    // outside them (which touch every layer). Bit g of a GroupMask is group g.
    static constexpr int kLayerGroups = 33;
    using GroupMask = uint64_t;
    static constexpr GroupMask kEveryGroup = (GroupMask{1} << kLayerGroups) - 1;
    struct GroupCounts {
        std::array<int, kLayerGroups> bodies{};
        std::array<int, kLayerGroups> triggers{};
    };
    /// The groups that the bodies of each group look for contacts in.
    struct SearchPlan {
        /// Every trigger, and every solid body, of the group searches these.
        std::array<GroupMask, kLayerGroups> byTriggers{};
        std::array<GroupMask, kLayerGroups> bySolids{};
        /// The bodies of the group placed again since the last pair search search these; the
        /// contacts between the other bodies of the two groups are the last search's.
        std::array<GroupMask, kLayerGroups> byMoved{};
    };

    /// Brings the bodies of `groups`, and those marked stale, to their objects' current
    /// placement and layer: a look at each object's world matrix and layer, and more work only
    /// for those that changed. Every body after some object's layer changed, as it may have
    /// joined one of the groups. Nothing while none of that changed since the groups' last scan.
    void _sync(GroupMask groups);
    void _place(size_t index);
    /// Counts the bodies by their tags' groups: all of them, or those moved since the last
    /// pair search.
    GroupCounts _countBodies(bool movedOnly) const;
    SearchPlan _planSearches(const GroupCounts& all, const GroupCounts& moved) const;
    bool _moved(const ColliderBody& body) const { return _placedAt[body.index] == _pairSearch; }
    /// Notes the contacts of body `index` with the bodies of the groups that the plan leaves to
    /// it.
    void _collectTouching(size_t index, const SearchPlan& plan);
    /// Takes over the last search's contacts that the plan leaves to it.
    void _keepUnmovedPairs(const SearchPlan& plan);

    std::vector<std::unique_ptr<ColliderBody>> _bodies;
    std::vector<Placement> _placements;  ///< same order as _bodies
    /// Same order as _bodies, read when last placed (the broadphase holds copies): apart, so the
    /// scans that pick bodies by them read a few bytes a body.
    std::vector<BodyTags> _tags;
    /// Same order as _bodies: the pair search that was next when each was last placed.
    std::vector<uint32_t> _placedAt;
    bool _anyStale = false;
    // Bodies only the queries on their own layers look at (tap picking's selection boxes, in a
    // battle half of them) are brought up to date only for those. Each group notes
    // Transform::WatchedChangeCount() at its last scan; GameObject::LayerChangeCount() is noted
    // at the last scan of every body.
    std::array<unsigned long long, kLayerGroups> _groupSyncedAt;
    unsigned long long _syncedAtLayerChange = ~0ull;
    Broadphase _broadphase;
    // While the layer matrix stays, two bodies that were not placed again since the last pair
    // search (no move, no new shape, layer or trigger flag) touch now exactly when they did
    // then, unless one's object is being destroyed: where few bodies moved, only the moved ones
    // search. Removing a body takes its contacts out of `_touching`.
    std::vector<TouchingPair> _touching;  ///< the last search's, ordered by key
    std::vector<TouchingPair> _found;     ///< the search under way
    uint32_t _pairSearch = 1;             ///< number of the next pair search
    unsigned long long _searchedAtMatrixChange = ~0ull;
    uint32_t _nextSerial = 1;
};

}  // namespace engine
