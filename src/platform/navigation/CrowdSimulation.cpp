#include "platform/navigation/CrowdSimulation.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kGridCellSize = 4;   // [world units] about a neighbour range of a 0.5 unit
constexpr int kMaxCandidates = AgentGrid::kMaxLookedAt;  // grid hits looked at per agent
constexpr int kContactIterations = 4;
constexpr float kContactResolveFactor = 0.7f;  // as dtCrowd: a little under-relaxed, no jitter
constexpr float kMinSpeed = 1e-4f;
constexpr float kAvoidanceHorizon = 2.5f;  // [s] how far ahead agents look for collisions

// Velocity sampling of the obstacle-avoidance query by quality 1..3 (DetourCrowd's own presets
// "low", "medium" and "good").
dtObstacleAvoidanceParams AvoidanceParams(int quality) {
    dtObstacleAvoidanceParams params{};
    params.velBias = 0.5f;
    params.weightDesVel = 2.0f;
    params.weightCurVel = 0.75f;
    params.weightSide = 0.75f;
    params.weightToi = 2.5f;
    params.horizTime = kAvoidanceHorizon;
    params.gridSize = 33;
    params.adaptiveDivs = quality >= 3 ? 7 : 5;
    params.adaptiveRings = 2;
    params.adaptiveDepth = static_cast<unsigned char>(std::clamp(quality, 1, 3));
    return params;
}

Vector3 Flat(const Vector3& v) { return {v.x, 0, v.z}; }

/// The agents lie all over memory: a pass over them asks for the next ones early, to have them
/// in the cache when it gets there.
void PrefetchAhead(const std::vector<FollowerAgent*>& agents, size_t index) {
    constexpr size_t kAhead = 4;
    if (index + kAhead < agents.size()) {
        agents[index + kAhead]->Prefetch();
    }
}

float NeighbourRange(const FollowerAgent& agent) {
    return agent.avoidance.radius * CrowdSimulation::kNeighbourRangeInRadii;
}

bool InGrid(const FollowerAgent& agent) {
    return agent.avoids && agent.avoidance.radius > 0;
}

}  // namespace

CrowdSimulation::CrowdSimulation() : _grid(kGridCellSize) {}

void CrowdSimulation::Plan(const NavGraph& graph, const std::vector<FollowerAgent*>& agents, float deltaTime) {
    _gather(agents);
    for (size_t i = 0; i < agents.size(); ++i) {
        PrefetchAhead(agents, i);
        Body& body = _bodies[i];
        if (body.moving) {
            // The others plan from the body's velocity, which stays as gathered: the agent's own
            // may change at once.
            body.planned = _plan(graph, *agents[i], static_cast<int>(i));
            _integrate(*agents[i], body, _wallPush(*agents[i]), deltaTime);
        } else {
            agents[i]->velocity = {0, 0, 0};
            body.velocity = {0, 0, 0};
            body.plannedPosition = body.position;
        }
    }
    _resolveContacts();
}

void CrowdSimulation::Move(const NavGraph& graph, FollowerAgent& agent, size_t index) const {
    // The agent's own flag (the body's copy of it lies elsewhere in memory).
    if (agent.moving) {
        agent.MoveToward(graph, _bodies[index].plannedPosition);
    }
}

Vector3 CrowdSimulation::_plan(const NavGraph& graph, FollowerAgent& agent, int index) {
    const bool avoids = InGrid(agent);
    // Walls within the wall distance push; those within two radii are also obstacles to the
    // avoidance sampling.
    const float pushReach = agent.wallForce > 0 ? agent.wallDistance : 0;
    const float avoidReach = avoids && agent.avoidance.quality > 0 ? agent.avoidance.radius * 2 : 0;
    agent.RefreshWalls(graph, std::max(pushReach, avoidReach));
    if (!avoids) {
        return agent.desiredVelocity;
    }
    _findNeighbours(agent, index);
    const Body& body = _bodies[index];
    Vector3 planned = agent.desiredVelocity + _separation(agent, body);
    // Keeping apart may turn the agent, not speed it up.
    const float desiredSpeed = glm::length(agent.desiredVelocity);
    const float plannedSpeed = glm::length(planned);
    if (plannedSpeed > desiredSpeed) {
        planned *= desiredSpeed / plannedSpeed;
    }
    // Sampling picks from a pattern of velocities, so with no one in the way it would only round
    // the desired velocity off, at a price; walls alone are kept by the mesh and the wall push.
    if (agent.avoidance.quality > 0 && _anyOnCollisionCourse(body, planned)) {
        planned = _avoid(agent, body, planned);
    }
    return planned;
}

