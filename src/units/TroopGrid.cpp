#include "units/TroopGrid.h"

#include "units/TroopEntity.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsFinite(const engine::Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool InRing(float distance, float ignore, float range) {
    return ignore < distance && distance < range;
}

}  // namespace

void TroopGrid::Build(const std::vector<TroopEntity*>& troops) {
    std::vector<Entry> entries;
    entries.reserve(troops.size());
    for (size_t index = 0; index < troops.size(); ++index) {
        TroopEntity* troop = troops[index];
        if (troop == nullptr) {
            continue;
        }
        engine::Vector3 position = troop->GetPosition();
        if (IsFinite(position)) {
            entries.push_back(Entry{position, static_cast<int>(index), troop});
        }
    }
    float maxX = 0;
    float maxZ = 0;
    _minX = _minZ = 0;
    if (!entries.empty()) {
        _minX = maxX = entries.front().position.x;
        _minZ = maxZ = entries.front().position.z;
    }
    for (const Entry& entry : entries) {
        _minX = std::min(_minX, entry.position.x);
        _minZ = std::min(_minZ, entry.position.z);
        maxX = std::max(maxX, entry.position.x);
        maxZ = std::max(maxZ, entry.position.z);
    }
    // Extents are computed in double: a spread near the float limit must not overflow.
    double spreadX = static_cast<double>(maxX) - _minX;
    double spreadZ = static_cast<double>(maxZ) - _minZ;
    double cell = kCellSize;
    while ((std::floor(spreadX / cell) + 1) * (std::floor(spreadZ / cell) + 1) > kMaxCells) {
        cell *= 2;
    }
    _cell = static_cast<float>(cell);
    _columns = static_cast<int>(std::floor(spreadX / cell)) + 1;
    _rows = static_cast<int>(std::floor(spreadZ / cell)) + 1;

    // Counting sort by cell; stable, so each cell keeps list order.
    std::vector<int> cellOf(entries.size());
    _cellStart.assign(static_cast<size_t>(_columns) * _rows + 1, 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        cellOf[i] = _cellZ(entries[i].position.z) * _columns + _cellX(entries[i].position.x);
        ++_cellStart[cellOf[i] + 1];
    }
    for (size_t c = 1; c < _cellStart.size(); ++c) {
        _cellStart[c] += _cellStart[c - 1];
    }
    _entries.resize(entries.size());
    std::vector<int> next(_cellStart.begin(), _cellStart.end() - 1);
    for (size_t i = 0; i < entries.size(); ++i) {
        _entries[next[cellOf[i]]++] = entries[i];
    }
}

int TroopGrid::_cellX(float x) const {
    double column = std::floor((static_cast<double>(x) - _minX) / _cell);
    return static_cast<int>(std::clamp(column, 0.0, static_cast<double>(_columns - 1)));
}

int TroopGrid::_cellZ(float z) const {
    double row = std::floor((static_cast<double>(z) - _minZ) / _cell);
    return static_cast<int>(std::clamp(row, 0.0, static_cast<double>(_rows - 1)));
}

void TroopGrid::_collect(const engine::Vector3& center, float ignore, float range,
                         std::vector<const Entry*>& found) const {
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
        for (int column = x0; column <= x1; ++column) {
            int cell = row * _columns + column;
            for (int i = _cellStart[cell]; i < _cellStart[cell + 1]; ++i) {
                const Entry& entry = _entries[i];
                if (InRing(glm::distance(center, entry.position), ignore, range)) {
                    found.push_back(&entry);
                }
            }
        }
    }
}

TroopEntity* TroopGrid::FindFirst(const engine::Vector3& center, float ignore, float range,
                                  const Visitor& visit) const {
    std::vector<const Entry*> found;
    _collect(center, ignore, range, found);
    if (found.empty()) {
        return nullptr;
    }
    // Usually the first unit in list order is taken: find it in one pass, sort only if not.
    auto byList = [](const Entry* a, const Entry* b) { return a->listIndex < b->listIndex; };
    auto first = std::min_element(found.begin(), found.end(), byList);
    if (visit(*(*first)->troop, glm::distance(center, (*first)->position))) {
        return (*first)->troop;
    }
    std::iter_swap(found.begin(), first);
    std::sort(found.begin() + 1, found.end(), byList);
    for (auto it = found.begin() + 1; it != found.end(); ++it) {
        if (visit(*(*it)->troop, glm::distance(center, (*it)->position))) {
            return (*it)->troop;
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
