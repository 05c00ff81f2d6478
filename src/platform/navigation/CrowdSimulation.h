#pragma once
// One step of movement for every follower agent: local avoidance between the agents that
// have it, the push away from walls, acceleration limits, contact resolution, and the move
// along the mesh.
//
// Built from DetourCrowd's parts (local boundary, obstacle-avoidance sampling in the form of
// VelocitySampler, path corridor) and a neighbour grid of its own (AgentGrid) rather than
// dtCrowd itself, for two reasons.
// Cost: a standing agent costs next to nothing here (it is only put in the grid), where dtCrowd
// does its full update for every agent; in a battle most units stand and fire. Behaviour: a
// standing unit holds its place, where dtCrowd shoves every agent it resolves contacts for (a
// placed building must not be pushed by tanks driving by). The number of agents is not fixed in
// advance.
//
// The unit's movement settings map onto the crowd as follows:
//   maxAcceleration (90)  the most the velocity changes per second, as dtCrowd's
//                         maxAcceleration: world units/s².
//   wallForce (10),       an acceleration away from the nearest wall segment of the agent's
//   wallDistance (1)      local boundary (dtLocalBoundary, the walls DetourCrowd gathers around
//                         an agent): wallForce at the mesh edge, falling linearly to 0 at
//                         wallDistance from it. The boundary always holds the walls within
//                         wallDistance (and within two radii, for the avoidance sampling).
//   radius                the contact radius, unless the LocalAvoidance gives its own.
// Neighbours are searched within 6 radii (DetourCrowd's collisionQueryRange), the 6 nearest
// are kept (DT_CROWDAGENT_MAX_NEIGHBOURS).
//
// Agents are handled in the order given, with fixed-step arithmetic only, so the same inputs
// give the same positions.

#include "platform/navigation/AgentGrid.h"
#include "platform/navigation/FollowerAgent.h"
#include "platform/navigation/NavGraph.h"
#include "platform/navigation/VelocitySampler.h"

#include <vector>

namespace engine {

class CrowdSimulation {
public:
    static constexpr float kNeighbourRangeInRadii = 6;
    static constexpr int kMaxNeighbours = VelocitySampler::kMaxCircles;

    CrowdSimulation();

    /// Works out one step for `agents`: their velocities and where they go. Before it, steering
    /// has set each agent's settings, desired velocity and `moving`; standing agents (`moving`
    /// false) keep their position and get a zero velocity.
    void Plan(const NavGraph& graph, const std::vector<FollowerAgent*>& agents, float deltaTime);
    /// Then moves `agent`, number `index` of those planned for, along the mesh to its place
    /// (each agent once; they do not depend on each other, so whatever comes with each move can
    /// be done alongside).
    void Move(const NavGraph& graph, FollowerAgent& agent, size_t index) const;

private:
    /// What the step reads of an agent as a neighbour and what it works out for it, packed in
    /// the agents' order: the passes over all agents and their neighbours read this array
    /// rather than the agents scattered in memory.
    struct Body {
        Vector3 position{0, 0, 0};
        /// As the others see it while planning: a standing agent's is zeroed when the planning
        /// pass reaches it, a moving agent's stays as gathered.
        Vector3 velocity{0, 0, 0};
        Vector3 desiredVelocity{0, 0, 0};
        Vector3 planned{0, 0, 0};          ///< velocity chosen this step, before acceleration limits
        Vector3 plannedPosition{0, 0, 0};  ///< this step's target before the mesh clamps it
        float radius = 0;                  ///< the avoidance radius
        bool moving = false;
        int neighbourCount = 0;
        int neighbours[kMaxNeighbours];  ///< indices, nearest first
    };

    /// Copies the agents into the bodies and files those that avoid into the grid.
    void _gather(const std::vector<FollowerAgent*>& agents);
    /// The velocity a moving agent aims at this step: desired, kept apart, around the others.
    Vector3 _plan(const NavGraph& graph, FollowerAgent& agent, int index);
    void _findNeighbours(const FollowerAgent& agent, int index);
    Vector3 _separation(const FollowerAgent& agent, const Body& body) const;
    /// True when a neighbour comes within touching distance inside the avoidance horizon,
    /// the agent at `velocity` and the neighbour at its own.
    bool _anyOnCollisionCourse(const Body& body, const Vector3& velocity) const;
    Vector3 _avoid(const FollowerAgent& agent, const Body& body, const Vector3& desired);
    static Vector3 _wallPush(const FollowerAgent& agent);
    /// Sets the agent's velocity and the body's planned position.
    static void _integrate(FollowerAgent& agent, Body& body, const Vector3& wallPush, float deltaTime);
    void _resolveContacts();

    AgentGrid _grid;
    VelocitySampler _sampler;
    std::vector<Body> _bodies;     ///< per agent of the step
    std::vector<Vector3> _pushes;  ///< per agent: contact push of one iteration
    std::vector<int> _pushed;      ///< the agents that contacts may push
};

}  // namespace engine
