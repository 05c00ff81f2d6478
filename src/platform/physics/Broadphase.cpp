/*
 * Bodies are filed by number into hashed ground-plane cells, or on one list when they span too
 * many, and rays are clipped and set up for their walk over those cells. Insert, Update and Erase
 * come down to _file and _unfile, which reach the cells through _cellAt and _probe, while the
 * searches only look cells up with _findCell. A body's number is its index in three parallel
 * arrays, so these grow, shrink and move entries together. The cells recorded at filing must stay
 * unchanged until _unfile has used them to find the body's slots again.
 */
#include "platform/physics/Broadphase.h"

#include <cmath>
#include <limits>

namespace engine {
namespace {

// Bodies spanning more cells than this are searched every time instead.
constexpr long long kMaxCellsPerBody = 64;
// [world units] room around a body's bounds when it is filed: a unit at 5 units/s is filed again
// about every fifth step.
constexpr float kLooseness = 0.5f;

int CellOf(float coordinate) {
    // Far-away coordinates are clamped so the cell numbers stay within int; a body whose bounds
    // went NaN (an infinite position or size) is filed at the origin's cell.
    constexpr float kLimit = 1e9f;
    // This comes before the clamp, which passes NaN through; converting NaN to int is undefined.
    if (std::isnan(coordinate)) {
        return 0;
    }
    // Floor, not truncation, keeps cells equally wide across zero: -0.5 falls in cell -1 and 0.5
    // in cell 0.
    return static_cast<int>(std::floor(std::clamp(coordinate, -kLimit, kLimit) / Broadphase::kCellSize));
}

Bounds Grown(const Bounds& bounds, float room) {
    return {bounds.min - Vector3(room), bounds.max + Vector3(room)};
}

template <typename Slot>
void EraseFrom(std::vector<Slot>& list, uint32_t number) {
    auto it =
        std::find_if(list.begin(), list.end(), [number](const Slot& slot) { return slot.number == number; });
    // The last slot fills the hole, so removal shifts nothing but does not keep the order of the
    // list.
    if (it != list.end()) {
        *it = list.back();
        list.pop_back();
    }
}

}  // namespace

Broadphase::CellRange Broadphase::_rangeOf(const Bounds& bounds) {
    return {CellOf(bounds.min.x), CellOf(bounds.min.z), CellOf(bounds.max.x), CellOf(bounds.max.z)};
}

bool Broadphase::_isLarge(const CellRange& range) {
    return range.Count() > kMaxCellsPerBody;
}

uint64_t Broadphase::_key(int x, int z) {
    // Each half goes through uint32_t first, or a negative z would sign-extend over x: (1, -1)
    // gives 0x00000001FFFFFFFF.
    return uint64_t{static_cast<uint32_t>(x)} << 32 | static_cast<uint32_t>(z);
}

// Needs a table that is not empty and has a free place, or the search for an absent key would not
// end.
size_t Broadphase::_probe(uint64_t key) const {
    // Fibonacci hashing: neighbouring cells land far apart.
    const size_t mask = _table.size() - 1;
    size_t place = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    while (_table[place].cell != kNoCell && _table[place].key != key) {
        place = (place + 1) & mask;
    }
    return place;
}

const Broadphase::Cell* Broadphase::_findCell(int x, int z) const {
    if (_table.empty()) {
        return nullptr;
    }
    const TableEntry& entry = _table[_probe(_key(x, z))];
    return entry.cell == kNoCell ? nullptr : &_cells[entry.cell];
}

Broadphase::Cell& Broadphase::_cellAt(int x, int z) {
    // Growing comes before the probe because it moves entries to new places. With 64 places, the
    // call made when 32 cells exist doubles the table, since 33 * 2 > 64. The returned reference
    // holds only until another cell is added, which may move `_cells`.
    if ((_cells.size() + 1) * 2 > _table.size()) {
        _growTable();
    }
    const uint64_t key = _key(x, z);
    TableEntry& entry = _table[_probe(key)];
    if (entry.cell == kNoCell) {
        entry = {key, static_cast<uint32_t>(_cells.size())};
        _cells.emplace_back();
    }
    return _cells[entry.cell];
}

void Broadphase::_growTable() {
    std::vector<TableEntry> old(std::max<size_t>(64, _table.size() * 2), TableEntry{0, kNoCell});
    old.swap(_table);
    for (const TableEntry& entry : old) {
        if (entry.cell != kNoCell) {
            // Only places in the table change with its size; the cell numbers, and so the cells
            // themselves, stay put.
            _table[_probe(entry.key)] = entry;
        }
    }
}

void Broadphase::Insert(ColliderBody& body, BodyTags tags) {
    body.broadphaseEntry = static_cast<uint32_t>(_entries.size());
    _entries.push_back({body.bounds});
    _filings.push_back({&body, body.bounds, kNoCells, tags});
    _rayTargets.push_back({body.geometry, body.serial});
    _file(body.broadphaseEntry);
}

void Broadphase::Update(ColliderBody& body, BodyTags tags) {
    const uint32_t number = body.broadphaseEntry;
    // Bounds and geometry are refreshed even when the filing stays, because the searches test
    // these and not the loose bounds.
    _entries[number].bounds = body.bounds;
    _rayTargets[number].geometry = body.geometry;
    Filing& filing = _filings[number];
    // A body filed over x from 0 to 1 has loose bounds from -0.5 to 1.5: moved by 0.4 it stays
    // filed, moved by 0.6 it reaches 1.6 and is filed again. A large body stays on its list for as
    // long as it would still count as large.
    const bool staysFiled = filing.IsLarge() ? _isLarge(_rangeOf(Grown(body.bounds, kLooseness)))
                                             : filing.loose.Contains(body.bounds);
    if (staysFiled && filing.tags == tags) {
        return;
    }
    // New tags are rare (a layer changes when a unit is wrecked): filing again copies them.
    _unfile(number);
    filing.tags = tags;
    _file(number);
}

void Broadphase::Erase(ColliderBody& body) {
    const uint32_t number = body.broadphaseEntry;
    _unfile(number);
    const uint32_t last = static_cast<uint32_t>(_entries.size() - 1);
    if (number != last) {
        // The last entry moves into the gap. Its slots are renamed after the erased body's are
        // gone, so no list holds the same number twice, and before the pop, while its filing can
        // still tell where they are.
        _renumber(last, number);
        _entries[number] = _entries[last];
        _filings[number] = _filings[last];
        _rayTargets[number] = _rayTargets[last];
        // Without this the moved body's next update would go to its old number.
        _filings[number].body->broadphaseEntry = number;
    }
    _entries.pop_back();
    _filings.pop_back();
    _rayTargets.pop_back();
    if (_entries.empty()) {
        _forgetCells();
    }
}

void Broadphase::_forgetCells() {
    // The last body left (a battle's map was unloaded): the next map's bodies may lie anywhere,
    // and the cells of this one would otherwise stay for the rest of the run.
    std::vector<TableEntry>().swap(_table);
    // Swapping with a temporary gives the memory back, where clear() would keep the capacity.
    std::vector<Cell>().swap(_cells);
    _occupied = kNoCells;
}

void Broadphase::_file(uint32_t number) {
    Filing& filing = _filings[number];
    filing.loose = Grown(_entries[number].bounds, kLooseness);
    const CellRange range = _rangeOf(filing.loose);
    if (_isLarge(range)) {
        // The empty range is what makes IsLarge() true, so _unfile and _renumber look on the large
        // list.
        filing.cells = kNoCells;
        _large.push_back({number, filing.tags});
        return;
    }
    filing.cells = range;
    for (int x = range.minX; x <= range.maxX; ++x) {
        for (int z = range.minZ; z <= range.maxZ; ++z) {
            _cellAt(x, z).push_back({number, filing.tags});
        }
    }
    if (_occupied.Count() <= 0) {
        // The first range replaces the empty one instead of being merged with it: merging cells
        // 10..12 with 0..-1 would give 0..12 and stretch the area to the origin.
        _occupied = range;
    } else {
        _occupied = {std::min(_occupied.minX, range.minX), std::min(_occupied.minZ, range.minZ),
                     std::max(_occupied.maxX, range.maxX), std::max(_occupied.maxZ, range.maxZ)};
    }
}

void Broadphase::_unfile(uint32_t number) {
    const Filing& filing = _filings[number];
    if (filing.IsLarge()) {
        EraseFrom(_large, number);
        return;
    }
    for (int x = filing.cells.minX; x <= filing.cells.maxX; ++x) {
        for (int z = filing.cells.minZ; z <= filing.cells.maxZ; ++z) {
            // The cells come from the filing, not from the current bounds, which Update has
            // already overwritten.
            EraseFrom(_cellAt(x, z), number);
        }
    }
}

void Broadphase::_renumber(uint32_t from, uint32_t to) {
    const Filing& filing = _filings[from];
    const auto rename = [&](std::vector<Slot>& list) {
        for (Slot& slot : list) {
            if (slot.number == from) {
                slot.number = to;
            }
        }
    };
    if (filing.IsLarge()) {
        rename(_large);
        return;
    }
    for (int x = filing.cells.minX; x <= filing.cells.maxX; ++x) {
        for (int z = filing.cells.minZ; z <= filing.cells.maxZ; ++z) {
            rename(_cellAt(x, z));
        }
    }
}

float Broadphase::_raySlack(const Ray& ray) {
    // Well above the rounding of a few float operations on the coordinates the ray reaches.
    const float farthest = std::max({std::abs(ray.origin.x), std::abs(ray.origin.y), std::abs(ray.origin.z)}) +
                           std::min(ray.maxDistance, 1e9f);
    // A ray from x = 200 with length 100 gets 0.001 + 300 * 0.00001 = 0.004. The cap on the length
    // keeps the slack finite for an endless ray.
    return 1e-3f + farthest * 1e-5f;
}

bool Broadphase::_clipToOccupied(const Ray& ray, float& start, float& end) const {
    const float low[2] = {_occupied.minX * kCellSize, _occupied.minZ * kCellSize};
    // The last cell counts up to its far edge: cells 0..2 cover 0 to 12.
    const float high[2] = {(_occupied.maxX + 1) * kCellSize, (_occupied.maxZ + 1) * kCellSize};
    const float origin[2] = {ray.origin.x, ray.origin.z};
    const float direction[2] = {ray.direction.x, ray.direction.z};
    for (int axis = 0; axis < 2; ++axis) {
        // Handled apart because dividing by zero gives NaN for an origin exactly on an edge.
        if (direction[axis] == 0) {
            if (origin[axis] < low[axis] || origin[axis] > high[axis]) {
                return false;
            }
            continue;
        }
        float near = (low[axis] - origin[axis]) / direction[axis];
        float far = (high[axis] - origin[axis]) / direction[axis];
        if (near > far) {
            std::swap(near, far);
        }
        start = std::max(start, near);
        end = std::min(end, far);
    }
    return start <= end;
}

// Cell walk of Amanatides and Woo on the ground plane, distances measured along the 3D ray.
Broadphase::CellWalk Broadphase::_startWalk(const Ray& ray, float start) const {
    CellWalk walk;
    const float origin[2] = {ray.origin.x, ray.origin.z};
    const float direction[2] = {ray.direction.x, ray.direction.z};
    const int first[2] = {_occupied.minX, _occupied.minZ};
    const int last[2] = {_occupied.maxX, _occupied.maxZ};
    for (int axis = 0; axis < 2; ++axis) {
        // A ray entering from the right at x = 12 computes cell 3 when the last used one is 2; the
        // clamp starts it in cell 2.
        walk.cell[axis] = std::clamp(CellOf(origin[axis] + direction[axis] * start), first[axis], last[axis]);
        if (direction[axis] == 0) {
            walk.step[axis] = 0;
            // An infinite boundary is never the nearer one while the other axis moves. A vertical
            // ray has it on both axes, so its walk ends after one cell.
            walk.nextBoundary[axis] = walk.boundaryEvery[axis] = std::numeric_limits<float>::infinity();
            continue;
        }
        walk.step[axis] = direction[axis] > 0 ? 1 : -1;
        // Cell 2 spans 8 to 12, so a ray moving up the axis leaves it at 12 and one moving down at
        // 8.
        const float boundary = (walk.cell[axis] + (walk.step[axis] > 0 ? 1 : 0)) * kCellSize;
        // Measured from the ray's origin, not from `start`, so that it compares directly with hit
        // distances.
        walk.nextBoundary[axis] = (boundary - origin[axis]) / direction[axis];
        walk.boundaryEvery[axis] = kCellSize / std::abs(direction[axis]);
    }
    return walk;
}

}  // namespace engine
