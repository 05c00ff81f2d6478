#include "platform/physics/Broadphase.h"

#include "platform/physics/CollisionWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

// Bodies spanning more cells than this are searched every time instead.
constexpr long long kMaxCellsPerBody = 64;

int CellOf(float coordinate) {
    // Far-away coordinates are clamped so the cell numbers stay within int.
    constexpr float kLimit = 1e9f;
    return static_cast<int>(std::floor(std::clamp(coordinate, -kLimit, kLimit) / Broadphase::kCellSize));
}

void EraseFrom(std::vector<ColliderBody*>& list, ColliderBody* body) {
    auto it = std::find(list.begin(), list.end(), body);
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
    return uint64_t{static_cast<uint32_t>(x)} << 32 | static_cast<uint32_t>(z);
}

void Broadphase::Insert(ColliderBody& body) {
    _file(body, _rangeOf(body.bounds));
}

void Broadphase::Update(ColliderBody& body) {
    const CellRange range = _rangeOf(body.bounds);
    const BroadphaseEntry& entry = body.broadphase;
    const CellRange filed{entry.cellMinX, entry.cellMinZ, entry.cellMaxX, entry.cellMaxZ};
    if (range == filed || (_isLarge(range) && filed.Count() <= 0)) {
        return;
    }
    _unfile(body);
    _file(body, range);
}

void Broadphase::Erase(ColliderBody& body) {
    _unfile(body);
}

void Broadphase::_file(ColliderBody& body, const CellRange& range) {
    BroadphaseEntry& entry = body.broadphase;
    if (_isLarge(range)) {
        entry.cellMinX = entry.cellMinZ = 0;
        entry.cellMaxX = entry.cellMaxZ = -1;
        _large.push_back(&body);
        return;
    }
    entry.cellMinX = range.minX;
    entry.cellMinZ = range.minZ;
    entry.cellMaxX = range.maxX;
    entry.cellMaxZ = range.maxZ;
    for (int x = range.minX; x <= range.maxX; ++x) {
        for (int z = range.minZ; z <= range.maxZ; ++z) {
            _cells[_key(x, z)].push_back(&body);
        }
    }
    if (_occupied.Count() <= 0) {
        _occupied = range;
    } else {
        _occupied = {std::min(_occupied.minX, range.minX), std::min(_occupied.minZ, range.minZ),
                     std::max(_occupied.maxX, range.maxX), std::max(_occupied.maxZ, range.maxZ)};
    }
}

void Broadphase::_unfile(ColliderBody& body) {
    const BroadphaseEntry& entry = body.broadphase;
    if (entry.cellMaxX < entry.cellMinX) {
        EraseFrom(_large, &body);
        return;
    }
    for (int x = entry.cellMinX; x <= entry.cellMaxX; ++x) {
        for (int z = entry.cellMinZ; z <= entry.cellMaxZ; ++z) {
            EraseFrom(_cells[_key(x, z)], &body);
        }
    }
}

void Broadphase::_visitCell(int x, int z, uint32_t stamp, const std::function<void(ColliderBody&)>& visit) {
    auto it = _cells.find(_key(x, z));
    if (it == _cells.end()) {
        return;
    }
    // Index, not iterator: a visit never files bodies, but stays safe if one ever did.
    for (size_t i = 0; i < it->second.size(); ++i) {
        ColliderBody& body = *it->second[i];
        if (body.broadphase.stamp != stamp) {
            body.broadphase.stamp = stamp;
            visit(body);
        }
    }
}

void Broadphase::Query(const Bounds& bounds, const std::function<void(ColliderBody&)>& visit) {
    const uint32_t stamp = ++_stamp;
    for (ColliderBody* body : _large) {
        visit(*body);
    }
    CellRange range = _rangeOf(bounds);
    range = {std::max(range.minX, _occupied.minX), std::max(range.minZ, _occupied.minZ),
             std::min(range.maxX, _occupied.maxX), std::min(range.maxZ, _occupied.maxZ)};
    for (int x = range.minX; x <= range.maxX; ++x) {
        for (int z = range.minZ; z <= range.maxZ; ++z) {
            _visitCell(x, z, stamp, visit);
        }
    }
}

bool Broadphase::_clipToOccupied(const Ray& ray, float& start, float& end) const {
    const float low[2] = {_occupied.minX * kCellSize, _occupied.minZ * kCellSize};
    const float high[2] = {(_occupied.maxX + 1) * kCellSize, (_occupied.maxZ + 1) * kCellSize};
    const float origin[2] = {ray.origin.x, ray.origin.z};
    const float direction[2] = {ray.direction.x, ray.direction.z};
    for (int axis = 0; axis < 2; ++axis) {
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
        walk.cell[axis] = std::clamp(CellOf(origin[axis] + direction[axis] * start), first[axis], last[axis]);
        if (direction[axis] == 0) {
            walk.step[axis] = 0;
            walk.nextBoundary[axis] = walk.boundaryEvery[axis] = std::numeric_limits<float>::infinity();
            continue;
        }
        walk.step[axis] = direction[axis] > 0 ? 1 : -1;
        const float boundary = (walk.cell[axis] + (walk.step[axis] > 0 ? 1 : 0)) * kCellSize;
        walk.nextBoundary[axis] = (boundary - origin[axis]) / direction[axis];
        walk.boundaryEvery[axis] = kCellSize / std::abs(direction[axis]);
    }
    return walk;
}

void Broadphase::Raycast(const Ray& ray, const std::function<float(ColliderBody&)>& visit) {
    float reach = ray.maxDistance;
    for (size_t i = 0; i < _large.size(); ++i) {
        reach = visit(*_large[i]);
    }
    float start = 0;
    float end = reach;
    if (_occupied.Count() <= 0 || !_clipToOccupied(ray, start, end)) {
        return;
    }
    CellWalk walk = _startWalk(ray, start);
    const uint32_t stamp = ++_stamp;
    const auto visitAndShorten = [&](ColliderBody& body) { reach = std::min(reach, visit(body)); };
    while (true) {
        _visitCell(walk.cell[0], walk.cell[1], stamp, visitAndShorten);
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
