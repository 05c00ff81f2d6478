#pragma once
// The component that drives its object along a path on the navigation mesh.
//
// Each fixed step (the navigation service's, after the components' FixedUpdate) the follower
// turns its object toward the next corner of its path at `rotationSpeed`, drives toward it at
// up to `maxSpeed` (slower while it does not face it: a unit facing away turns in place
// first), accelerates and brakes at up to `maxAcceleration`, comes to rest on the end of the
// path (the last centimetres within `endReachedDistance` without turning), and keeps clear of
// walls. It moves the object's transform itself (position, and the heading about the up axis);
// its position always stays on the mesh. With a LocalAvoidance on the same object it also keeps
// apart from other units. Moving the transform from outside (placing, dragging) is noticed on
// the next step: the follower continues from there. Turning the object from outside (a tween)
// is fine too: the follower turns from whatever heading it finds.
//
// Paths come from the PathRequester on the same object: whatever it completes becomes the
// current path. With a `destination` set and `canSearch` on, the follower re-plans toward it
// by itself every `repathRate` seconds (of fixed steps), through that requester.
//
// Without a loaded graph, or while its position is nowhere near the mesh, the follower does
// not move. Units: world units, seconds, degrees.
//
// Template entry: {"type": "PathFollower", "maxSpeed": 5, "rotationSpeed": 360,
//   "maxAcceleration": 90, "radius": 0.5, "wallForce": 10, "wallDistance": 1,
//   "endReachedDistance": 0.2, "repathRate": 0.5, "canMove": true, "canSearch": true}
// (every key optional; the values shown are the defaults).

#include "engine_interfaces/Component.h"
#include "engine_interfaces/Math.h"
#include "engine_interfaces/Object.h"
#include "engine_interfaces/Path.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class FollowerAgent;
class LocalAvoidance;
class NavGraph;
class NavigationService;
class PathRequester;
class StateVisitor;

class PathFollower : public Component {
public:
    // Settings, read on every step.
    float maxSpeed = 5;            ///< [world units/s]
    float rotationSpeed = 360;     ///< [degrees/s]; 0 or less: the rotation is left alone and
                                   ///< the follower drives in any direction
    float maxAcceleration = 90;    ///< [world units/s²]; 0 or less: no limit
    float radius = 0.5f;           ///< [world units] body radius (also the avoidance radius
                                   ///< unless the LocalAvoidance sets its own)
    float wallForce = 10;          ///< [world units/s²] push away from a wall at the wall,
                                   ///< fading to 0 at `wallDistance`
    float wallDistance = 1;        ///< [world units] from the mesh edge; 0 turns the push off
    float endReachedDistance = 0.2f;  ///< [world units] how near the end counts as reached
    float repathRate = 0.5f;       ///< [s] re-planning interval toward `destination`
    bool canMove = true;           ///< off: the object stands still; the path is kept
    bool canSearch = true;         ///< off: no re-planning toward `destination`
    Vector3 destination = InfinityVector();  ///< [world] where to re-plan to; InfinityVector(): nowhere

    PathFollower();
    ~PathFollower() override;

    /// True once the object is within `endReachedDistance` of the end of its current path
    /// (seen from above). False without a path, and from a new StartPath on the requester
    /// until that path is delivered and its end reached.
    bool ReachedEndOfPath() const { return _reachedEnd; }
    /// The path being followed; null when none (also after an error path or a graph change).
    const std::shared_ptr<const Path>& CurrentPath() const { return _path; }
    /// [world units/s] velocity of the last step.
    Vector3 Velocity() const { return _velocity; }

    /// Follows `path` from now on (what happens to every path the requester completes). A path
    /// with `error` set clears the current path: the object stands.
    void SetPath(std::shared_ptr<const Path> path);
    /// Requests a path to `destination` now, through the requester on this object. False (and
    /// nothing happens) when there is no destination or no requester.
    bool SearchPath();
    /// Puts the object at `position` (moved onto the mesh on the next step), stopped. With
    /// `clearPath` the current path and a pending request are dropped too.
    void Teleport(const Vector3& position, bool clearPath = true);
    /// Walks the settings, the path's end, the re-planning clock, the velocity, the flags and
    /// the place on the mesh with its corridor's next corner (StateVisitor.h).
    void Walk(StateVisitor& state) const;

    void Load(const nlohmann::json& properties) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavigationService;
    friend class PathRequester;

    /// Steering of one step on `graph`: placement, re-planning, turning, desired velocity.
    /// False when the follower has no place on the mesh this step.
    bool _steer(const NavGraph& graph, uint32_t generation, float deltaTime);
    /// After the crowd moved the agents: transform, velocity, reached flag.
    void _apply();
    /// Which pass the followers are handled for: steering reads the avoidance and the children
    /// (turning marks their placements stale), applying the crowd's move neither.
    enum class PrefetchFor { Steering, Applying };
    /// Before `followers[current]` is handled: asks for what the pass reads of the next ones to
    /// be brought into the cache. That hangs off chains of pointers (the follower; its object,
    /// agent and avoidance; the corridor's polygons and the object's list of children; the
    /// children): called for each follower in turn, it asks for the first link of the follower
    /// four ahead, the second of the one three ahead, and so on, so that each link is read one
    /// follower's work after it was asked for.
    static void _prefetchAhead(const std::vector<PathFollower*>& followers, size_t current, PrefetchFor pass);
    /// The graph is going away: drop the path and the place on the mesh.
    void _forgetGraph();
    /// The requester on this object started a request of its own, or dropped it.
    void _onPathRequested() { _awaitingPath = true; _reachedEnd = false; }
    void _onRequestCancelled() { _awaitingPath = false; }
    void _copySettings();
    void _replan(float deltaTime);
    Vector3 _steering(const NavGraph& graph, float deltaTime);
    /// [world units/s] the most speed with which braking still stops `distance` ahead.
    float _brakingSpeed(float distance, float deltaTime) const;
    /// Turns toward `direction` (flat, unit length) by at most one step of `rotationSpeed`;
    /// returns how well the object then faces it (the cosine of the angle left).
    float _turnToward(const Vector3& direction, float deltaTime);
    void _updateReached();
    PathRequester* _requester();

    std::unique_ptr<FollowerAgent> _agent;
    std::shared_ptr<const Path> _path;
    /// The end of `_path` (which never changes), kept with it: the reached test of every step
    /// then reads no path memory. Set with `_path`, read only while there is one.
    Vector3 _pathEnd = InfinityVector();
    Handle<PathRequester> _requesterHandle;
    // Bound by the service before each step in which any follower or avoidance came or went,
    // so it is live whenever the step reads it (components unregister before they go): a
    // handle would cost a registry lookup per follower and step.
    LocalAvoidance* _avoidance = nullptr;
    Vector3 _velocity{0, 0, 0};
    float _sinceRepath;  ///< [s] of fixed steps since the last re-planning request
    bool _reachedEnd = false;
    bool _awaitingPath = false;  ///< a request made through the requester is pending
    bool _offMeshLogged = false;
    bool _registered = false;  ///< in the service's list of followers
};

}  // namespace engine
