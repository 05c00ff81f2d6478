/*
 * Drives a game object along a path over the navigation mesh. In each step _steer puts the agent
 * on the mesh if needed, copies the settings into it, asks for a new path when one is due and
 * leaves a desired velocity in the agent. Once the agent has been moved, _apply carries its
 * position and velocity back to the transform and to this component. Paths arrive separately
 * through SetPath and are kept in _path, so that one received before the agent is placed can be
 * followed later. The agent's position leads while it is placed on the current graph, and the
 * transform's position otherwise.
 */
#include "engine_interfaces/PathFollower.h"

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/LocalAvoidance.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Math.h"
#include "engine_interfaces/PathRequester.h"
#include "engine_interfaces/PortableMath.h"
#include "engine_interfaces/Prefetch.h"
#include "engine_interfaces/StateVisitor.h"
#include "platform/navigation/ComponentFields.h"
#include "platform/navigation/FollowerAgent.h"
#include "platform/navigation/NavigationService.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

constexpr float kOutsideMoveTolerance = 1e-3f;  // [world units] a transform moved farther was moved from outside
constexpr float kStandingSpeed = 1e-3f;         // [world units/s]

// Drops the height, so that distances and headings are measured as seen from above.
Vector3 Flat(const Vector3& v) { return {v.x, 0, v.z}; }

/// What marking `object`'s placement stale reads: its flags (which end its transform) and its
/// list of children.
void PrefetchStaleMarkReads(const GameObject& object) {
    __builtin_prefetch(reinterpret_cast<const char*>(&object.GetTransform()) + sizeof(Transform) - 1);
    __builtin_prefetch(&object.Children());
}

}  // namespace

// The time since the last search starts at its maximum, so the first one is due at once whatever
// repathRate says.
PathFollower::PathFollower()
    : _agent(std::make_unique<FollowerAgent>()), _sinceRepath(std::numeric_limits<float>::max()) {}

PathFollower::~PathFollower() { NavigationService::Instance().RemoveFollower(this); }

void PathFollower::Load(const nlohmann::json& properties) {
    static constexpr const char* kName = "PathFollower";
    ReadField(properties, kName, "maxSpeed", maxSpeed);
    ReadField(properties, kName, "rotationSpeed", rotationSpeed);
    ReadField(properties, kName, "maxAcceleration", maxAcceleration);
    ReadField(properties, kName, "radius", radius);
    ReadField(properties, kName, "wallForce", wallForce);
    ReadField(properties, kName, "wallDistance", wallDistance);
    ReadField(properties, kName, "endReachedDistance", endReachedDistance);
    ReadField(properties, kName, "repathRate", repathRate);
    ReadField(properties, kName, "canMove", canMove);
    ReadField(properties, kName, "canSearch", canSearch);
}

void PathFollower::OnEnable() { NavigationService::Instance().AddFollower(this); }

void PathFollower::OnDisable() {
    // _path is left alone here: _steer hands it to the agent again after the next successful
    // placement.
    NavigationService::Instance().RemoveFollower(this);
    // Wherever it is when it comes back, it starts from there.
    _agent->Unplace();
    _velocity = {0, 0, 0};
}

PathRequester* PathFollower::_requester() {
    // The lookup is repeated for as long as the handle tests false, so a requester added later is
    // still found. Callers have to cope with null.
    if (!_requesterHandle) {
        _requesterHandle = Handle<PathRequester>(Owner().GetComponent<PathRequester>());
    }
    return _requesterHandle.Get();
}

void PathFollower::SetPath(std::shared_ptr<const Path> path) {
    // A failed or cornerless path is stored as null, so elsewhere a non-null _path means one that
    // can be followed.
    _path = path && !path->error && !path->corners.empty() ? std::move(path) : nullptr;
    _pathEnd = _path ? _path->End() : InfinityVector();
    _awaitingPath = false;
    const NavigationService& service = NavigationService::Instance();
    // An agent not placed on the current graph cannot take the path yet; _steer passes it on after
    // placing the agent.
    if (service.Graph() && _agent->IsPlacedOn(service.Generation())) {
        if (_path) {
            _agent->FollowPath(*service.Graph(), *_path);
        } else {
            _agent->StopFollowing();
        }
    }
    // Comes last because it reads _path, _pathEnd and _awaitingPath, which are all set above.
    _updateReached();
}

