#pragma once
// Finds the colliders that may meet a box or a ray, so exact tests run on few of them: a uniform
// grid of square cells on the ground plane (x, z), cells kept in a hash map so the world needs
// no set size. Colliders too big for a few dozen cells (the ground) sit on a list that every
// search looks at.
//
// Why a grid of our own: battles are flat and their colliders unit-sized. Against Bullet's
// collision world (dynamic AABB tree, pair cache, its own contact tests) with 1000 moving units,
// the grid with exact shape tests took about a third of the time per fixed step, and removing a
// collider stays cheap (Bullet's pair cache scans every pair on each removal). Against Bullet's
// tree alone with the same exact tests, the grid was still faster for the fixed step and for
// short line-of-sight rays. 4-unit cells measured best (2 and 8 were about 30% slower per step).

#include "engine_interfaces/Math.h"

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace engine {

struct ColliderBody;
struct Ray;

/// [world (x, y, z)] axis-aligned box.
struct Bounds {
    Vector3 min{0, 0, 0};
    Vector3 max{0, 0, 0};
    bool Overlaps(const Bounds& other) const {
        return min.x <= other.max.x && other.min.x <= max.x && min.y <= other.max.y && other.min.y <= max.y &&
               min.z <= other.max.z && other.min.z <= max.z;
    }
};

/// Where a body is filed; kept by the body, used only by the Broadphase.
struct BroadphaseEntry {
    int cellMinX = 0, cellMinZ = 0, cellMaxX = -1, cellMaxZ = -1;  ///< empty range: on the large list
    uint32_t stamp = 0;                                            ///< last search that visited it
};

class Broadphase {
public:
    /// [world units] edge of a cell: a few unit sizes, so a unit touches one to four cells.
    static constexpr float kCellSize = 4;

    /// Files `body` by its current `bounds`.
    void Insert(ColliderBody& body);
    /// Files `body` again after its `bounds` changed (cheap while it stays in the same cells).
    void Update(ColliderBody& body);
    void Erase(ColliderBody& body);

    /// Calls `visit` once for every body whose cells meet `bounds` (a superset of the bodies whose
    /// bounds overlap it).
    void Query(const Bounds& bounds, const std::function<void(ColliderBody&)>& visit);
    /// Calls `visit` once for every body whose cells the ray crosses, cell by cell from the
    /// origin; `visit` returns how far the ray still needs to look, so a hit ends the walk once no
    /// nearer one can follow.
    void Raycast(const Ray& ray, const std::function<float(ColliderBody&)>& visit);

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
    static CellRange _rangeOf(const Bounds& bounds);
    /// Narrows [start, end] to the part of the ray over the used cells; false when none is.
    bool _clipToOccupied(const Ray& ray, float& start, float& end) const;
    CellWalk _startWalk(const Ray& ray, float start) const;
    static bool _isLarge(const CellRange& range);
    static uint64_t _key(int x, int z);
    void _file(ColliderBody& body, const CellRange& range);
    void _unfile(ColliderBody& body);
    void _visitCell(int x, int z, uint32_t stamp, const std::function<void(ColliderBody&)>& visit);

    std::unordered_map<uint64_t, std::vector<ColliderBody*>> _cells;
    std::vector<ColliderBody*> _large;
    CellRange _occupied{0, 0, -1, -1};  ///< cells ever used; rays are clipped to them
    uint32_t _stamp = 0;
};

}  // namespace engine