void CrowdSimulation::_gather(const std::vector<FollowerAgent*>& agents) {
    _grid.Clear();
    _bodies.resize(agents.size());
    for (size_t i = 0; i < agents.size(); ++i) {
        PrefetchAhead(agents, i);
        const FollowerAgent& agent = *agents[i];
        Body& body = _bodies[i];
        body.position = agent.position;
        body.velocity = agent.velocity;
        body.desiredVelocity = agent.desiredVelocity;
        body.radius = agent.avoidance.radius;
        body.moving = agent.moving;
        body.neighbourCount = 0;
        if (InGrid(agent)) {
            _grid.Add(static_cast<int>(i), agent.position, agent.avoidance.height, agent.avoidance.layer);
        }
    }
    _grid.Finish();
}

void CrowdSimulation::_findNeighbours(const FollowerAgent& agent, int index) {
    const AgentGrid::Search search{agent.position, agent.avoidance.height, agent.avoidance.collidesWith,
                                   index, NeighbourRange(agent)};
    AgentGrid::Found found;
    _grid.Near(search, kMaxCandidates, found);
    Body& body = _bodies[index];
    body.neighbourCount = found.Nearest(kMaxNeighbours, body.neighbours);
}

Vector3 CrowdSimulation::_separation(const FollowerAgent& agent, const Body& body) const {
    if (agent.avoidance.separationWeight <= 0) {
        return {0, 0, 0};
    }
    Vector3 push(0, 0, 0);
    int count = 0;
    for (int n = 0; n < body.neighbourCount; ++n) {
        const Body& neighbour = _bodies[body.neighbours[n]];
        const Vector3 away = Flat(body.position - neighbour.position);
        const float reach = (body.radius + neighbour.radius) * 2;
        const float distance = glm::length(away);
        if (distance < 1e-4f || distance > reach) {
            continue;
        }
        const float closeness = 1 - (distance / reach) * (distance / reach);
        push += away * (agent.avoidance.separationWeight * closeness / distance);
        ++count;
    }
    return count > 0 ? push / static_cast<float>(count) : push;
}

bool CrowdSimulation::_anyOnCollisionCourse(const Body& body, const Vector3& velocity) const {
    for (int n = 0; n < body.neighbourCount; ++n) {
        const Body& neighbour = _bodies[body.neighbours[n]];
        const Vector3 offset = Flat(neighbour.position - body.position);
        const Vector3 closing = Flat(velocity - neighbour.velocity);
        const float touch = body.radius + neighbour.radius;
        // Nearest approach within the avoidance horizon, both keeping their velocities.
        const float closingSquared = glm::dot(closing, closing);
        const float when = closingSquared > 1e-8f
                               ? std::clamp(glm::dot(offset, closing) / closingSquared, 0.0f, kAvoidanceHorizon)
                               : 0.0f;
        const Vector3 nearest = offset - closing * when;
        if (glm::dot(nearest, nearest) < touch * touch) {
            return true;
        }
    }
    return false;
}

Vector3 CrowdSimulation::_avoid(const FollowerAgent& agent, const Body& body, const Vector3& desired) {
    _sampler.Reset();
    for (int n = 0; n < body.neighbourCount; ++n) {
        const Body& neighbour = _bodies[body.neighbours[n]];
        _sampler.AddCircle(&neighbour.position.x, neighbour.radius, &neighbour.velocity.x,
                           &neighbour.desiredVelocity.x);
    }
    for (int s = 0; s < agent.WallCount(); ++s) {
        const float* segment = agent.Wall(s);
        // Walls seen from behind are no obstacle (as in dtCrowd).
        if (dtTriArea2D(&agent.position.x, segment, segment + 3) >= 0) {
            _sampler.AddSegment(segment, segment + 3);
        }
    }
    const dtObstacleAvoidanceParams params = AvoidanceParams(agent.avoidance.quality);
    Vector3 chosen = desired;
    _sampler.Sample(&agent.position.x, agent.avoidance.radius, agent.maxSpeed, &agent.velocity.x, &desired.x, params,
                    &chosen.x);
    return chosen;
}

