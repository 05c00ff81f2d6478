/*
 * Picks a velocity for one crowd agent by scoring a ring pattern of candidates against nearby
 * circles and wall segments, then repeating around the winner with half the spread. Callers clear
 * the old obstacles, add the new ones, then sample. Sampling first derives the per-obstacle values
 * that no candidate changes, then builds the pattern, and in each round scores candidates in
 * groups of four before choosing among them one by one. The derived values live in the stored
 * obstacles and in members, so one sampler can serve only one agent at a time. Work is in the xz
 * plane, and y plays almost no part.
 */
#include "platform/navigation/VelocitySampler.h"

#include "engine_interfaces/PortableMath.h"

#include <DetourCommon.h>

#include <cfloat>
#include <cmath>

namespace engine {
namespace {

float Dot2D(const float* a, const float* b) {
    return a[0] * b[0] + a[2] * b[2];
}
// The sign depends on argument order: swapping u and v negates the result. The ray test against
// segments needs the same order in its numerators and its denominator, or the signs no longer
// cancel.
float Perp2D(const float* u, const float* v) {
    return u[2] * v[0] - u[0] * v[2];
}

// Four candidates at once, each lane with exactly the float operations of one (vector arithmetic,
// square roots, min and max round and pick as the scalar ones do).
simde__m128 Select(simde__m128 mask, simde__m128 yes, simde__m128 no) {
    // Each mask lane must be all ones or all zeros, as the comparisons produce; any other value
    // would mix the bits of both inputs.
    return simde_mm_or_ps(simde_mm_and_ps(mask, yes), simde_mm_andnot_ps(mask, no));
}
simde__m128 Dot(simde__m128 ax, simde__m128 az, simde__m128 x, simde__m128 z) {
    return simde_mm_add_ps(simde_mm_mul_ps(ax, x), simde_mm_mul_ps(az, z));
}
simde__m128 Dot(const float* a, simde__m128 x, simde__m128 z) {
    return Dot(simde_mm_set1_ps(a[0]), simde_mm_set1_ps(a[2]), x, z);
}
simde__m128 Distance(simde__m128 x, simde__m128 z, const float* to) {
    const simde__m128 dx = simde_mm_sub_ps(simde_mm_set1_ps(to[0]), x);
    const simde__m128 dz = simde_mm_sub_ps(simde_mm_set1_ps(to[2]), z);
    return simde_mm_sqrt_ps(simde_mm_add_ps(simde_mm_mul_ps(dx, dx), simde_mm_mul_ps(dz, dz)));
}
/// Neither below 0 nor above 1 (a NaN is neither).
simde__m128 Within01(simde__m128 v) {
    return simde_mm_and_ps(simde_mm_cmpnlt_ps(v, simde_mm_setzero_ps()),
                           simde_mm_cmpngt_ps(v, simde_mm_set1_ps(1.0f)));
}

// Leaves a zero vector as it is instead of dividing by zero. Multiplying by the reciprocal rounds
// differently from dividing each component, so the two forms are not interchangeable where results
// must match bit for bit.
void Normalize2D(float* v) {
    float d = std::sqrt(v[0] * v[0] + v[2] * v[2]);
    if (d == 0) {
        return;
    }
    d = 1.0f / d;
    v[0] *= d;
    v[2] *= d;
}

constexpr float kPi = 3.14159265f;  // Detour's DT_PI
constexpr float kTouchDistance = 0.01f;
constexpr float kStillSpeedSquared = 0.0001f;  // a relative speed² below which an obstacle does not close in

}  // namespace

// Only the counts go back to zero; old entries stay in the arrays until overwritten. The cached
// pattern turn is kept, since it does not depend on obstacles.
void VelocitySampler::Reset() {
    _circleCount = 0;
    _segmentCount = 0;
}

// Copies the raw values only; the lane fields stay stale until _prepare fills them. Once the array
// is full further circles are dropped, so the order of adding decides which ones count.
void VelocitySampler::AddCircle(const float* position, float radius, const float* velocity,
                                const float* desired) {
    if (_circleCount >= kMaxCircles) {
        return;
    }
    Circle& circle = _circles[_circleCount++];
    dtVcopy(circle.position, position);
    circle.radius = radius;
    dtVcopy(circle.velocity, velocity);
    dtVcopy(circle.desired, desired);
}

// The order of p and q matters once the agent touches the wall, because it sets which way the
// normal points. For p = (0, 0) and q = (1, 0) in xz the normal is (0, 1), so moving toward +z
// counts as running into the wall.
void VelocitySampler::AddSegment(const float* p, const float* q) {
    if (_segmentCount >= kMaxSegments) {
        return;
    }
    Segment& segment = _segments[_segmentCount++];
    dtVcopy(segment.p, p);
    dtVcopy(segment.q, q);
}

// Must run after the obstacles are added and before _score, which reads the fields set here. The
// results hold for this position, radius and desired velocity only.
void VelocitySampler::_prepare(const float* position, float radius, const float* desired) {
    for (int i = 0; i < _circleCount; ++i) {
        Circle& circle = _circles[i];
        float toward[3];
        dtVsub(toward, circle.position, position);
        dtVnormalize(toward);
        float relative[3];
        dtVsub(relative, circle.desired, desired);
        const float origin[3] = {0, 0, 0};
        // The sign tells to which side the obstacle wants to drift relative to the agent.
        // Near-parallel cases, such as equal desired velocities with an area of 0, fall under the
        // 0.01 limit and so take the same branch consistently.
        const bool passLeft = dtTriArea2D(origin, toward, relative) < 0.01f;
        float offset[3];
        dtVsub(offset, circle.position, position);
        const float reach = radius + circle.radius;
        circle.velocityX = simde_mm_set1_ps(circle.velocity[0]);
        circle.velocityZ = simde_mm_set1_ps(circle.velocity[2]);
        circle.towardX = simde_mm_set1_ps(toward[0]);
        circle.towardZ = simde_mm_set1_ps(toward[2]);
        // Either perpendicular of toward, chosen to point the way the obstacle drifts. Movement
        // along it raises the side penalty: with toward (1, 0) and a relative desired velocity of
        // (0, 1) in xz, the side is (0, 1).
        circle.sideX = simde_mm_set1_ps(passLeft ? -toward[2] : toward[2]);
        circle.sideZ = simde_mm_set1_ps(passLeft ? toward[0] : -toward[0]);
        circle.offsetX = simde_mm_set1_ps(offset[0]);
        circle.offsetZ = simde_mm_set1_ps(offset[2]);
        // The constant term of the sweep's quadratic, negative when the circles already overlap.
        // An offset of length 5 with summed radii of 1 gives 25 - 1 = 24.
        circle.clearance = simde_mm_set1_ps(Dot2D(offset, offset) - reach * reach);
    }
    for (int i = 0; i < _segmentCount; ++i) {
        Segment& segment = _segments[i];
        float along = 0;
        segment.touch =
            dtDistancePtSegSqr2D(position, segment.p, segment.q, along) < kTouchDistance * kTouchDistance;
        dtVsub(segment.along, segment.q, segment.p);
        segment.normal[0] = -segment.along[2];
        segment.normal[2] = segment.along[0];
        dtVsub(segment.fromStart, position, segment.p);
        segment.alongCrossFrom = Perp2D(segment.along, segment.fromStart);
    }
}

// Fills pattern with x, z pairs: the centre first, then the rings from the outermost inward. The
// count is 1 + rings * divisions, so 7 divisions and 2 rings give 15 points, and pattern must have
// room for two floats per point.
int VelocitySampler::_pattern(const float* desired, int divisions, int rings, float* pattern) {
    const float division = (1.0f / divisions) * kPi * 2;
    // The cached divisions start at 0 and Sample passes at least 1, so the first call fills the
    // cache.
    if (_turn.divisions != divisions) {
        _turn.divisions = divisions;
        portable::SinCos(division, _turn.sine, _turn.cosine);
        portable::SinCos(division * 0.5f, _turn.halfSine, _turn.halfCosine);
    }
    // The desired direction, and the same turned by half a division.
    float directions[6];
    dtVcopy(directions, desired);
    Normalize2D(directions);
    directions[3] = directions[0] * _turn.halfCosine - directions[2] * _turn.halfSine;
    directions[5] = directions[0] * _turn.halfSine + directions[2] * _turn.halfCosine;
    directions[4] = directions[1];

    const float ca = _turn.cosine;
    const float sa = _turn.sine;
    int count = 0;
    pattern[count * 2 + 0] = 0;
    pattern[count * 2 + 1] = 0;
    ++count;
    for (int j = 0; j < rings; ++j) {
        // Radii fall evenly from 1 without reaching 0, which the centre point covers: two rings
        // get 1 and 0.5. Odd rings start from the half-turned direction, so their points lie
        // between those of their neighbours.
        const float r = static_cast<float>(rings - j) / static_cast<float>(rings);
        pattern[count * 2 + 0] = directions[(j % 2) * 3] * r;
        pattern[count * 2 + 1] = directions[(j % 2) * 3 + 2] * r;
        // Two chains grow from the ring's first point, last1 to the right and last2 to the left,
        // each point turned from the one before it. Rounding builds up along the chain, so
        // computing points from their own angles would change the bits.
        float* last1 = pattern + count * 2;
        float* last2 = last1;
        ++count;
        // Adds points in pairs. With 7 divisions i takes 1, 3 and 5, giving 6 points plus the
        // first; with 8 it takes the same values and leaves one point over, directly opposite the
        // first.
        for (int i = 1; i < divisions - 1; i += 2) {
            // Next point to the right (clockwise), and to the left.
            pattern[count * 2 + 0] = last1[0] * ca + last1[1] * sa;
            pattern[count * 2 + 1] = -last1[0] * sa + last1[1] * ca;
            pattern[count * 2 + 2] = last2[0] * ca - last2[1] * sa;
            pattern[count * 2 + 3] = last2[0] * sa + last2[1] * ca;
            last1 = pattern + count * 2;
            last2 = last1 + 2;
            count += 2;
        }
        if ((divisions & 1) == 0) {
            // Detour writes this point one place further than it counts it, and so samples one
            // it never wrote; here the counted one is written.
            pattern[count * 2 + 0] = last2[0] * ca - last2[1] * sa;
            pattern[count * 2 + 1] = last2[0] * sa + last2[1] * ca;
            ++count;
        }
    }
    return count;
}

void VelocitySampler::Sample(const float* position, float radius, float maxSpeed, const float* velocity,
                             const float* desired, const dtObstacleAvoidanceParams& params, float* chosen) {
    _prepare(position, radius, desired);
    _params = params;
    _inverseHorizon = 1.0f / _params.horizTime;
    // With a top speed of zero the huge factor stands in for a division by zero, so any straying
    // from the desired or current velocity costs enormously.
    _inverseMaxSpeed = maxSpeed > 0 ? 1.0f / maxSpeed : FLT_MAX;

    float pattern[kMaxSamples * 2];
    const int divisions = dtClamp(static_cast<int>(_params.adaptiveDivs), 1, DT_MAX_PATTERN_DIVS);
    const int rings = dtClamp(static_cast<int>(_params.adaptiveRings), 1, DT_MAX_PATTERN_RINGS);
    const int count = _pattern(desired, divisions, rings, pattern);

    // The bias splits the top speed between the starting centre and the search radius. With a top
    // speed of 4 and a bias of 0.5, the search starts at half the desired velocity with a spread
    // of 2, then 1, then 0.5.
    float spread = maxSpeed * (1.0f - _params.velBias);
    float result[3] = {desired[0] * _params.velBias, 0, desired[2] * _params.velBias};
    const float reachSquared = dtSqr(maxSpeed + 0.001f);
    for (int k = 0; k < static_cast<int>(_params.adaptiveDepth); ++k) {
        Scores scores;
        // Rounds up to whole groups: 15 candidates make 4 groups, and the spare lane is zeroed so
        // that no uninitialised value is scored. The choosing loop stops at count and never looks
        // at it.
        const int groups = (count + 3) / 4;
        for (int i = 0; i < groups * 4; ++i) {
            scores.x[i] = i < count ? result[0] + pattern[i * 2 + 0] * spread : 0;
            scores.z[i] = i < count ? result[2] + pattern[i * 2 + 1] * spread : 0;
        }
        _score(scores, groups, velocity, desired);
        float least = FLT_MAX;
        float best[3] = {0, 0, 0};
        for (int i = 0; i < count; ++i) {
            // Candidates faster than the top speed, with a little slack for rounding, are out. The
            // negated comparison also drops a NaN penalty, and on a tie the earlier candidate
            // stays.
            if (dtSqr(scores.x[i]) + dtSqr(scores.z[i]) > reachSquared || !(scores.penalty[i] < least)) {
                continue;
            }
            // Detour's early outs decide too (their threshold is rounded): a better candidate
            // they drop is dropped here.
            const float leastLeft = least - scores.desiredPenalty[i] - scores.currentPenalty[i];
            // Solves the impact penalty for the earliest time that could still beat the best so
            // far. With a weight of 2.5, 5 left over and a horizon of 2.5 s, it is (0.5 - 0.1) *
            // 2.5 = 1 s, so an impact before that loses.
            const float threshold = (_params.weightToi / leastLeft - 0.1f) * _params.horizTime;
            if (threshold - _params.horizTime > -FLT_EPSILON || scores.earliest[i] < threshold) {
                continue;
            }
            least = scores.penalty[i];
            best[0] = scores.x[i];
            best[2] = scores.z[i];
        }
        // If no candidate was accepted, best is still zero and the next round searches around
        // standing still.
        dtVcopy(result, best);
        spread *= 0.5f;
    }
    dtVcopy(chosen, result);
}

void VelocitySampler::_score(Scores& scores, int groups, const float* velocity, const float* desired) const {
    const simde__m128 one = simde_mm_set1_ps(1.0f);
    const simde__m128 two = simde_mm_set1_ps(2.0f);
    for (int group = 0; group < groups; ++group) {
        // The score arrays are plain floats without 16-byte alignment guaranteed, hence the
        // unaligned loads and stores.
        const simde__m128 x = simde_mm_loadu_ps(scores.x + group * 4);
        const simde__m128 z = simde_mm_loadu_ps(scores.z + group * 4);
        // Straying from the desired and the current velocity.
        const simde__m128 desiredPenalty =
            simde_mm_mul_ps(simde_mm_set1_ps(_params.weightDesVel),
                            simde_mm_mul_ps(Distance(x, z, desired), simde_mm_set1_ps(_inverseMaxSpeed)));
        const simde__m128 currentPenalty =
            simde_mm_mul_ps(simde_mm_set1_ps(_params.weightCurVel),
                            simde_mm_mul_ps(Distance(x, z, velocity), simde_mm_set1_ps(_inverseMaxSpeed)));
        // Starts at the horizon, and each obstacle can only lower it, so a candidate that hits
        // nothing keeps the full horizon.
        simde__m128 earliest = simde_mm_set1_ps(_params.horizTime);
        simde__m128 side = simde_mm_setzero_ps();
        // Reciprocal velocity against each circle: 2 * candidate - velocity - its velocity.
        const simde__m128 doubledX = simde_mm_sub_ps(simde_mm_mul_ps(x, two), simde_mm_set1_ps(velocity[0]));
        const simde__m128 doubledZ = simde_mm_sub_ps(simde_mm_mul_ps(z, two), simde_mm_set1_ps(velocity[2]));
        for (int i = 0; i < _circleCount; ++i) {
            earliest = _circleImpact(_circles[i], doubledX, doubledZ, side, earliest);
        }
        for (int i = 0; i < _segmentCount; ++i) {
            earliest = _segmentImpact(_segments[i], x, z, earliest);
        }
        // Averages the side score over the circles; without any, the division would turn the zero
        // sum into NaN.
        if (_circleCount) {
            side = simde_mm_div_ps(side, simde_mm_set1_ps(static_cast<float>(_circleCount)));
        }
        const simde__m128 sidePenalty = simde_mm_mul_ps(simde_mm_set1_ps(_params.weightSide), side);
        // Grows as the impact gets nearer: the weight times 10 for an impact now, and about 0.91
        // times the weight at the full horizon. The 0.1 keeps the divisor above zero.
        const simde__m128 impactPenalty = simde_mm_mul_ps(
            simde_mm_set1_ps(_params.weightToi),
            simde_mm_div_ps(one,
                            simde_mm_add_ps(simde_mm_set1_ps(0.1f),
                                            simde_mm_mul_ps(earliest, simde_mm_set1_ps(_inverseHorizon)))));
        const simde__m128 penalty = simde_mm_add_ps(
            simde_mm_add_ps(simde_mm_add_ps(desiredPenalty, currentPenalty), sidePenalty), impactPenalty);
        simde_mm_storeu_ps(scores.desiredPenalty + group * 4, desiredPenalty);
        simde_mm_storeu_ps(scores.currentPenalty + group * 4, currentPenalty);
        simde_mm_storeu_ps(scores.earliest + group * 4, earliest);
        simde_mm_storeu_ps(scores.penalty + group * 4, penalty);
    }
}

simde__m128 VelocitySampler::_circleImpact(const Circle& circle, simde__m128 doubledX, simde__m128 doubledZ,
                                           simde__m128& side, simde__m128 earliest) {
    const simde__m128 zero = simde_mm_setzero_ps();
    const simde__m128 one = simde_mm_set1_ps(1.0f);
    const simde__m128 half = simde_mm_set1_ps(0.5f);
    const simde__m128 relativeX = simde_mm_sub_ps(doubledX, circle.velocityX);
    const simde__m128 relativeZ = simde_mm_sub_ps(doubledZ, circle.velocityZ);
    // Clamp(Min(toward·relative * 0.5 + 0.5, side·relative * 2), 0, 1), NaN included.
    const simde__m128 ahead = simde_mm_add_ps(
        simde_mm_mul_ps(Dot(circle.towardX, circle.towardZ, relativeX, relativeZ), half), half);
    const simde__m128 aside =
        simde_mm_mul_ps(Dot(circle.sideX, circle.sideZ, relativeX, relativeZ), simde_mm_set1_ps(2.0f));
    side = simde_mm_add_ps(side, simde_mm_max_ps(zero, simde_mm_min_ps(one, simde_mm_min_ps(ahead, aside))));
    // Sweep of the agent's circle against the obstacle's.
    const simde__m128 a =
        simde_mm_add_ps(simde_mm_mul_ps(relativeX, relativeX), simde_mm_mul_ps(relativeZ, relativeZ));
    const simde__m128 b = simde_mm_add_ps(simde_mm_mul_ps(relativeX, circle.offsetX),
                                          simde_mm_mul_ps(relativeZ, circle.offsetZ));
    // Discriminant of the quadratic for the time when the centres are exactly the summed radii
    // apart. With offset (5, 0), clearance 24 and relative velocity (2, 0): a = 4, b = 10, d = 100
    // - 96 = 4, so contact starts at (10 - 2) / 4 = 2 s and ends at 3 s.
    const simde__m128 d = simde_mm_sub_ps(simde_mm_mul_ps(b, b), simde_mm_mul_ps(a, circle.clearance));
    const simde__m128 inverseA = simde_mm_div_ps(one, a);
    const simde__m128 root = simde_mm_sqrt_ps(d);
    simde__m128 enter = simde_mm_mul_ps(simde_mm_sub_ps(b, root), inverseA);
    const simde__m128 leave = simde_mm_mul_ps(simde_mm_add_ps(b, root), inverseA);
    // Overlapping already (entered before, leaves after now): avoid it more.
    const simde__m128 overlapping =
        simde_mm_and_ps(simde_mm_cmplt_ps(enter, zero), simde_mm_cmpgt_ps(leave, zero));
    // Flips the sign and halves it, so an overlap entered 0.2 s ago counts as an impact in 0.1 s.
    enter =
        Select(overlapping, simde_mm_mul_ps(simde_mm_xor_ps(enter, simde_mm_set1_ps(-0.0f)), half), enter);
    // Lanes with a near-zero a or a negative d hold infinities or NaN by now; this mask keeps them
    // out of the result, taking the place of the early returns of scalar code.
    const simde__m128 hits =
        simde_mm_and_ps(simde_mm_and_ps(simde_mm_cmpnlt_ps(a, simde_mm_set1_ps(kStillSpeedSquared)),
                                        simde_mm_cmpnlt_ps(d, zero)),
                        simde_mm_and_ps(simde_mm_cmpge_ps(enter, zero), simde_mm_cmplt_ps(enter, earliest)));
    return Select(hits, enter, earliest);
}

simde__m128 VelocitySampler::_segmentImpact(const Segment& segment, simde__m128 x, simde__m128 z,
                                            simde__m128 earliest) {
    const simde__m128 zero = simde_mm_setzero_ps();
    const simde__m128 one = simde_mm_set1_ps(1.0f);
    simde__m128 hits;
    simde__m128 hit;
    if (segment.touch) {
        // Moving away from a wall it touches is fine; toward it is an impact now.
        hits = simde_mm_cmpnlt_ps(Dot(segment.normal, x, z), zero);
        hit = zero;
    } else {
        // Where the candidate's ray crosses the segment: along the ray and along the segment.
        const simde__m128 d = simde_mm_sub_ps(simde_mm_mul_ps(z, simde_mm_set1_ps(segment.along[0])),
                                              simde_mm_mul_ps(x, simde_mm_set1_ps(segment.along[2])));
        const simde__m128 inverseD = simde_mm_div_ps(one, d);
        // The time in seconds at which the candidate reaches the wall's line. A wall from (2, -1)
        // to (2, 1) in xz and a candidate of (4, 0) from the origin give -4 / -8 = 0.5, and across
        // is 0.5 as well, the middle of the wall.
        hit = simde_mm_mul_ps(simde_mm_set1_ps(segment.alongCrossFrom), inverseD);
        const simde__m128 across =
            simde_mm_mul_ps(simde_mm_sub_ps(simde_mm_mul_ps(z, simde_mm_set1_ps(segment.fromStart[0])),
                                            simde_mm_mul_ps(x, simde_mm_set1_ps(segment.fromStart[2]))),
                            inverseD);
        // Clearing the sign bit gives the absolute value; a candidate nearly parallel to the wall
        // is no hit, however its division came out.
        const simde__m128 magnitude = simde_mm_andnot_ps(simde_mm_set1_ps(-0.0f), d);
        hits = simde_mm_and_ps(
            simde_mm_and_ps(simde_mm_cmpnlt_ps(magnitude, simde_mm_set1_ps(1e-6f)), Within01(hit)),
            Within01(across));
    }
    // Doubling comes after the 0 to 1 range test, so only walls reached within one second count,
    // with times of up to 2 s. A touching wall stays at 0.
    hit = simde_mm_mul_ps(hit, simde_mm_set1_ps(2.0f));  // walls ahead count half as near
    return Select(simde_mm_and_ps(hits, simde_mm_cmplt_ps(hit, earliest)), hit, earliest);
}

}  // namespace engine
