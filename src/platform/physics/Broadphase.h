#pragma once
// Finds the colliders that may meet a box or a ray, so exact tests run on few of them: a uniform
// grid of square cells on the ground plane (x, z), cells kept in an open-addressing hash table
// so the world needs no set size. Colliders too big for a few dozen cells (the ground) sit on a
// list that every search looks at.
//
// Why a grid of our own: battles are flat and their colliders unit-sized. Against Bullet's
// collision world (dynamic AABB tree, pair cache, its own contact tests) with 1000 moving units,
// the grid with exact shape tests took about a third of the time per fixed step, and removing a
// collider stays cheap (Bullet's pair cache scans every pair on each removal). Against Bullet's
// tree alone with the same exact tests, the grid was still faster for the fixed step and for
// short line-of-sight rays. 4-unit cells measured best (2 and 8 were about 30% slower per step).
//
// Cells hold entry numbers with the bodies' tags (layer, trigger flag), and what the searches
// read of a body next (its bounds, its cells) sits in one packed array of entries: most bodies a
// search passes are turned down by the caller's test of their tags or by their bounds without
// touching the bodies themselves, which lie all over the heap; a ray's exact test reads a packed
// copy of the body's shape, so of the bodies it reads only those it hits. Most sight rays and
// trigger searches want one layer or two of the several in a cell, so most entries are not read
// either.
// A body is filed by loose bounds, a little larger than its own, so a unit driving or turning
// changes cells only every few steps; the searches test its own bounds. The searches take their
// visitor as a template argument: they run hundreds of times per fixed step, and a std::function
// holding a visitor of more than two references allocates each time.

#include "engine_interfaces/Math.h"
#include "platform/physics/ColliderBody.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine {

class Broadphase {
public:
    /// [world units] edge of a cell: a few unit sizes, so a unit touches one to four cells.
    static constexpr float kCellSize = 4;

    /// Files `body` by its current `bounds`, with `tags`.
    void Insert(ColliderBody& body, BodyTags tags);
    /// Takes the body's new `bounds` and `tags` (cheap while it stays within its loose bounds).
    void Update(ColliderBody& body, BodyTags tags);
    void Erase(ColliderBody& body);

    /// Calls `visit(body, tags)` once for every body whose bounds overlap `bounds` (touching
    /// counts) and whose tags pass `accept(tags)`. Neither may insert, update or erase bodies.
    template <typename Accept, typename Visit>
    void Query(const Bounds& bounds, Accept&& accept, Visit&& visit);
    /// What a ray's exact test reads of a body, copied from it at each insert and update.
    struct RayTarget {
        ColliderGeometry geometry;
        uint32_t serial = 0;
    };
    /// Calls `visit(target, body)` once for every body the ray may meet (a superset) whose tags
    /// pass `accept(tags)`, cell by cell from the origin; `visit` returns how far the ray still
    /// needs to look, so a hit ends the walk once no nearer one can follow. Neither may insert,
    /// update or erase bodies.
    template <typename Accept, typename Visit>
    void Raycast(const Ray& ray, Accept&& accept, Visit&& visit);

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
    // An entry is split in what the searches test every body they pass on (two to a cache line)
    // and what filing and reporting need.
    struct alignas(32) Entry {
        Bounds bounds;       ///< the body's, as last inserted or updated
        uint32_t stamp = 0;  ///< last ray walk that visited it
    };
    struct Filing {
        ColliderBody* body;
        Bounds loose;     ///< its bounds with some room when it was filed
        CellRange cells;  ///< of `loose`; an empty range: on the large list
        BodyTags tags;    ///< as last inserted or updated, copied into its slots
        bool IsLarge() const { return cells.Count() <= 0; }
    };
    /// An entry as a cell or the large list holds it.
    struct Slot {
        uint32_t number;  ///< of the entry
        BodyTags tags;
    };
    using Cell = std::vector<Slot>;

    static constexpr CellRange kNoCells{0, 0, -1, -1};

    static CellRange _rangeOf(const Bounds& bounds);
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
    /// Drops every cell, once no body is filed.
    void _forgetCells();
    /// False when the ray surely misses `bounds` grown by `slack` within `reach`.
    static bool _rayMayMeet(const Ray& ray, const Vector3& inverseDirection, const Bounds& bounds, float slack,
                            float reach);
    /// [world units] how much a ray's box tests grow the boxes, so that rounding in them never
    /// turns down a body the exact test would hit.
    static float _raySlack(const Ray& ray);
    /// Files entry `number` by new loose bounds around its bounds.
    void _file(uint32_t number);
    void _unfile(uint32_t number);
    /// Entry `from` is now entry `to`: the cells (or the large list) say so.
    void _renumber(uint32_t from, uint32_t to);

