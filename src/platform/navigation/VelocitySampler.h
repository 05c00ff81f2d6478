#pragma once
// The crowd's obstacle-avoidance sampling: DetourCrowd's adaptive velocity sampling
// (dtObstacleAvoidanceQuery::sampleVelocityAdaptive), giving its answers bit for bit, since the
// crowd's movement, and so the game, depends on every bit of them.
//
// Detour works out every sample from scratch: the parts of the collision tests that only
// depend on the agent and the obstacles (offsets, the summed radii, a wall's direction), and
// the turn of the pattern, which only depends on its number of divisions. Here those are
// worked out once per call (the turn once per number of divisions), and each sample does only
// what depends on it, with the same float operations in the same order as Detour's. What does
// not depend on the best sample so far is worked out for four samples at once (four-lane vector
// instructions); only Detour's early outs, which do, are then taken sample after sample. (With an even number
// of pattern divisions Detour samples a velocity it never wrote; the crowd uses odd ones only, and here that
// sample is the one it meant.) The turn of the pattern comes from PortableMath, not from the C library's
// sincosf as in Detour's build, so that every build samples alike; both round these angles the same.

#include <DetourObstacleAvoidance.h>

// SIMDe maps these to the processor's own instructions: SSE on x86, NEON on ARM (a phone).
#include <simde/x86/sse2.h>

namespace engine {

class VelocitySampler {
public:
    static constexpr int kMaxCircles = 6;
    static constexpr int kMaxSegments = 8;

    /// Drops the obstacles of the previous call.
    void Reset();
    /// An agent to keep clear of (beyond kMaxCircles: ignored, as by Detour): its position,
    /// radius, velocity and desired velocity.
    void AddCircle(const float* position, float radius, const float* velocity, const float* desired);
    /// A wall segment from `p` to `q` (beyond kMaxSegments: ignored).
    void AddSegment(const float* p, const float* q);
    /// Writes to `chosen` the velocity Detour's adaptive sampling picks for an agent at
    /// `position` of `radius` and top speed `maxSpeed`, moving at `velocity`, wanting `desired`.
    void Sample(const float* position, float radius, float maxSpeed, const float* velocity,
                const float* desired, const dtObstacleAvoidanceParams& params, float* chosen);

private:
    struct Circle {
        float position[3];
        float velocity[3];
        float desired[3];
        float radius;
        // Of one call, in all four lanes: set out once for all the candidates.
        simde__m128 velocityX, velocityZ;
        simde__m128 towardX, towardZ;  ///< unit direction from the agent
        simde__m128 sideX, sideZ;      ///< the side to pass it on
        simde__m128 offsetX, offsetZ;  ///< from the agent
        simde__m128 clearance;         ///< squared offset less the squared summed radii
    };
    struct Segment {
        float p[3];
        float q[3];
        // Of one call:
        bool touch;            ///< the agent all but touches it
        float normal[3];       ///< its side normal, for a touching agent
        float along[3];        ///< q - p
        float fromStart[3];    ///< agent - p
        float alongCrossFrom;  ///< perp(along, fromStart)
    };
    /// The Detour pattern's turn for `divisions`: one division, and half a one.
    struct Turn {
        int divisions = 0;
        float cosine = 0;
        float sine = 0;
        float halfCosine = 0;
        float halfSine = 0;
    };

    /// Room for Detour's largest pattern, in whole groups of four.
    static constexpr int kMaxSamples = (DT_MAX_PATTERN_DIVS * DT_MAX_PATTERN_RINGS + 1 + 3) / 4 * 4;
    /// The candidate velocities of one round, and what decides between them.
    struct Scores {
        float x[kMaxSamples];
        float z[kMaxSamples];
        float desiredPenalty[kMaxSamples];
        float currentPenalty[kMaxSamples];
        float earliest[kMaxSamples];  ///< [s] the earliest impact within the horizon
        float penalty[kMaxSamples];
    };

    void _prepare(const float* position, float radius, const float* desired);
    /// The pattern of sample directions around `desired`; returns their number.
    int _pattern(const float* desired, int divisions, int rings, float* pattern);
    /// Scores the candidates of `groups` groups of four, four at a time: none of it depends on
    /// the other candidates, so each lane does just what Detour does for one candidate.
    void _score(Scores& scores, int groups, const float* velocity, const float* desired) const;
    /// The earliest impact of four candidates, given that without the circle, and their side
    /// penalty summed with the circle's; `doubled`: 2 * candidate - the agent's velocity.
    static simde__m128 _circleImpact(const Circle& circle, simde__m128 doubledX, simde__m128 doubledZ,
                                     simde__m128& side, simde__m128 earliest);
    /// The earliest impact of four candidates (x, z), given that without the segment.
    static simde__m128 _segmentImpact(const Segment& segment, simde__m128 x, simde__m128 z,
                                      simde__m128 earliest);

    Circle _circles[kMaxCircles];
    int _circleCount = 0;
    Segment _segments[kMaxSegments];
    int _segmentCount = 0;
    dtObstacleAvoidanceParams _params{};
    float _inverseHorizon = 0;
    float _inverseMaxSpeed = 0;
    Turn _turn;  ///< of the last pattern built; made again for another number of divisions
};

}  // namespace engine
