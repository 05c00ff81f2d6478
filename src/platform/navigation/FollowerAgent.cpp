#include "platform/navigation/FollowerAgent.h"

#include "engine_interfaces/Navigation.h"
#include "engine_interfaces/Path.h"
#include "engine_interfaces/StateVisitor.h"

#include <DetourCommon.h>

#include <algorithm>

namespace engine {
namespace {

// Moving along the corridor adds the polygons crossed at its front (at most 16 per move);
// this much room keeps the end of a long path from being cut off by that.
constexpr int kCorridorMargin = 32;
// Room for the common path (up to 32 polygons) with its margin, so that the corridor's buffer
// is not replaced by the first path: made with the agent, it lies next to it in memory.
constexpr int kInitialCorridor = 2 * kCorridorMargin;
// A path delivered a step after it was asked for starts a little behind or beside the agent.
constexpr int kMaxBridge = 16;
// [world units] the next corner is looked up again after this much travel, or this near it.
constexpr float kCornerRefreshTravel = 0.5f;
constexpr float kCornerRefreshNear = 1.0f;
// [world units] how much farther out than needed walls are gathered, and so how far the agent
// goes before they are gathered again.
constexpr float kWallLookahead = 1.0f;
// Corners asked of the corridor to find the next one to drive to. The straight path it is
// cut from begins with the agent's own position, and the corridor drops the leading corners
// within a centimetre of the agent: that start, and a corner the agent has come to rest on.
// Asked for fewer, an agent standing on a corner would find none left and stand for good.
constexpr int kCornersAsked = 3;

// Where a new path is put together before the corridor copies it: one buffer for all agents
// (navigation runs on the main thread), so taking a path allocates nothing once it has grown.
std::vector<dtPolyRef>& RouteBuffer() {
    static std::vector<dtPolyRef> route;
    return route;
}

}  // namespace

FollowerAgent::FollowerAgent() {
    _corridor.emplace();
    _corridor->init(kInitialCorridor);
    _corridorCapacity = kInitialCorridor;
}

void FollowerAgent::Walk(StateVisitor& state) const {
    state.Field(_generation != 0);
    state.Field(position);
    state.Field(velocity);
    state.Field(desiredVelocity);
    state.Field(moving);
    state.Field(_corridor->getPathCount());
    state.Field(_corner.valid);
    state.Field(_corner.exists);
    state.Field(_corner.isEnd);
    state.Field(_corner.corner);
    state.Field(_corner.from);
}

bool FollowerAgent::Place(const NavGraph& graph, uint32_t generation, const Vector3& where) {
    Vector3 nearest;
    const dtPolyRef ref = graph.NearestPolygon(where, Navigation::DefaultSearchExtents(), nearest);
    if (!ref) {
        return false;
    }
    _corridor->reset(ref, &nearest.x);
    _corner.valid = false;
    _walls.reset();
    _wallCount = 0;
    _generation = generation;
    position = nearest;
    velocity = {0, 0, 0};
    moved = true;
    return true;
}

void FollowerAgent::FollowPath(const NavGraph& graph, const Path& path) {
    const dtPolyRef current = _corridor->getFirstPoly();
    std::vector<dtPolyRef>& polygons = RouteBuffer();
    polygons.assign(path.nodes.begin(), path.nodes.end());
    auto standing = std::find(polygons.begin(), polygons.end(), current);
    if (standing != polygons.end()) {
        polygons.erase(polygons.begin(), standing);
    } else if (!polygons.empty()) {
        dtPolyRef bridge[kMaxBridge];
        int count = 0;
        const Vector3 start = path.corners.front();
        const bool bridged =
            dtStatusSucceed(graph.Query().findPath(current, polygons.front(), &position.x, &start.x, &graph.Filter(),
                                                   bridge, &count, kMaxBridge)) &&
            count > 0 && bridge[count - 1] == polygons.front();
        // Without a bridge the corridor still starts where the agent stands; moving along it
        // then finds the way from polygon to polygon.
        polygons.insert(polygons.begin(), bridge, bridge + (bridged ? count - 1 : 0));
        if (!bridged) {
            polygons.insert(polygons.begin(), current);
        }
    }
    if (polygons.empty()) {
        StopFollowing();
        return;
    }
    _setCorridor(path.End(), polygons);
}

void FollowerAgent::_setCorridor(const Vector3& target, const std::vector<dtPolyRef>& polygons) {
    const int count = static_cast<int>(polygons.size());
    if (count + kCorridorMargin > _corridorCapacity) {
        while (_corridorCapacity < count + kCorridorMargin) {
            _corridorCapacity *= 2;
        }
        // A corridor is sized once: a longer path needs a new one.
        _corridor.emplace();
        _corridor->init(_corridorCapacity);
        _corridor->reset(polygons.front(), &position.x);
    }
    _corridor->setCorridor(&target.x, polygons.data(), count);
    _corner.valid = false;
}

void FollowerAgent::StopFollowing() {
    _corridor->reset(_corridor->getFirstPoly(), &position.x);
    _corner.valid = false;
}

bool FollowerAgent::NextCorner(const NavGraph& graph, Vector3& corner, bool& isEnd) {
    const bool fresh = _corner.valid && _corner.polygon == _corridor->getFirstPoly() &&
                       dtVdist2DSqr(&position.x, &_corner.from.x) < kCornerRefreshTravel * kCornerRefreshTravel &&
                       (!_corner.exists ||
                        dtVdist2DSqr(&position.x, &_corner.corner.x) > kCornerRefreshNear * kCornerRefreshNear);
    if (!fresh) {
        float corners[3 * kCornersAsked];
        unsigned char flags[kCornersAsked];
        dtPolyRef polygons[kCornersAsked];
        const int count =
            _corridor->findCorners(corners, flags, polygons, kCornersAsked, &graph.Query(), &graph.Filter());
        _corner.valid = true;
        _corner.exists = count > 0;
        _corner.isEnd = count > 0 && (flags[0] & DT_STRAIGHTPATH_END) != 0;
        _corner.corner = count > 0 ? Vector3(corners[0], corners[1], corners[2]) : position;
        _corner.from = position;
        _corner.polygon = _corridor->getFirstPoly();
    }
    corner = _corner.corner;
    isEnd = _corner.isEnd;
    return _corner.exists;
}

void FollowerAgent::MoveToward(const NavGraph& graph, const Vector3& target) {
    if (!_corridor->movePosition(&target.x, &graph.Query(), &graph.Filter())) {
        return;
    }
    const float* reached = _corridor->getPos();
    const Vector3 next(reached[0], reached[1], reached[2]);
    moved = moved || next != position;
    position = next;
}

void FollowerAgent::RefreshWalls(const NavGraph& graph, float reach) {
    if (reach <= 0) {
        return;
    }
    const float* center = _walls.getCenter();
    const float dx = position.x - center[0];
    const float dz = position.z - center[2];
    if (reach != _wallsReach || dx * dx + dz * dz > kWallLookahead * kWallLookahead) {
        _walls.update(_corridor->getFirstPoly(), &position.x, reach + kWallLookahead, &graph.Query(), &graph.Filter());
        _wallCount = _walls.getSegmentCount();
        _wallsReach = reach;
    }
}

}  // namespace engine
