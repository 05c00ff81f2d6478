#pragma once
// Finds the colliders that may meet a box or a ray, so exact tests run on few of them: a uniform
// grid of square cells on the ground plane (x, z), cells kept in an open-addressing hash table
// so the world needs no set size. Colliders too big for a few dozen cells (the ground) sit on a list that every
// search looks at.
//
// Why a grid of our own: battles are flat and their colliders unit-sized. Against Bullet's
// collision world (dynamic AABB tree, pair cache, its own contact tests) with 1000 moving units,
// the grid with exact shape tests took about a third of the time per fixed step, and removing a
// collider stays cheap (Bullet's pair cache scans every pair on each removal). Against Bullet's
// tree alone with the same exact tests, the grid was still faster for the fixed step and for
// short line-of-sight rays. 4-unit cells measured best (2 and 8 were about 30% slower per step).
//
// Each cell keeps a copy of its bodies' bounds, so most bodies a search passes are turned down
// without touching the bodies themselves (which lie all over the heap). The copy is loose, a
// little larger than the body, so a unit driving or turning is filed again only every few steps. The searches take their
// visitor as a template argument: they run hundreds of times per fixed step, and a
// std::function holding a visitor of more than two references allocates on every call.

#include "engine_interfaces/Math.h"
#include "platform/physics/ColliderBody.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace engine {

class Broadphase {
public:
    /// [world units] edge of a cell: a few unit sizes, so a unit touches one to four cells.
    static constexpr float kCellSize = 4;

    /// Files `body` by its current `bounds`.
    void Insert(ColliderBody& body);
    /// Files `body` again after its `bounds` changed (cheap while it stays in the same cells).
    void Update(ColliderBody& body);
    void Erase(ColliderBody& body);

    /// Calls `visit(body)` once for every body whose bounds overlap `bounds` (touching counts).
    /// `visit` must not file, move or erase bodies.
    template <typename Visit>
    void Query(const Bounds& bounds, Visit&& visit);
    /// Calls `visit(body)` once for every body the ray may meet (a superset), cell by cell from
    /// the origin; `visit` returns how far the ray still needs to look, so a hit ends the walk
    /// once no nearer one can follow. `visit` must not file, move or erase bodies.
    template <typename Visit>
    void Raycast(const Ray& ray, Visit&& visit);

private:
    struct CellRange {
        int minX, minZ, maxX, maxZ;
        bool operator==(const CellRange&) const = default;
        long long Count() const { return (long long)(maxX - minX + 1) * (maxZ - minZ + 1); }
    };
    struct CellWalk {
        int cell[2];
        int step[2];
        float nextBoundary[2];   ///< distance along the ray to the next cell edge, per axis
        float boundaryEvery[2];  ///< distance along the ray between two edges, per axis
    };
    /// A body filed in a cell, with a copy of its loose bounds.
    struct Slot {
        ColliderBody* body;
        Bounds loose;
    };
    using Cell = std::vector<Slot>;

    static CellRange _rangeOf(const Bounds& bounds);
    static CellRange _filedRange(const ColliderBody& body);
    /// Narrows [start, end] to the part of the ray over the used cells; false when none is.
    bool _clipToOccupied(const Ray& ray, float& start, float& end) const;
    CellWalk _startWalk(const Ray& ray, float start) const;
    static bool _isLarge(const CellRange& range);
    static uint64_t _key(int x, int z);
    /// Where `key` sits in `_table`, or the empty place where it would go.
    size_t _probe(uint64_t key) const;
    /// The cell at (x, z), or null when nothing was ever filed there.
    const Cell* _findCell(int x, int z) const;
    /// The cell at (x, z), made when missing.
    Cell& _cellAt(int x, int z);
    void _growTable();
    /// False when the ray surely misses `bounds` within `reach`.
    static bool _rayMayMeet(const Ray& ray, const Vector3& inverseDirection, const Bounds& bounds, float reach);
    void _file(ColliderBody& body, const CellRange& range);
    void _unfile(ColliderBody& body);
    void _refreshLoose(const ColliderBody& body);

