/*
 * Feeds the same random scenes to Detour's obstacle avoidance query and to VelocitySampler, and
 * requires the chosen velocities to be identical in every bit. Scenes draws all the input from one
 * seeded generator, and each circle, wall and parameter set goes to both sides in the same order.
 * Both are reset before each scene, so nothing carries over from the last one except the
 * generator's state.
 */
#include "platform/navigation/VelocitySampler.h"

#include <DetourObstacleAvoidance.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using engine::VelocitySampler;

namespace {

/// Random crowds around an agent, from far apart to overlapping, with walls it crosses, touches
/// or stands behind; speeds include standing still.
class Scenes {
public:
    // The fixed seed makes a failing scene number reproducible. Each draw advances the same
    // generator, so adding, removing or reordering draws changes all the scenes that follow.
    explicit Scenes(unsigned seed) : _random(seed) {}

    float Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(_random); }
    int Count(int low, int high) { return std::uniform_int_distribution<int>(low, high)(_random); }
    bool Sometimes(float chance) { return Uniform(0, 1) < chance; }
    void Velocity(float* v, float speed) {
        if (Sometimes(0.1f)) {
            v[0] = v[1] = v[2] = 0;
            return;
        }
        // The speed limits each axis separately, so the length can reach about 1.41 times that
        // value on the diagonal.
        v[0] = Uniform(-speed, speed);
        v[1] = 0;
        v[2] = Uniform(-speed, speed);
    }
    void Near(const float* center, float reach, float* p) {
        p[0] = center[0] + Uniform(-reach, reach);
        p[1] = center[1] + (Sometimes(0.2f) ? Uniform(-1, 1) : 0);
        p[2] = center[2] + Uniform(-reach, reach);
    }
    dtObstacleAvoidanceParams Params() {
        dtObstacleAvoidanceParams params{};
        params.velBias = Sometimes(0.8f) ? 0.5f : Uniform(0, 1);
        params.weightDesVel = 2.0f;
        params.weightCurVel = 0.75f;
        params.weightSide = Sometimes(0.9f) ? 0.75f : Uniform(-1, 1);  // a side bias may also draw
        params.weightToi = 2.5f;
        params.horizTime = Sometimes(0.8f) ? 2.5f : Uniform(0.5f, 4);
        params.gridSize = 33;
        // Odd numbers only: with an even one Detour samples a velocity it never wrote.
        params.adaptiveDivs = static_cast<unsigned char>(Sometimes(0.7f) ? (Sometimes(0.5f) ? 5 : 7) : Count(0, 7) * 2 + 1);
        params.adaptiveRings = static_cast<unsigned char>(Sometimes(0.7f) ? 2 : Count(1, 4));
        params.adaptiveDepth = static_cast<unsigned char>(Count(0, 3));
        return params;
    }

private:
    std::mt19937 _random;
};

TEST(VelocitySamplerTest, PicksDetoursVelocityBitForBit) {
    dtObstacleAvoidanceQuery* detour = dtAllocObstacleAvoidanceQuery();
    ASSERT_TRUE(detour->init(VelocitySampler::kMaxCircles, VelocitySampler::kMaxSegments));
    VelocitySampler sampler;
    Scenes scenes(11);
    int differing = 0;
    for (int scene = 0; scene < 20000; ++scene) {
        const float position[3] = {scenes.Uniform(-20, 20), scenes.Uniform(-1, 1), scenes.Uniform(-20, 20)};
        const float radius = scenes.Uniform(0.2f, 2);
        const float maxSpeed = scenes.Sometimes(0.05f) ? 0 : scenes.Uniform(0.5f, 8);
        float velocity[3], desired[3];
        scenes.Velocity(velocity, maxSpeed);
        // May exceed the maximum speed, so that scenes also include wishes the agent can't fulfil.
        scenes.Velocity(desired, maxSpeed * 1.2f);
        detour->reset();
        sampler.Reset();
        // Goes up to one more than the capacity, so both sides must also treat an obstacle that no
        // longer fits in the same way. The walls below do likewise.
        const int circles = scenes.Count(0, VelocitySampler::kMaxCircles + 1);
        for (int i = 0; i < circles; ++i) {
            float p[3], v[3], d[3];
            scenes.Near(position, scenes.Sometimes(0.3f) ? radius * 2 : radius * 6, p);
            const float r = scenes.Uniform(0.2f, 2);
            scenes.Velocity(v, 6);
            scenes.Velocity(d, 6);
            detour->addCircle(p, r, v, d);
            sampler.AddCircle(p, r, v, d);
        }
        const int segments = scenes.Sometimes(0.5f) ? 0 : scenes.Count(1, VelocitySampler::kMaxSegments + 1);
        for (int i = 0; i < segments; ++i) {
            float p[3], q[3];
            scenes.Near(position, 3, p);
            if (scenes.Sometimes(0.2f)) {
                // Through the agent's position, so that it touches the wall.
                q[0] = 2 * position[0] - p[0];
                q[1] = p[1];
                q[2] = 2 * position[2] - p[2];
            } else {
                scenes.Near(position, 3, q);
            }
            detour->addSegment(p, q);
            sampler.AddSegment(p, q);
        }
        const dtObstacleAvoidanceParams params = scenes.Params();
        // The two outputs start with different values, so one that is left unwritten shows up as a
        // difference.
        float expected[3] = {1, 2, 3};
        float chosen[3] = {4, 5, 6};
        detour->sampleVelocityAdaptive(position, radius, maxSpeed, velocity, desired, expected, &params);
        sampler.Sample(position, radius, maxSpeed, velocity, desired, params, chosen);
        // Compares bytes, which tells 0 from -0 where == would not. The count rises only on a
        // mismatch, and only the first five are described in full; the check after the loop still
        // reports the total.
        if (std::memcmp(expected, chosen, sizeof(expected)) != 0 && ++differing <= 5) {
            ADD_FAILURE() << "scene " << scene << ": Detour (" << expected[0] << ", " << expected[1] << ", "
                          << expected[2] << "), sampler (" << chosen[0] << ", " << chosen[1] << ", " << chosen[2]
                          << ") with " << int(params.adaptiveDivs) << " divisions, " << int(params.adaptiveRings)
                          << " rings, depth " << int(params.adaptiveDepth);
        }
    }
    EXPECT_EQ(differing, 0);
    dtFreeObstacleAvoidanceQuery(detour);
}

}  // namespace
