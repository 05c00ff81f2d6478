#pragma once
// A uniform grid over the positions of one troop list, for target acquisition without looking
// at every unit: a query visits only the cells around the asking unit and yields the units
// within its firing ring in list order, exactly as a walk over the list would.
//
// The grid is a snapshot: it holds the positions the units had at Build(). TroopIndex decides
// when a snapshot is stale and builds a new one.
//
// Memory: about 68 bytes per unit (the entries, and the working space of Build, which builds
// and queries keep so that once grown to the battle's size neither allocates) plus two ints
// per cell; the cell count is capped, so a unit placed far off the map cannot blow it up (the
// cells just grow).

#include "engine_interfaces/Math.h"

#include <vector>

class TroopEntity;

class TroopGrid {
public:
    /// [world units] edge of a cell (cells grow when the map would need more than kMaxCells).
    static constexpr float kCellSize = 8.0f;
    static constexpr int kMaxCells = 1 << 16;

    /// Snapshot of `troops` at their current positions. Null entries and units with a
    /// non-finite position are left out (no ring can hold them).
    void Build(const std::vector<TroopEntity*>& troops);

    /// Offers `visit` each unit of the snapshot with ignore < distance < range from `center`
    /// [world], in list order, until it takes one; returns that unit, or null. `visit` is called
    /// as bool(TroopEntity& candidate, float distance [world units]); true takes the candidate.
    /// It is a template parameter so that the per-candidate call inlines into the search.
    template <class Visit>
    TroopEntity* FindFirst(const engine::Vector3& center, float ignore, float range, Visit&& visit) const;

    /// The first unit of the snapshot in list order that stands on `point` [world]: alive and
    /// nearer to it than twice its radius, both as they were at Build (a death or a new record
    /// makes TroopIndex build anew); null when none does. It reads only the snapshot, not the
    /// units, which lie spread over the heap.
    TroopEntity* FindStandingOn(const engine::Vector3& point) const;

    /// The same answer by walking `troops` itself, unit by unit (the reference for tests).
    template <class Visit>
    static TroopEntity* ScanFirst(const std::vector<TroopEntity*>& troops, const engine::Vector3& center,
                                  float ignore, float range, Visit&& visit);

    /// Units in the snapshot.
    int Count() const { return static_cast<int>(_entries.size()); }
    /// [world units] the largest radius among the units of the snapshot; 0 when it has none.
    float LargestRadius() const { return _largestRadius; }

private:
    struct Entry {
        engine::Vector3 position;
        float radius;  ///< [world units]
        TroopEntity* troop;
        int listIndex;
        bool alive;
    };
    /// A unit of the ring met by a query.
    struct Candidate {
        const Entry* entry;
        float distance;
    };
    /// [world] the extent of the placed units on the ground.
    struct Bounds {
        float minX;
        float minZ;
        float maxX;
        float maxZ;
    };
    static void _prefetchAhead(const std::vector<TroopEntity*>& troops, size_t index);
    /// Fills _placed with the units that have a place, in list order; returns their extent
    /// (infinite bounds the wrong way round when none has).
    Bounds _gather(const std::vector<TroopEntity*>& troops);
    void _sizeCells(const Bounds& bounds);
    /// Fills _entries and _cellStart from _placed.
    void _sortByCell();
    int _cellX(float x) const;
    int _cellZ(float z) const;
    /// FindFirst with `offer` called as bool(const Candidate&).
    template <class Offer>
    TroopEntity* _findFirst(const engine::Vector3& center, float ignore, float range, Offer& offer) const;
    /// Gathers the ring's units of the cells overlapping the square around `center`.
    void _collect(const engine::Vector3& center, float ignore, float range,
                  std::vector<Candidate>& found) const;
    /// Calls `meet` as meet(const Entry&, float distance) for each unit of the ring in the cells
    /// overlapping the square around `center`, cell row by cell row (not in list order).
    template <class Meet>
    void _forEachInRing(const engine::Vector3& center, float ignore, float range, Meet&& meet) const;
    /// Offers `found` to `offer` in list order until it takes one.
    template <class Offer>
    static TroopEntity* _offerInListOrder(std::vector<Candidate>& found, Offer& offer);
    static bool _byList(const Candidate& a, const Candidate& b) { return a.entry->listIndex < b.entry->listIndex; }
    /// The candidate earliest in list order; `found` is not empty.
    static Candidate& _earliest(std::vector<Candidate>& found);
    /// Moves `first` to the front and sorts the rest into list order.
    static void _sortBehind(std::vector<Candidate>& found, Candidate& first);
    static float _distance(const engine::Vector3& center, const TroopEntity& troop);
    static bool _inRing(float distance, float ignore, float range) { return ignore < distance && distance < range; }

    std::vector<Entry> _entries;  ///< sorted by cell, each cell in list order
    std::vector<int> _cellStart;  ///< entries of cell c: [_cellStart[c], _cellStart[c + 1])
    // Working space of Build and FindFirst, kept between calls.
    std::vector<Entry> _placed;
    std::vector<int> _cellOf;
    std::vector<int> _fill;
    mutable std::vector<Candidate> _found;
    mutable bool _querying = false;  ///< a visitor asking this grid again gets its own buffer
    float _largestRadius = 0;
    float _minX = 0;
    float _minZ = 0;
    /// 1 / the cell edge [world units]; exact, as the edge is a power of two, so multiplying by
    /// it divides by the edge to the same bits, without a division per lookup.
    double _perCell = 1.0 / kCellSize;
    int _columns = 0;
    int _rows = 0;
};

template <class Visit>
TroopEntity* TroopGrid::FindFirst(const engine::Vector3& center, float ignore, float range, Visit&& visit) const {
    auto offer = [&visit](const Candidate& candidate) {
        return visit(*candidate.entry->troop, candidate.distance);
    };
    return _findFirst(center, ignore, range, offer);
}

template <class Offer>
TroopEntity* TroopGrid::_findFirst(const engine::Vector3& center, float ignore, float range,
                                   Offer& offer) const {
    if (_querying) {
        std::vector<Candidate> own;
        _collect(center, ignore, range, own);
        return _offerInListOrder(own, offer);
    }
    _querying = true;
    _found.clear();
    _collect(center, ignore, range, _found);
    TroopEntity* taken = _offerInListOrder(_found, offer);
    _querying = false;
    return taken;
}

template <class Offer>
TroopEntity* TroopGrid::_offerInListOrder(std::vector<Candidate>& found, Offer& offer) {
    if (found.empty()) {
        return nullptr;
    }
    // Usually the first unit in list order is taken: find it in one pass, sort only if not.
    Candidate& first = _earliest(found);
    if (offer(first)) {
        return first.entry->troop;
    }
    _sortBehind(found, first);
    for (auto it = found.begin() + 1; it != found.end(); ++it) {
        if (offer(*it)) {
            return it->entry->troop;
        }
    }
    return nullptr;
}

template <class Visit>
TroopEntity* TroopGrid::ScanFirst(const std::vector<TroopEntity*>& troops, const engine::Vector3& center,
                                  float ignore, float range, Visit&& visit) {
    for (TroopEntity* troop : troops) {
        if (troop == nullptr) {
            continue;
        }
        float distance = _distance(center, *troop);
        if (_inRing(distance, ignore, range) && visit(*troop, distance)) {
            return troop;
        }
    }
    return nullptr;
}
