#include "platform/navigation/VelocitySampler.h"

#include <DetourCommon.h>

#include <cfloat>
#include <cmath>

namespace engine {
namespace {

// Detour's own helpers, spelled out where their exact form matters (a NaN picks the same side).
float Min(float a, float b) { return a < b ? a : b; }
float Clamp(float v, float low, float high) { return v < low ? low : (v > high ? high : v); }
float Dot2D(const float* a, const float* b) { return a[0] * b[0] + a[2] * b[2]; }
float Perp2D(const float* u, const float* v) { return u[2] * v[0] - u[0] * v[2]; }
float Distance2D(const float* a, const float* b) {
    const float dx = b[0] - a[0];
    const float dz = b[2] - a[2];
    return std::sqrt(dx * dx + dz * dz);
}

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

void VelocitySampler::Reset() {
    _circleCount = 0;
    _segmentCount = 0;
}

void VelocitySampler::AddCircle(const float* position, float radius, const float* velocity, const float* desired) {
    if (_circleCount >= kMaxCircles) {
        return;
    }
    Circle& circle = _circles[_circleCount++];
    dtVcopy(circle.position, position);
    circle.radius = radius;
    dtVcopy(circle.velocity, velocity);
    dtVcopy(circle.desired, desired);
}

void VelocitySampler::AddSegment(const float* p, const float* q) {
    if (_segmentCount >= kMaxSegments) {
        return;
    }
    Segment& segment = _segments[_segmentCount++];
    dtVcopy(segment.p, p);
    dtVcopy(segment.q, q);
}

void VelocitySampler::_prepare(const float* position, float radius, const float* desired) {
    for (int i = 0; i < _circleCount; ++i) {
        Circle& circle = _circles[i];
        dtVsub(circle.toward, circle.position, position);
        dtVnormalize(circle.toward);
        float relative[3];
        dtVsub(relative, circle.desired, desired);
        const float origin[3] = {0, 0, 0};
        if (dtTriArea2D(origin, circle.toward, relative) < 0.01f) {
            circle.side[0] = -circle.toward[2];
            circle.side[2] = circle.toward[0];
        } else {
            circle.side[0] = circle.toward[2];
            circle.side[2] = -circle.toward[0];
        }
        dtVsub(circle.offset, circle.position, position);
        const float reach = radius + circle.radius;
        circle.clearance = Dot2D(circle.offset, circle.offset) - reach * reach;
    }
    for (int i = 0; i < _segmentCount; ++i) {
        Segment& segment = _segments[i];
        float along = 0;
        segment.touch = dtDistancePtSegSqr2D(position, segment.p, segment.q, along) < kTouchDistance * kTouchDistance;
        dtVsub(segment.along, segment.q, segment.p);
        segment.normal[0] = -segment.along[2];
        segment.normal[2] = segment.along[0];
        dtVsub(segment.fromStart, position, segment.p);
        segment.alongCrossFrom = Perp2D(segment.along, segment.fromStart);
    }
}

int VelocitySampler::_pattern(const float* desired, int divisions, int rings, float* pattern) {
    const float division = (1.0f / divisions) * kPi * 2;
    if (_turn.divisions != divisions) {
        // sincosf, as Detour's build computes them.
        _turn.divisions = divisions;
        sincosf(division, &_turn.sine, &_turn.cosine);
        sincosf(division * 0.5f, &_turn.halfSine, &_turn.halfCosine);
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
        const float r = static_cast<float>(rings - j) / static_cast<float>(rings);
        pattern[count * 2 + 0] = directions[(j % 2) * 3] * r;
        pattern[count * 2 + 1] = directions[(j % 2) * 3 + 2] * r;
        float* last1 = pattern + count * 2;
        float* last2 = last1;
        ++count;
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
    _inverseMaxSpeed = maxSpeed > 0 ? 1.0f / maxSpeed : FLT_MAX;
    _onlyAdding = _params.weightSide >= 0 && _params.weightToi >= 0 && _params.horizTime > 0;

    float pattern[(DT_MAX_PATTERN_DIVS * DT_MAX_PATTERN_RINGS + 1) * 2];
    const int divisions = dtClamp(static_cast<int>(_params.adaptiveDivs), 1, DT_MAX_PATTERN_DIVS);
    const int rings = dtClamp(static_cast<int>(_params.adaptiveRings), 1, DT_MAX_PATTERN_RINGS);
    const int count = _pattern(desired, divisions, rings, pattern);

    float spread = maxSpeed * (1.0f - _params.velBias);
    float result[3] = {desired[0] * _params.velBias, 0, desired[2] * _params.velBias};
    const float reachSquared = dtSqr(maxSpeed + 0.001f);
    for (int k = 0; k < static_cast<int>(_params.adaptiveDepth); ++k) {
        float least = FLT_MAX;
        float best[3] = {0, 0, 0};
        for (int i = 0; i < count; ++i) {
            const float candidate[3] = {result[0] + pattern[i * 2 + 0] * spread, 0,
                                        result[2] + pattern[i * 2 + 1] * spread};
            if (dtSqr(candidate[0]) + dtSqr(candidate[2]) > reachSquared) {
                continue;
            }
            const float penalty = _penalty(candidate, velocity, desired, least);
            if (penalty < least) {
                least = penalty;
                dtVcopy(best, candidate);
            }
        }
        dtVcopy(result, best);
        spread *= 0.5f;
    }
    dtVcopy(chosen, result);
}

float VelocitySampler::_penalty(const float* candidate, const float* velocity, const float* desired,
                                float least) const {
    const float desiredPenalty = _params.weightDesVel * (Distance2D(candidate, desired) * _inverseMaxSpeed);
    const float currentPenalty = _params.weightCurVel * (Distance2D(candidate, velocity) * _inverseMaxSpeed);
    // The other two parts only add to these (rounding never makes a sum smaller than a part), so
    // the candidate cannot beat `least`: Detour works it out to the end all the same.
    if (_onlyAdding && desiredPenalty + currentPenalty >= least) {
        return least;
    }
    // The earliest impact that would already make the penalty reach `least`.
    const float leastLeft = least - desiredPenalty - currentPenalty;
    const float threshold = (_params.weightToi / leastLeft - 0.1f) * _params.horizTime;
    if (threshold - _params.horizTime > -FLT_EPSILON) {
        return least;
    }

    float earliest = _params.horizTime;
    float side = 0;
    int sides = 0;
    // Reciprocal velocity against each circle: 2 * candidate - velocity - its velocity.
    const float doubled[3] = {candidate[0] * 2 - velocity[0], 0, candidate[2] * 2 - velocity[2]};
    for (int i = 0; i < _circleCount; ++i) {
        const Circle& circle = _circles[i];
        const float relative[3] = {doubled[0] - circle.velocity[0], 0, doubled[2] - circle.velocity[2]};
        side += Clamp(Min(Dot2D(circle.toward, relative) * 0.5f + 0.5f, Dot2D(circle.side, relative) * 2), 0.0f, 1.0f);
        ++sides;
        // Sweep of the agent's circle against the obstacle's.
        float a = Dot2D(relative, relative);
        if (a < kStillSpeedSquared) {
            continue;
        }
        const float b = Dot2D(relative, circle.offset);
        const float d = b * b - a * circle.clearance;
        if (d < 0.0f) {
            continue;
        }
        a = 1.0f / a;
        const float root = std::sqrt(d);
        float enter = (b - root) * a;
        if (enter < 0.0f && (b + root) * a > 0.0f) {
            enter = -enter * 0.5f;  // overlapping already (entered before, leaves after now): avoid it more
        }
        if (enter >= 0.0f && enter < earliest) {
            earliest = enter;
            if (earliest < threshold) {
                return least;
            }
        }
    }
    for (int i = 0; i < _segmentCount; ++i) {
        const Segment& segment = _segments[i];
        float hit = 0;
        if (segment.touch) {
            // Moving away from a wall it touches is fine; toward it is an impact now.
            if (Dot2D(segment.normal, candidate) < 0.0f) {
                continue;
            }
        } else {
            float d = Perp2D(candidate, segment.along);
            if (std::fabs(d) < 1e-6f) {
                continue;
            }
            d = 1.0f / d;
            hit = segment.alongCrossFrom * d;
            if (hit < 0 || hit > 1) {
                continue;
            }
            const float s = Perp2D(candidate, segment.fromStart) * d;
            if (s < 0 || s > 1) {
                continue;
            }
        }
        hit *= 2.0f;  // walls ahead count half as near
        if (hit < earliest) {
            earliest = hit;
            if (earliest < threshold) {
                return least;
            }
        }
    }
    if (sides) {
        side /= static_cast<float>(sides);
    }
    const float sidePenalty = _params.weightSide * side;
    const float impactPenalty = _params.weightToi * (1.0f / (0.1f + earliest * _inverseHorizon));
    return desiredPenalty + currentPenalty + sidePenalty + impactPenalty;
}

}  // namespace engine
