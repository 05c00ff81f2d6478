#include "units/TroopGrid.h"

#include "units/TroopEntity.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool IsFinite(const engine::Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool InRing(float distance, float ignore, float range) {
    return ignore < distance && distance < range;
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

void TroopGrid::Build(const std::vector<TroopEntity*>& troops) {
    _placed.clear();
    _largestRadius = 0;
    for (size_t index = 0; index < troops.size(); ++index) {
        TroopEntity* troop = troops[index];
        if (troop == nullptr) {
            continue;
        }
        engine::Vector3 position = troop->GetPosition();
        if (IsFinite(position)) {
            _placed.push_back(Entry{position, static_cast<int>(index), troop});
            _largestRadius = std::max(_largestRadius, troop->GetRadius());
        }
    }
    float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
    if (!_placed.empty()) {
        minX = maxX = _placed.front().position.x;
        minZ = maxZ = _placed.front().position.z;
    }
    for (const Entry& entry : _placed) {
        minX = std::min(minX, entry.position.x);
        minZ = std::min(minZ, entry.position.z);
        maxX = std::max(maxX, entry.position.x);
        maxZ = std::max(maxZ, entry.position.z);
    }
    _sizeCells(minX, minZ, maxX, maxZ);

    // Counting sort by cell; stable, so each cell keeps list order.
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

void TroopGrid::_sizeCells(float minX, float minZ, float maxX, float maxZ) {
    _minX = minX;
    _minZ = minZ;
    // Extents are computed in double: a spread near the float limit must not overflow.
    double spreadX = static_cast<double>(maxX) - minX;
    double spreadZ = static_cast<double>(maxZ) - minZ;
    double cell = kCellSize;
    while ((std::floor(spreadX / cell) + 1) * (std::floor(spreadZ / cell) + 1) > kMaxCells) {
        cell *= 2;
    }
    _cell = static_cast<float>(cell);
    _columns = static_cast<int>(std::floor(spreadX / cell)) + 1;
    _rows = static_cast<int>(std::floor(spreadZ / cell)) + 1;
}

int TroopGrid::_cellX(float x) const {
    return CellIndex((static_cast<double>(x) - _minX) / _cell, _columns);
}

int TroopGrid::_cellZ(float z) const {
    return CellIndex((static_cast<double>(z) - _minZ) / _cell, _rows);
}

void TroopGrid::_collect(const engine::Vector3& center, float ignore, float range,
                         std::vector<Candidate>& found) const {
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
    for (int row = z0; row <= z1; ++row) {
        // The cells of one row are adjacent in the entry array: one run of entries per row.
        const int first = _cellStart[row * _columns + x0];
        const int last = _cellStart[row * _columns + x1 + 1];
        for (int i = first; i < last; ++i) {
            const Entry& entry = _entries[i];
            const float distance = glm::distance(center, entry.position);
            if (InRing(distance, ignore, range)) {
                found.push_back(Candidate{&entry, distance});
            }
        }
    }
}

TroopEntity* TroopGrid::FindFirst(const engine::Vector3& center, float ignore, float range,
                                  const Visitor& visit) const {
    if (_querying) {
        std::vector<Candidate> own;
        _collect(center, ignore, range, own);
        return _offerInListOrder(own, visit);
    }
    _querying = true;
    _found.clear();
    _collect(center, ignore, range, _found);
    TroopEntity* taken = _offerInListOrder(_found, visit);
    _querying = false;
    return taken;
}

TroopEntity* TroopGrid::_offerInListOrder(std::vector<Candidate>& found, const Visitor& visit) {
    if (found.empty()) {
        return nullptr;
    }
    // Usually the first unit in list order is taken: find it in one pass, sort only if not.
    auto byList = [](const Candidate& a, const Candidate& b) {
        return a.entry->listIndex < b.entry->listIndex;
    };
    auto first = std::min_element(found.begin(), found.end(), byList);
    if (visit(*first->entry->troop, first->distance)) {
        return first->entry->troop;
    }
    std::iter_swap(found.begin(), first);
    std::sort(found.begin() + 1, found.end(), byList);
    for (auto it = found.begin() + 1; it != found.end(); ++it) {
        if (visit(*it->entry->troop, it->distance)) {
            return it->entry->troop;
        }
    }
    return nullptr;
}

TroopEntity* TroopGrid::ScanFirst(const std::vector<TroopEntity*>& troops, const engine::Vector3& center,
                                  float ignore, float range, const Visitor& visit) {
    for (TroopEntity* troop : troops) {
        if (troop == nullptr) {
            continue;
        }
        float distance = glm::distance(center, troop->GetPosition());
        if (InRing(distance, ignore, range) && visit(*troop, distance)) {
            return troop;
        }
    }
    return nullptr;
}
