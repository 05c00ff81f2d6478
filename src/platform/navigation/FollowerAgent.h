#pragma once
// The movement state of one PathFollower on the loaded graph: where it stands on the mesh,
// the corridor of polygons it follows, the walls around it, and what the crowd needs of it
// for one step. Owned by its PathFollower; only the navigation service and the crowd touch it.

#include "engine_interfaces/Math.h"
#include "engine_interfaces/Prefetch.h"
#include "platform/navigation/NavGraph.h"

#include <DetourLocalBoundary.h>
#include <DetourPathCorridor.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

struct Path;
class StateVisitor;

/// Avoidance settings of an agent for one step, from its LocalAvoidance.
struct AvoidanceSettings {
    float radius = 0;
    float height = 2;
    int quality = 1;
    float separationWeight = 1;
    uint32_t layer = 1;
    uint32_t collidesWith = 0xffffffffu;
};

// Aligned to cache lines, so that what a step reads of an agent itself (the step data, the
// corridor, the corner, where the walls were gathered and how many) is its first four lines.
class alignas(64) FollowerAgent {
public:
    FollowerAgent();
    // The corridor owns its polygon buffer: a copy would free it twice.
    FollowerAgent(const FollowerAgent&) = delete;
    FollowerAgent& operator=(const FollowerAgent&) = delete;

    /// Puts the agent on the polygon nearest to `position` of `graph`; false when none is
    /// near. The corridor then holds that polygon only.
    bool Place(const NavGraph& graph, uint32_t generation, const Vector3& position);
    /// True when placed on the graph of `generation`.
    bool IsPlacedOn(uint32_t generation) const { return _generation == generation && _generation != 0; }
    void Unplace() { _generation = 0; }
    /// Makes the corridor follow `path` from the polygon the agent stands on: the part of the
    /// path behind the agent is skipped; when the agent stands off the path, a short bridge to
    /// its first node is searched.
    void FollowPath(const NavGraph& graph, const Path& path);
    /// Drops the corridor back to the polygon the agent stands on.
    void StopFollowing();
    /// The next corner to steer to; false when there is none. `isEnd`: it is the path's end.
    /// The corner is looked up again only once the agent has gone some way, changed polygon or
    /// come near the corner: string pulling every step would be the costliest part of a step.
    bool NextCorner(const NavGraph& graph, Vector3& corner, bool& isEnd);
    /// Moves along the mesh toward `target` (blocked by the mesh edge); updates the position.
    void MoveToward(const NavGraph& graph, const Vector3& target);
    /// Keeps the walls within `reach` of the agent known: they are gathered a little farther
    /// out, and again once the agent has moved that little.
    void RefreshWalls(const NavGraph& graph, float reach);
    /// The wall segments gathered last (DetourCrowd's dtLocalBoundary): how many, and the ends
    /// (6 floats) of segment `s`.
    int WallCount() const { return _wallCount; }
    const float* Wall(int s) const { return _walls.getSegment(s); }
    /// Walks where the agent stands and goes, whether it is placed, and the corner it steers to.
    void Walk(StateVisitor& state) const;
    /// Asks for what a step reads of the agent itself to be brought into the cache.
    void Prefetch() const { PrefetchSpan(this, kHotLines * 64); }

    /// The same for the corridor's polygons (its own buffer): the first, which the step reads,
    /// and the last, where moving looks for the farthest polygon crossed.
    void PrefetchCorridor() const {
        const dtPolyRef* path = _corridor->getPath();
        __builtin_prefetch(path);
        __builtin_prefetch(path + std::max(_corridor->getPathCount() - 1, 0));
    }

    // Step data, written by the follower (settings, desired velocity) and the crowd.
    Vector3 position{0, 0, 0};         ///< [world] on the mesh
    Vector3 velocity{0, 0, 0};         ///< [world units/s]
    Vector3 desiredVelocity{0, 0, 0};  ///< [world units/s] where steering wants to go
    Vector3 lastWritten{0, 0, 0};      ///< [world] the transform position written last
    float maxSpeed = 5;
    float maxAcceleration = 90;
    float wallForce = 10;
    float wallDistance = 1;
    bool moving = false;  ///< takes part in this step's movement; standing agents hold their place
    bool moved = false;   ///< the position changed this step
    bool avoids = false;  ///< has avoidance settings this step
    AvoidanceSettings avoidance;

private:
    static constexpr int kHotLines = 4;

    void _setCorridor(const Vector3& target, const std::vector<dtPolyRef>& polygons);

    struct CachedCorner {
        bool valid = false;
        bool exists = false;
        bool isEnd = false;
        Vector3 corner{0, 0, 0};
        Vector3 from{0, 0, 0};  ///< where the agent stood when it was looked up
        dtPolyRef polygon = 0;  ///< the polygon the agent stood on then
    };

    uint32_t _generation = 0;
    int _wallCount = 0;  ///< `_walls`' segment count, set whenever the walls change
    int _corridorCapacity = 0;
    float _wallsReach = 0;
    /// Always there; a longer path needs a larger one (a corridor is sized once), made in its place.
    std::optional<dtPathCorridor> _corridor;
    CachedCorner _corner;
    dtLocalBoundary _walls;  ///< its centre comes first, its segments only matter when there are some
};

}  // namespace engine
