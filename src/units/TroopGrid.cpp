#include "units/TroopGrid.h"

#include "engine_interfaces/Prefetch.h"
#include "units/TroopEntity.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool IsFinite(const engine::Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

/// The cell holding `offset` [cells from the grid's edge], clamped to 0 .. count - 1: the floor
/// of the offset, taken by truncation once the clamp has made it a small non-negative number.
int CellIndex(double offset, int count) {
    if (!(offset > 0)) {
        return 0;
    }
    if (offset >= count - 1) {
        return count - 1;
    }
    return static_cast<int>(offset);
}

}  // namespace

/// Units spread over the heap: reading their positions one after another would wait for memory
/// twice per unit (the unit, then its object's placement). The unit kAhead places on is asked
/// for, and the placement of the one half as far on, whose unit has arrived by then.
void TroopGrid::_prefetchAhead(const std::vector<TroopEntity*>& troops, size_t index) {
    constexpr size_t kAhead = 16;
    if (index + kAhead < troops.size()) {
        __builtin_prefetch(troops[index + kAhead]);
    }
    if (index + kAhead / 2 < troops.size()) {
        if (const TroopEntity* troop = troops[index + kAhead / 2]) {
            engine::PrefetchSpan(&troop->Owner().GetTransform(), sizeof(engine::Transform));
        }
    }
}

void TroopGrid::Build(const std::vector<TroopEntity*>& troops) {
    Bounds bounds = _gather(troops);
    if (_placed.empty()) {
        bounds = Bounds{0, 0, 0, 0};
    }
    _sizeCells(bounds);
    _sortByCell();
}

TroopGrid::Bounds TroopGrid::_gather(const std::vector<TroopEntity*>& troops) {
    _placed.clear();
    _largestRadius = 0;
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    Bounds bounds{kInfinity, kInfinity, -kInfinity, -kInfinity};
    for (size_t index = 0; index < troops.size(); ++index) {
        _prefetchAhead(troops, index);
        TroopEntity* troop = troops[index];
        if (troop == nullptr) {
            continue;
        }
        const engine::Vector3 position = troop->GetPosition();
        if (!IsFinite(position)) {
            continue;
        }
        // Filled in place: an entry made aside and copied in is read back as a whole just
        // after its last byte was written, a load the processor cannot serve from its stores.
        Entry& entry = _placed.emplace_back();
        entry.position = position;
        entry.radius = troop->GetRadius();
        entry.troop = troop;
        entry.listIndex = static_cast<int>(index);
        entry.alive = !troop->IsDead();
        _largestRadius = std::max(_largestRadius, entry.radius);
        bounds.minX = std::min(bounds.minX, position.x);
        bounds.minZ = std::min(bounds.minZ, position.z);
        bounds.maxX = std::max(bounds.maxX, position.x);
        bounds.maxZ = std::max(bounds.maxZ, position.z);
    }
    return bounds;
}

/// Counting sort by cell; stable, so each cell keeps list order.
void TroopGrid::_sortByCell() {
    _cellOf.resize(_placed.size());
    _cellStart.assign(static_cast<size_t>(_columns) * _rows + 1, 0);
    for (size_t i = 0; i < _placed.size(); ++i) {
        _cellOf[i] = _cellZ(_placed[i].position.z) * _columns + _cellX(_placed[i].position.x);
        ++_cellStart[_cellOf[i] + 1];
    }
    for (size_t c = 1; c < _cellStart.size(); ++c) {
        _cellStart[c] += _cellStart[c - 1];
    }
    _entries.resize(_placed.size());
    _fill.assign(_cellStart.begin(), _cellStart.end() - 1);
    for (size_t i = 0; i < _placed.size(); ++i) {
        _entries[_fill[_cellOf[i]]++] = _placed[i];
    }
}