// Searches at once, without looking at canSearch, repathRate or whether the requester is still
// busy. Returns false without a destination or a requester. Resetting the timer makes the next
// automatic search wait a full repathRate.
bool PathFollower::SearchPath() {
    PathRequester* requester = _requester();
    if (IsInfinity(destination) || !requester) {
        return false;
    }
    requester->_startPath(GetTransform().Position(), destination, {});
    _sinceRepath = 0;
    return true;
}

// The position is taken as given and not snapped to the mesh here; the next _steer does the
// placing. With clearPath false the old path is kept and followed from the new place.
void PathFollower::Teleport(const Vector3& position, bool clearPath) {
    GetTransform().SetPosition(position);
    _agent->Unplace();
    _velocity = {0, 0, 0};
    if (clearPath) {
        _path.reset();
        if (PathRequester* requester = _requester()) {
            requester->CancelCurrentPath();
        }
        _awaitingPath = false;
    }
    _updateReached();
}

void PathFollower::Walk(StateVisitor& state) const {
    state.Field(maxSpeed);
    state.Field(rotationSpeed);
    state.Field(maxAcceleration);
    state.Field(radius);
    state.Field(wallForce);
    state.Field(wallDistance);
    state.Field(endReachedDistance);
    state.Field(repathRate);
    state.Field(canMove);
    state.Field(canSearch);
    state.Field(destination);
    state.Field(_path != nullptr);
    // Teleport and _forgetGraph drop _path without resetting _pathEnd, so a leftover end is
    // replaced by infinity here and cannot make two equal states look different.
    state.Field(_path != nullptr ? _pathEnd : InfinityVector());
    state.Field(_velocity);
    state.Field(_sinceRepath);
    state.Field(_reachedEnd);
    state.Field(_awaitingPath);
    _agent->Walk(state);
}

// The destination and the repath timer survive, so _replan can ask for a path again on the next
// graph.
void PathFollower::_forgetGraph() {
    _agent->Unplace();
    _path.reset();
    _velocity = {0, 0, 0};
    _reachedEnd = false;
}

// Runs in every step in which the agent is placed, so changed settings take effect without a
// notification. A negative maxSpeed counts as 0.
void PathFollower::_copySettings() {
    FollowerAgent& agent = *_agent;
    agent.maxSpeed = std::max(0.0f, maxSpeed);
    agent.maxAcceleration = maxAcceleration;
    agent.wallForce = wallForce;
    agent.wallDistance = wallDistance;
    const LocalAvoidance* avoidance = _avoidance;
    agent.avoids = avoidance && avoidance->IsActiveAndEnabled();
    if (agent.avoids) {
        // An avoidance radius of 0 or less falls back to the follower's own: 0 with a follower
        // radius of 0.5 gives 0.5. A quality of 7 becomes 3.
        agent.avoidance = {avoidance->radius > 0 ? avoidance->radius : radius,
                           avoidance->height,
                           std::clamp(avoidance->quality, 0, 3),
                           avoidance->separationWeight,
                           avoidance->layer,
                           avoidance->collidesWith};
    }
}

