/*
 * Checks the engine's portable float functions in three ways: against the C library's results, for
 * agreement between SinCos and its single counterparts, and against a fixed table of output bits.
 * Most comparisons go through Bits, because == takes 0 and -0 for equal and a NaN for unequal to
 * itself. Broad sweeps draw their values from Inputs, and UlpError scores a float against a double
 * taken as exact. The last test covers the engine's quaternion helpers, which are compared with
 * GLM within tolerances instead of bit for bit.
 */
#include "engine_interfaces/PortableMath.h"

#include "engine_interfaces/Math.h"

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/euler_angles.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

namespace portable = engine::portable;

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Its exact bits count: tests compare against Bits(kNaN), so a portable function has to return
// this very NaN, not just some NaN.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

uint32_t Bits(float value) {
    uint32_t bits = 0;
    // Copying the bytes keeps the sign of a zero and the payload of a NaN, and avoids the aliasing
    // rules that a pointer cast would break.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float FromBits(uint32_t bits) {
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

/// |value - exact| in units in the last place of floats at `exact`.
double UlpError(float value, double exact) {
    // frexp writes exact as m * 2^exponent with m in [0.5, 1), so floats with their 24 significant
    // bits lie 2^(exponent - 24) apart there. For 1.0 the exponent is 1 and the ulp 2^-23. The
    // floor of -149 is the fixed spacing of subnormals.
    int exponent = 0;
    std::frexp(exact, &exponent);
    const double ulp = std::ldexp(1.0, std::max(exponent - 24, -149));
    return std::abs(static_cast<double>(value) - exact) / ulp;
}

/// Every `stride`-th bit pattern, so every exponent and both signs (subnormals, huge values,
/// infinities and NaNs too), and evenly spaced floats over [-range, range], where game angles
/// and ratios lie.
std::vector<float> Inputs(uint32_t stride, float range) {
    std::vector<float> inputs;
    // The counter is 64 bits wide because a 32-bit one would wrap and never exceed 0xFFFFFFFF, so
    // the loop would not end. An odd stride also varies the low mantissa bits: 65521 gives 65552
    // patterns.
    for (uint64_t bits = 0; bits <= 0xFFFFFFFF; bits += stride) {
        inputs.push_back(FromBits(static_cast<uint32_t>(bits)));
    }
    constexpr int kSteps = 20000;
    // Both ends are included, which makes 40001 values; a range of 10 puts them 0.0005 apart.
    for (int i = -kSteps; i <= kSteps; ++i) {
        inputs.push_back(range * static_cast<float>(i) / kSteps);
    }
    return inputs;
}

std::string Describe(float input, float value) {
    char text[96];
    // %a prints the value exactly in hexadecimal, so a failing input can be copied back into a
    // test without rounding.
    std::snprintf(text, sizeof text, "at %a (0x%08x): %a (0x%08x)", input, Bits(input), value, Bits(value));
    return text;
}

// The C library's double-precision functions, within an ulp of a double, stand in for the
// exact values.
TEST(PortableMath, RoundsCorrectlyAgainstTheCLibrarysDoubles) {
    struct Function {
        const char* name;
        float (*portable)(float);
        double (*exact)(double);
        // Half-width of the evenly spaced inputs: 1 covers the whole domain of Asin and Acos, and
        // 10 takes the angles past a full turn each way.
        float range;
    };
    const Function functions[] = {
        {"Sin", portable::Sin, [](double x) { return std::sin(x); }, 10},
        {"Cos", portable::Cos, [](double x) { return std::cos(x); }, 10},
        {"Tan", portable::Tan, [](double x) { return std::tan(x); }, 10},
        {"Asin", portable::Asin, [](double x) { return std::asin(x); }, 1},
        {"Acos", portable::Acos, [](double x) { return std::acos(x); }, 1},
        {"Exp2", portable::Exp2, [](double x) { return std::exp2(x); }, 20},
        {"Log2", portable::Log2, [](double x) { return std::log2(x); }, 4},
        {"Atan2(y, 1)", [](float y) { return portable::Atan2(y, 1); },
         [](double y) { return std::atan2(y, 1.0); }, 4},
        {"Atan2(1, x)", [](float x) { return portable::Atan2(1, x); },
         [](double x) { return std::atan2(1.0, x); }, 4},
    };
    for (const Function& function : functions) {
        SCOPED_TRACE(function.name);
        double worst = 0;
        float worstInput = 0;
        for (const float input : Inputs(65521, function.range)) {
            const float value = function.portable(input);
            const double exact = function.exact(input);
            // NaN has to be sorted out first, since each comparison with it below is false and a
            // wrong result would go unnoticed.
            if (std::isnan(exact)) {
                ASSERT_EQ(Bits(value), Bits(kNaN)) << Describe(input, value);
            } else if (std::abs(exact) > std::numeric_limits<float>::max()) {
                // Beyond the largest float the result must be an infinity of the right sign: 2^200
                // is an ordinary double, but Exp2(200) has to give +infinity.
                ASSERT_EQ(value, std::copysign(kInfinity, static_cast<float>(exact)))
                    << Describe(input, value);
            } else if (const double error = UlpError(value, exact); error > worst) {
                worst = error;
                worstInput = input;
            }
        }
        // Correct rounding errs by at most half an ulp. The extra 2^-20 leaves room for the
        // reference's own error, as a double's ulp is 2^-29 of a float's. Only the worst input is
        // reported, and EXPECT lets the remaining functions run.
        EXPECT_LT(worst, 0.5 + 0x1p-20) << Describe(worstInput, function.portable(worstInput));
    }
}

TEST(PortableMath, SinCosGivesTheBitsOfSinAndCos) {
    for (const float input : Inputs(1000003, 10)) {
        float sine = 0;
        float cosine = 0;
        portable::SinCos(input, sine, cosine);
        ASSERT_EQ(Bits(sine), Bits(portable::Sin(input))) << Describe(input, sine);
        ASSERT_EQ(Bits(cosine), Bits(portable::Cos(input))) << Describe(input, cosine);
    }
}

// Annex F of the C standard fixes the results at zeros, infinities and exact cases, so the C
// library's float functions are the reference to the bit (NaN: any NaN there, the quiet one here).
TEST(PortableMath, ZerosInfinitiesAndNaNsFollowTheCLibrary) {
    struct Function {
        const char* name;
        float (*portable)(float);
        float (*library)(float);
        std::vector<float> inputs;
    };
    const std::vector<float> anyAngle = {0.0f, -0.0f, kInfinity, -kInfinity, kNaN, 0x1p-149f, -0x1p-149f};
    // The lists sit on the edges of each domain. 1.0000001f is the next float above 1, where Asin
    // and Acos turn to NaN. For Exp2, 127 is still finite, 128 overflows to infinity, -149 gives
    // the least subnormal, and -150 is halfway between that and zero, a tie that rounds to the
    // even 0.
    const Function functions[] = {
        {"Sin", portable::Sin, [](float x) { return std::sin(x); }, anyAngle},
        {"Cos", portable::Cos, [](float x) { return std::cos(x); }, anyAngle},
        {"Tan", portable::Tan, [](float x) { return std::tan(x); }, anyAngle},
        {"Asin",
         portable::Asin,
         [](float x) { return std::asin(x); },
         {0.0f, -0.0f, 1, -1, 1.0000001f, -2, kInfinity, kNaN}},
        {"Acos",
         portable::Acos,
         [](float x) { return std::acos(x); },
         {0.0f, -0.0f, 1, -1, 1.0000001f, -2, kInfinity, kNaN}},
        {"Exp2",
         portable::Exp2,
         [](float x) { return std::exp2(x); },
         {0.0f, -0.0f, 1, 10, 127, 128, 1000, -126, -149, -150, -1000, kInfinity, -kInfinity, kNaN}},
        {"Log2",
         portable::Log2,
         [](float x) { return std::log2(x); },
         {1, 2, 0.5f, 0x1p100f, 0x1p-126f, 0x1p-149f, 0.0f, -0.0f, -1, kInfinity, -kInfinity, kNaN}},
    };
    for (const Function& function : functions) {
        SCOPED_TRACE(function.name);
        for (const float input : function.inputs) {
            const float expected = function.library(input);
            const float value = function.portable(input);
            EXPECT_EQ(Bits(value), std::isnan(expected) ? Bits(kNaN) : Bits(expected))
                << Describe(input, value);
        }
    }
    // Signed zeros choose the quadrant: atan2(0, 0) is 0, but atan2(0, -0) is pi and atan2(-0, -0)
    // is -pi.
    const float specials[] = {0.0f, -0.0f, 1, -1, kInfinity, -kInfinity, kNaN};
    for (const float y : specials) {
        for (const float x : specials) {
            const float expected = std::atan2(y, x);
            EXPECT_EQ(Bits(portable::Atan2(y, x)), std::isnan(expected) ? Bits(kNaN) : Bits(expected))
                << "Atan2(" << y << ", " << x << ")";
        }
    }
}

// Outputs worked out once. Every build must give these very bits; one that gives others would
// play a battle to another state hash.
TEST(PortableMath, GivesThePinnedBitsOnEveryBuild) {
    struct Pin {
        const char* name;
        float (*function)(float);
        uint32_t input;
        uint32_t output;
    };
    // Some signs and roundings are worth checking by hand. The float nearest pi lies slightly
    // above it, so its sine is a small negative number. 2^-149.5 is about 0.71 of the least
    // subnormal, nearer to it than to zero, so it rounds up to bits 1.
    const Pin pins[] = {
        {"Sin", portable::Sin, 0x3f000000u, 0x3ef57744u},    // 0.5
        {"Sin", portable::Sin, 0xc0000000u, 0xbf68c7b7u},    // -2
        {"Sin", portable::Sin, 0x3fc90fdbu, 0x3f800000u},    // pi/2
        {"Sin", portable::Sin, 0x40490fdbu, 0xb3bbbd2eu},    // pi: what its rounding leaves
        {"Sin", portable::Sin, 0x447a1000u, 0x3f70b812u},    // 1000.25
        {"Sin", portable::Sin, 0x492d0000u, 0x3e59a212u},    // 708608, just below the long reduction
        {"Sin", portable::Sin, 0x7149f2cau, 0xbf4a89b0u},    // 1e30
        {"Sin", portable::Sin, 0x7f7fffffu, 0xbf0599b3u},    // the largest float
        {"Cos", portable::Cos, 0x3f65c8fau, 0x3f1f9d07u},    // 2 pi / 7, the crowd's sampling turn
        {"Cos", portable::Cos, 0xc0f00000u, 0x3eb17a2fu},    // -7.5
        {"Cos", portable::Cos, 0x49800000u, 0x3f719d6du},    // 2^20, the first of the long reduction
        {"Cos", portable::Cos, 0x3727c5acu, 0x3f800000u},    // 1e-5
        {"Tan", portable::Tan, 0x3f400000u, 0x3f6e7d1bu},    // 0.75
        {"Tan", portable::Tan, 0x3fc90fdau, 0x4b4a1bdau},    // just below pi/2
        {"Tan", portable::Tan, 0xc2c80000u, 0x3f1653a7u},    // -100
        {"Asin", portable::Asin, 0x3e99999au, 0x3e9c00adu},  // 0.3
        {"Asin", portable::Asin, 0xbf7fbe77u, 0xbfc35650u},  // -0.999
        {"Acos", portable::Acos, 0x3f000000u, 0x3f860a92u},  // 0.5
        {"Acos", portable::Acos, 0xbf7ffffeu, 0x404907dbu},  // just above -1
        {"Exp2", portable::Exp2, 0x3e99999au, 0x3f9d9624u},  // 0.3
        {"Exp2", portable::Exp2, 0xc1280000u, 0x3a3504f3u},  // -10.5
        {"Exp2", portable::Exp2, 0xc3158000u, 0x00000001u},  // -149.5: the least subnormal
        {"Log2", portable::Log2, 0x40400000u, 0x3fcae00du},  // 3
        {"Log2", portable::Log2, 0x3f333333u, 0xbf03bb12u},  // 0.7
        {"Log2", portable::Log2, 0x000116c2u, 0xc304e08cu},  // 1e-40, a subnormal
    };
    for (const Pin& pin : pins) {
        const float value = pin.function(FromBits(pin.input));
        EXPECT_EQ(Bits(value), pin.output) << pin.name << " " << Describe(FromBits(pin.input), value);
    }
    struct PinOfTwo {
        uint32_t y, x, output;
    };
    // 1e-30 / 1e30 is 1e-60, far below half of 2^-149, so the angle rounds to +0.
    const PinOfTwo atan2Pins[] = {
        {0x3f800000u, 0x40000000u, 0x3eed6338u},  // (1, 2)
        {0xc0400000u, 0xbe800000u, 0xbfd3b43au},  // (-3, -0.25)
        {0x3a83126fu, 0xc0a00000u, 0x40490c94u},  // (0.001, -5)
        {0x0da24260u, 0x7149f2cau, 0x00000000u},  // (1e-30, 1e30): below the least float
        {0xc0e00000u, 0x3f000000u, 0xbfbfef40u},  // (-7, 0.5)
    };
    for (const PinOfTwo& pin : atan2Pins) {
        EXPECT_EQ(Bits(portable::Atan2(FromBits(pin.y), FromBits(pin.x))), pin.output)
            << "Atan2(" << FromBits(pin.y) << ", " << FromBits(pin.x) << ")";
    }
}

// The rotations built on these keep GLM's conventions (signs, order of the Euler angles), to
// within the last bits that the C library rounds differently.
TEST(PortableMath, RotationsKeepTheConventionsOfGlms) {
    // The fixed seed makes runs repeatable with one standard library; the distributions may yield
    // other values with another.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> angle(-400, 400);
    std::uniform_real_distribution<float> component(-1, 1);
    constexpr float kClose = 1e-5f;
    for (int i = 0; i < 200; ++i) {
        const float radians = glm::radians(angle(random));
        // The z of 1 keeps the vector from having zero length before it is normalized.
        const engine::Vector3 axis = glm::normalize(engine::Vector3(component(random), component(random), 1));
        const engine::Quaternion ours = engine::AngleAxis(radians, axis);
        const engine::Quaternion glms = glm::angleAxis(radians, axis);
        // Components are subtracted, so the quaternion's sign must match too: q and -q are the
        // same rotation but would differ by a length of 2.
        ASSERT_LT(glm::length(glm::vec4(ours.x - glms.x, ours.y - glms.y, ours.z - glms.z, ours.w - glms.w)),
                  kClose)
            << radians;

        // Dividing by 5 holds the pitch within 80 degrees, short of the 90 at which yaw and roll
        // can no longer be told apart.
        const engine::Vector3 degrees(angle(random) / 5, angle(random), angle(random));
        float yaw = 0, pitch = 0, roll = 0;
        glm::extractEulerAngleYXZ(glm::mat4_cast(engine::FromEuler(degrees)), yaw, pitch, roll);
        const engine::Vector3 euler = engine::ToEuler(engine::FromEuler(degrees));
        const engine::Vector3 glmEuler = glm::degrees(engine::Vector3(pitch, yaw, roll));
        for (int k = 0; k < 3; ++k) {
            // Angles a whole turn apart are equal, so the difference is counted in turns and must
            // be near an integer: 180 against -180 gives 1. The tolerance of 1e-6 turns is 0.00036
            // degrees.
            const float turns = (euler[k] - glmEuler[k]) / 360;
            ASSERT_NEAR(turns, std::round(turns), 1e-6f)
                << "angle " << k << " of " << degrees.x << ", " << degrees.y << ", " << degrees.z;
        }

        const engine::Quaternion from = engine::FromEuler({0, angle(random), 0});
        const engine::Quaternion to = engine::FromEuler({angle(random) / 5, angle(random), 0});
        // A step of a third of the angle between the two should land where slerp does at 1/3.
        const float step = engine::AngleBetween(from, to) / 3;
        const engine::Quaternion turned = engine::RotateTowards(from, to, step);
        const engine::Quaternion glmTurned = glm::slerp(from, to, 1.0f / 3);
        // The absolute value accepts q and -q alike. The dot product is the cosine of half the
        // angle between them, so 1 - 1e-5 allows about half a degree.
        ASSERT_GT(std::abs(glm::dot(turned, glmTurned)), 1 - kClose);
    }
}

}  // namespace