void TroopGrid::_sizeCells(const Bounds& bounds) {
    _minX = bounds.minX;
    _minZ = bounds.minZ;
    // Extents are computed in double: a spread near the float limit must not overflow.
    double spreadX = static_cast<double>(bounds.maxX) - bounds.minX;
    double spreadZ = static_cast<double>(bounds.maxZ) - bounds.minZ;
    double cell = kCellSize;
    while ((std::floor(spreadX / cell) + 1) * (std::floor(spreadZ / cell) + 1) > kMaxCells) {
        cell *= 2;
    }
    _perCell = 1.0 / cell;
    _columns = static_cast<int>(std::floor(spreadX / cell)) + 1;
    _rows = static_cast<int>(std::floor(spreadZ / cell)) + 1;
}

int TroopGrid::_cellX(float x) const {
    return CellIndex((static_cast<double>(x) - _minX) * _perCell, _columns);
}

int TroopGrid::_cellZ(float z) const {
    return CellIndex((static_cast<double>(z) - _minZ) * _perCell, _rows);
}

template <class Meet>
void TroopGrid::_forEachInRing(const engine::Vector3& center, float ignore, float range, Meet&& meet) const {
    if (_entries.empty() || !IsFinite(center) || !(range > ignore)) {
        return;
    }
    // A unit on the ring's outer edge can sit in the cell just beyond it: the clamp of the cell
    // index, not the square, bounds the walk.
    float reach = std::isfinite(range) ? range : std::numeric_limits<float>::max();
    int x0 = _cellX(center.x - reach);
    int x1 = _cellX(center.x + reach);
    int z0 = _cellZ(center.z - reach);
    int z1 = _cellZ(center.z + reach);
    // A float's square is exact in double, and the square root rounds monotonically: a squared
    // distance at or beyond range * range has a distance of at least `range`, so the corners of
    // the square are turned away without taking a root.
    const double outside = static_cast<double>(range) * range;
    // Local copies: `meet` may write to memory, and the compiler cannot tell that it does not
    // write over the centre or the entries, so it would reload them for every entry.
    const engine::Vector3 from = center;
    const Entry* const entries = _entries.data();
    for (int row = z0; row <= z1; ++row) {
        // The cells of one row are adjacent in the entry array: one run of entries per row.
        const int first = _cellStart[row * _columns + x0];
        const int last = _cellStart[row * _columns + x1 + 1];
        for (int i = first; i < last; ++i) {
            const Entry& entry = entries[i];
            // The same sum of squares and root as the distance of the list walk, to the bit.
            const engine::Vector3 offset = entry.position - from;
            const float squared = glm::dot(offset, offset);
            if (squared >= outside) {
                continue;
            }
            const float distance = std::sqrt(squared);
            if (_inRing(distance, ignore, range)) {
                meet(entry, distance);
            }
        }
    }
}

void TroopGrid::_collect(const engine::Vector3& center, float ignore, float range,
                         std::vector<Candidate>& found) const {
    _forEachInRing(center, ignore, range, [&found](const Entry& entry, float distance) {
        found.push_back(Candidate{&entry, distance});
    });
}

TroopEntity* TroopGrid::FindStandingOn(const engine::Vector3& point) const {
    // Whether a unit stands on the point depends on the unit alone, so the answer is the one
    // earliest in list order among those that do: kept as the walk goes, with no list to sort.
    const Entry* standing = nullptr;
    _forEachInRing(point, -1, 2 * _largestRadius, [&standing](const Entry& entry, float distance) {
        if (entry.alive && distance < 2 * entry.radius &&
            (standing == nullptr || entry.listIndex < standing->listIndex)) {
            standing = &entry;
        }
    });
    return standing != nullptr ? standing->troop : nullptr;
}

TroopGrid::Candidate& TroopGrid::_earliest(std::vector<Candidate>& found) {
    return *std::min_element(found.begin(), found.end(), _byList);
}

void TroopGrid::_sortBehind(std::vector<Candidate>& found, Candidate& first) {
    std::swap(found.front(), first);
    std::sort(found.begin() + 1, found.end(), _byList);
}

float TroopGrid::_distance(const engine::Vector3& center, const TroopEntity& troop) {
    return glm::distance(center, troop.GetPosition());
}