    // A cell once made stays (empty when its bodies leave): a battle keeps using the same few
    // hundred cells. `_table` maps a cell key to its place in `_cells`, kNoCell where empty.
    static constexpr uint32_t kNoCell = 0xffffffffu;
    struct TableEntry {
        uint64_t key;
        uint32_t cell;
    };
    std::vector<TableEntry> _table;  ///< size a power of two, at most half full
    std::vector<Cell> _cells;
    std::vector<ColliderBody*> _large;
    CellRange _occupied{0, 0, -1, -1};  ///< cells ever used; rays are clipped to them
    uint32_t _stamp = 0;
};

inline bool Broadphase::_rayMayMeet(const Ray& ray, const Vector3& inverseDirection, const Bounds& bounds,
                                    float reach) {
    float enter = 0;
    float exit = reach;
    for (int axis = 0; axis < 3; ++axis) {
        // Some slack, so that rounding here never turns down a body the exact test would hit.
        const float slack = 1e-3f + 1e-5f * std::max(std::abs(bounds.min[axis]), std::abs(bounds.max[axis]));
        const float low = bounds.min[axis] - slack;
        const float high = bounds.max[axis] + slack;
        if (ray.direction[axis] == 0) {
            if (ray.origin[axis] < low || ray.origin[axis] > high) {
                return false;
            }
            continue;
        }
        float near = (low - ray.origin[axis]) * inverseDirection[axis];
        float far = (high - ray.origin[axis]) * inverseDirection[axis];
        if (near > far) {
            std::swap(near, far);
        }
        enter = std::max(enter, near);
        exit = std::min(exit, far);
        if (enter > exit) {
            return false;
        }
    }
    return true;
}

template <typename Visit>
void Broadphase::Query(const Bounds& bounds, Visit&& visit) {
    for (size_t i = 0; i < _large.size(); ++i) {
        if (_large[i]->bounds.Overlaps(bounds)) {
            visit(*_large[i]);
        }
    }
    CellRange range = _rangeOf(bounds);
    range = {std::max(range.minX, _occupied.minX), std::max(range.minZ, _occupied.minZ),
             std::min(range.maxX, _occupied.maxX), std::min(range.maxZ, _occupied.maxZ)};
    for (int x = range.minX; x <= range.maxX; ++x) {
        for (int z = range.minZ; z <= range.maxZ; ++z) {
            const Cell* cell = _findCell(x, z);
            if (!cell) {
                continue;
            }
            for (const Slot& slot : *cell) {
                if (!slot.loose.Overlaps(bounds) || !slot.body->bounds.Overlaps(bounds)) {
                    continue;
                }
                // A body in several searched cells is reported from the first of them: the
                // corner cell where its cells and the searched ones begin to overlap.
                const BroadphaseEntry& filed = slot.body->broadphase;
                if (std::max(range.minX, filed.cellMinX) == x && std::max(range.minZ, filed.cellMinZ) == z) {
                    visit(*slot.body);
                }
            }
        }
    }
}

template <typename Visit>
void Broadphase::Raycast(const Ray& ray, Visit&& visit) {
    float reach = ray.maxDistance;
    for (size_t i = 0; i < _large.size(); ++i) {
        reach = visit(*_large[i]);
    }
    float start = 0;
    float end = reach;
    if (_occupied.Count() <= 0 || !_clipToOccupied(ray, start, end)) {
        return;
    }
    const Vector3 inverseDirection = 1.0f / ray.direction;  // infinite along axes the ray does not move on
    CellWalk walk = _startWalk(ray, start);
    const uint32_t stamp = ++_stamp;
    while (true) {
        if (const Cell* cell = _findCell(walk.cell[0], walk.cell[1])) {
            for (const Slot& slot : *cell) {
                if (_rayMayMeet(ray, inverseDirection, slot.loose, reach) && slot.body->broadphase.stamp != stamp) {
                    slot.body->broadphase.stamp = stamp;
                    reach = std::min(reach, visit(*slot.body));
                }
            }
        }
        // Every body met further on is hit, if at all, beyond where the ray leaves this cell.
        const int axis = walk.nextBoundary[0] < walk.nextBoundary[1] ? 0 : 1;
        const float leave = walk.nextBoundary[axis];
        if (leave >= reach || leave > end) {
            return;
        }
        walk.cell[axis] += walk.step[axis];
        walk.nextBoundary[axis] += walk.boundaryEvery[axis];
    }
}

}  // namespace engine