// Works as a pipeline over the list. Follower 10, for example, is asked for while 6 is handled,
// its owner, agent and avoidance at 7, its corridor and list of children at 8, and its children at
// 9. The first followers of the list miss the earlier stages, which costs time but changes no
// result.
void PathFollower::_prefetchAhead(const std::vector<PathFollower*>& followers, size_t current,
                                  PrefetchFor pass) {
    const bool steering = pass == PrefetchFor::Steering;
    const size_t count = followers.size();
    // Each link of a follower is read from the one asked for at the follower before.
    if (current + 4 < count) {
        PrefetchSpan(followers[current + 4], sizeof(PathFollower));
    }
    if (current + 3 < count) {
        const PathFollower& follower = *followers[current + 3];
        PrefetchSpan(&follower.Owner(), sizeof(GameObject));
        follower._agent->Prefetch();
        if (steering && follower._avoidance) {
            PrefetchSpan(follower._avoidance, sizeof(LocalAvoidance));
        }
    }
    if (current + 2 < count) {
        const PathFollower& follower = *followers[current + 2];
        follower._agent->PrefetchCorridor();
        if (steering) {
            __builtin_prefetch(follower.Owner().Children().begin());
        }
    }
    if (steering && current + 1 < count) {
        followers[current + 1]->GetTransform().ForEachChildToMark(PrefetchStaleMarkReads);
    }
}

// Returns false when the follower is not near the mesh and so takes no part in this step, true
// when its agent is ready, even if standing.
bool PathFollower::_steer(const NavGraph& graph, uint32_t generation, float deltaTime) {
    FollowerAgent& agent = *_agent;
    const Vector3 here = GetTransform().Position();
    const bool movedFromOutside = glm::distance(here, agent.lastWritten) > kOutsideMoveTolerance;
    if (!agent.IsPlacedOn(generation) || movedFromOutside) {
        if (!agent.Place(graph, generation, here)) {
            agent.Unplace();
            _velocity = {0, 0, 0};
            // Logged once per stay off the mesh, not in each step; a successful placement arms it
            // again.
            if (!_offMeshLogged) {
                Log::Debug("PathFollower on \"" + Owner().Name() + "\": " + DescribePoint(here) +
                           " is not near the navigation mesh; it stands until it is moved onto it");
                _offMeshLogged = true;
            }
            return false;
        }
        _offMeshLogged = false;
        if (_path) {
            agent.FollowPath(graph, *_path);
        }
    }
    _copySettings();
    // Needs the agent placed, since the search starts at its position. It runs before the canMove
    // test, so a follower held still goes on refreshing its path.
    _replan(deltaTime);
    if (!canMove) {
        // Off means standing still at once, not braking.
        agent.velocity = {0, 0, 0};
        agent.desiredVelocity = {0, 0, 0};
        agent.moving = false;
        return true;
    }
    agent.desiredVelocity = _steering(graph, deltaTime);
    // An agent that wants to stop still counts as moving until its speed has fallen to
    // kStandingSpeed, so it can brake instead of freezing.
    agent.moving = glm::length(agent.desiredVelocity) > 0 || glm::length(agent.velocity) > kStandingSpeed;
    return true;
}

void PathFollower::_replan(float deltaTime) {
    _sinceRepath = std::min(_sinceRepath + deltaTime, std::numeric_limits<float>::max());
    if (!canSearch || IsInfinity(destination) || _sinceRepath < repathRate) {
        return;
    }
    PathRequester* requester = _requester();
    // While the requester is busy the timer is not reset, so the search starts in the first step
    // that finds it done. With a repathRate of 0.5 and steps of 0.125, an idle requester is asked
    // in every fourth step.
    if (requester && requester->IsDone()) {
        requester->_startPath(_agent->position, destination, {});
        _sinceRepath = 0;
    }
}