    std::vector<Entry> _entries;
    std::vector<Filing> _filings;        ///< same numbering as `_entries`
    std::vector<RayTarget> _rayTargets;  ///< same numbering as `_entries`
    std::vector<Slot> _large;
    // A cell once made stays (empty when its bodies leave) while any body is filed: a battle
    // keeps using the same few hundred cells. `_table` maps a cell key to its place in `_cells`,
    // kNoCell where empty.
    static constexpr uint32_t kNoCell = 0xffffffffu;
    struct TableEntry {
        uint64_t key;
        uint32_t cell;
    };
    std::vector<TableEntry> _table;  ///< size a power of two, at most half full
    std::vector<Cell> _cells;
    CellRange _occupied = kNoCells;  ///< cells ever used; rays are clipped to them
    uint32_t _stamp = 0;
};

inline bool Broadphase::_rayMayMeet(const Ray& ray, const Vector3& inverseDirection, const Bounds& bounds,
                                    float slack, float reach) {
    float enter = 0;
    float exit = reach;
    for (int axis = 0; axis < 3; ++axis) {
        const float low = bounds.min[axis] - slack;
        const float high = bounds.max[axis] + slack;
        if (ray.direction[axis] == 0) {
            if (ray.origin[axis] < low || ray.origin[axis] > high) {
                return false;
            }
            continue;
        }
        const float toLow = (low - ray.origin[axis]) * inverseDirection[axis];
        const float toHigh = (high - ray.origin[axis]) * inverseDirection[axis];
        enter = std::max(enter, std::min(toLow, toHigh));
        exit = std::min(exit, std::max(toLow, toHigh));
    }
    return enter <= exit;
}

template <typename Accept, typename Visit>
void Broadphase::Query(const Bounds& bounds, Accept&& accept, Visit&& visit) {
    for (const Slot& slot : _large) {
        if (accept(slot.tags) && _entries[slot.number].bounds.Overlaps(bounds)) {
            visit(*_filings[slot.number].body, slot.tags);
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
                if (!accept(slot.tags) || !_entries[slot.number].bounds.Overlaps(bounds)) {
                    continue;
                }
                // A body in several searched cells is reported from the first of them: the
                // corner cell where its cells and the searched ones begin to overlap.
                const Filing& filing = _filings[slot.number];
                if (std::max(range.minX, filing.cells.minX) == x && std::max(range.minZ, filing.cells.minZ) == z) {
                    visit(*filing.body, slot.tags);
                }
            }
        }
    }
}

template <typename Accept, typename Visit>
void Broadphase::Raycast(const Ray& ray, Accept&& accept, Visit&& visit) {
    float reach = ray.maxDistance;
    for (const Slot& slot : _large) {
        if (accept(slot.tags)) {
            reach = visit(_rayTargets[slot.number], *_filings[slot.number].body);
        }
    }
    float start = 0;
    float end = reach;
    if (_occupied.Count() <= 0 || !_clipToOccupied(ray, start, end)) {
        return;
    }
    const Vector3 inverseDirection = 1.0f / ray.direction;  // infinite along axes the ray does not move on
    const float slack = _raySlack(ray);
    CellWalk walk = _startWalk(ray, start);
    const Cell* cell = _findCell(walk.cell[0], walk.cell[1]);
    const uint32_t stamp = ++_stamp;
    while (true) {
        // Where the walk goes next does not depend on what this cell holds, so the next cell's
        // slots, elsewhere on the heap, are asked for before this one is searched.
        const int axis = walk.nextBoundary[0] < walk.nextBoundary[1] ? 0 : 1;
        const float leave = walk.nextBoundary[axis];
        CellWalk next = walk;
        next.cell[axis] += walk.step[axis];
        next.nextBoundary[axis] += walk.boundaryEvery[axis];
        const Cell* nextCell = leave <= end ? _findCell(next.cell[0], next.cell[1]) : nullptr;
        if (nextCell && !nextCell->empty()) {
            __builtin_prefetch(nextCell->data());
        }
        if (cell) {
            for (const Slot& slot : *cell) {
                if (!accept(slot.tags)) {
                    continue;
                }
                Entry& entry = _entries[slot.number];
                if (entry.stamp != stamp && _rayMayMeet(ray, inverseDirection, entry.bounds, slack, reach)) {
                    entry.stamp = stamp;
                    reach = std::min(reach, visit(_rayTargets[slot.number], *_filings[slot.number].body));
                }
            }
        }
        // Every body met further on is hit, if at all, beyond where the ray leaves this cell.
        if (leave >= reach || leave > end) {
            return;
        }
        walk = next;
        cell = nextCell;
    }
}

}  // namespace engine