Vector3 CrowdSimulation::_wallPush(const FollowerAgent& agent) {
    if (agent.wallForce <= 0 || agent.wallDistance <= 0) {
        return {0, 0, 0};
    }
    float nearest = agent.wallDistance * agent.wallDistance;
    Vector3 closest(0, 0, 0);
    bool found = false;
    for (int s = 0; s < agent.WallCount(); ++s) {
        const float* segment = agent.Wall(s);
        float along = 0;
        const float distance = dtDistancePtSegSqr2D(&agent.position.x, segment, segment + 3, along);
        if (distance < nearest) {
            nearest = distance;
            closest = {segment[0] + (segment[3] - segment[0]) * along, 0, segment[2] + (segment[5] - segment[2]) * along};
            found = true;
        }
    }
    const float distance = std::sqrt(nearest);
    if (!found || distance < 1e-4f) {
        return {0, 0, 0};
    }
    const Vector3 away = Flat(agent.position) - closest;
    return away * (agent.wallForce * (1 - distance / agent.wallDistance) / distance);
}

void CrowdSimulation::_integrate(FollowerAgent& agent, Body& body, const Vector3& wallPush, float deltaTime) {
    Vector3 change = Flat(body.planned - agent.velocity);
    const float maxChange = agent.maxAcceleration * deltaTime;
    const float changeLength = glm::length(change);
    if (agent.maxAcceleration > 0 && changeLength > maxChange) {
        change *= maxChange / changeLength;
    }
    Vector3 velocity = Flat(agent.velocity + change + wallPush * deltaTime);
    const float speed = glm::length(velocity);
    if (speed > agent.maxSpeed) {
        velocity *= agent.maxSpeed / speed;
    }
    agent.velocity = glm::length(velocity) < kMinSpeed ? Vector3(0, 0, 0) : velocity;
    body.plannedPosition = agent.position + agent.velocity * deltaTime;
}

void CrowdSimulation::_resolveContacts() {
    // Only moving agents with neighbours are pushed; the others' pushes stay zero (and are still
    // added, as adding zero may turn a -0 coordinate into +0).
    _pushed.clear();
    for (size_t i = 0; i < _bodies.size(); ++i) {
        if (_bodies[i].moving && _bodies[i].neighbourCount > 0) {
            _pushed.push_back(static_cast<int>(i));
        }
    }
    _pushes.assign(_bodies.size(), Vector3(0, 0, 0));
    for (int iteration = 0; iteration < kContactIterations; ++iteration) {
        for (const int i : _pushed) {
            const Body& body = _bodies[i];
            _pushes[i] = {0, 0, 0};
            float weight = 0;
            for (int n = 0; n < body.neighbourCount; ++n) {
                const int other = body.neighbours[n];
                const Body& neighbour = _bodies[other];
                Vector3 away = Flat(body.plannedPosition - neighbour.plannedPosition);
                const float touch = body.radius + neighbour.radius;
                const float distanceSquared = glm::dot(away, away);
                if (distanceSquared > touch * touch) {
                    continue;
                }
                const float distance = std::sqrt(distanceSquared);
                float amount;
                if (distance < 1e-4f) {
                    // On top of each other: part sideways, each to its own side.
                    const Vector3& heading = body.desiredVelocity;
                    away = i > other ? Vector3(-heading.z, 0, heading.x) : Vector3(heading.z, 0, -heading.x);
                    amount = 0.01f;
                } else {
                    // Two moving agents each take half the overlap; against a standing one the
                    // moving agent takes all of it.
                    const float share = neighbour.moving ? 0.5f : 1.0f;
                    amount = (touch - distance) / distance * share * kContactResolveFactor;
                }
                _pushes[i] += away * amount;
                weight += 1;
            }
            if (weight > 0) {
                _pushes[i] /= weight;
            }
        }
        for (size_t i = 0; i < _bodies.size(); ++i) {
            _bodies[i].plannedPosition += _pushes[i];
        }
    }
}

}  // namespace engine