Vector3 PathFollower::_steering(const NavGraph& graph, float deltaTime) {
    Vector3 corner;
    bool isEnd = false;
    // Within reach of the end it still drives on to the end itself, so that it comes to rest
    // where it was sent.
    if (!_path || !_agent->NextCorner(graph, corner, isEnd)) {
        return {0, 0, 0};
    }
    const Vector3 toCorner = Flat(corner - _agent->position);
    const float distance = glm::length(toCorner);
    // Too close for a reliable direction, and dividing by the distance could blow up.
    if (distance < 1e-4f) {
        return {0, 0, 0};
    }
    const Vector3 direction = toCorner / distance;
    float speed = std::max(0.0f, maxSpeed);
    // Only the path's end is braked for; corners on the way are approached at full speed.
    if (isEnd) {
        speed = std::min(speed, _brakingSpeed(distance, deltaTime));
    }
    // The last few centimetres to the end are crept without turning: no pirouette for them.
    const bool creeping = isEnd && distance <= endReachedDistance;
    if (rotationSpeed > 0 && !creeping) {
        // A follower facing more than 90 degrees away after this step's turn gets speed 0 and
        // turns on the spot.
        speed *= std::max(0.0f, _turnToward(direction, deltaTime));
    }
    return direction * speed;
}

float PathFollower::_brakingSpeed(float distance, float deltaTime) const {
    // The fastest speed v from which braking at maxAcceleration a, one step of dt at a time,
    // still stops within `distance` d after this step's move: v·dt + v²/2a + v·dt/2 <= d.
    if (maxAcceleration <= 0) {
        return distance / deltaTime;
    }
    // Solved for v, with lag = 1.5 dt. For a = 10, dt = 0.02 and d = 1 the lag is 0.03 and v = 10
    // * (sqrt(0.0009 + 0.2) - 0.03), about 4.18.
    const float a = maxAcceleration;
    const float lag = 1.5f * deltaTime;
    const float speed = a * (std::sqrt(lag * lag + 2 * distance / a) - lag);
    return std::min(speed, distance / deltaTime);
}

// Turns the heading by at most one step's worth and returns the cosine of the angle left, which
// scales the speed. At 360 degrees per second and dt = 0.02 a step turns 7.2 degrees; a direction
// 90 degrees off leaves 82.8, and the result is about 0.125.
float PathFollower::_turnToward(const Vector3& direction, float deltaTime) {
    Transform& transform = GetTransform();
    Vector3 forward = Flat(transform.Forward());
    if (glm::dot(forward, forward) < 1e-12f) {
        return 1;  // looking straight up or down: no heading to turn
    }
    forward = glm::normalize(forward);
    // Signed angle about the up axis from the heading to the direction; +yaw turns z toward +x.
    const float left =
        portable::Atan2(forward.z * direction.x - forward.x * direction.z, glm::dot(forward, direction));
    const float maxTurn = glm::radians(rotationSpeed) * deltaTime;
    const float turn = std::clamp(left, -maxTurn, maxTurn);
    if (turn != 0) {
        // Multiplied from the left, the turn is about the world's up axis, so any tilt of the
        // object is kept.
        transform.SetRotation(AngleAxis(turn, Vector3(0, 1, 0)) * transform.Rotation());
    }
    // Turned all the way: the angle left is exactly 0, whose cosine is 1.
    return turn == left ? 1.0f : portable::Cos(left - turn);
}

void PathFollower::_apply() {
    FollowerAgent& agent = *_agent;
    if (agent.moved) {
        Transform& transform = GetTransform();
        transform.SetPosition(agent.position);
        // Read back rather than copied from the agent, so that rounding in the transform is not
        // taken by _steer for a move from outside.
        agent.lastWritten = transform.Position();
        agent.moved = false;
    }
    _velocity = agent.velocity;
    _updateReached();
}

void PathFollower::_updateReached() {
    // While a new path is awaited, the end of the old one does not count as reached.
    if (!_path || _awaitingPath) {
        _reachedEnd = false;
        return;
    }
    const NavigationService& service = NavigationService::Instance();
    const Vector3 position = _agent->IsPlacedOn(service.Generation()) ? _agent->position : GetTransform().Position();
    // Measured to the end of the path, which for a partial path is not the destination, and
    // without height: with endReachedDistance 0.2, an offset of (0.1, 3, 0.1) gives 0.02 <= 0.04
    // and counts as reached.
    const Vector3 left = Flat(_pathEnd - position);
    _reachedEnd = glm::dot(left, left) <= endReachedDistance * endReachedDistance;
}

}  // namespace engine
