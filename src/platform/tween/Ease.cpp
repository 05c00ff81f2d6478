/*
 * Maps a tween's progress to the fraction of the way its value has gone. EaseValue is the one
 * entry point: it settles both ends itself, then picks the curve by a switch, running either a
 * function defined here or a tweeny easing from 0 to 1. The sine, power and elastic functions rely
 * on those end checks, since several of them miss 0 or 1 slightly. No state is kept between calls,
 * and back and elastic curves may leave the 0 to 1 range on the way.
 */
#include "engine_interfaces/Tween.h"

#include "engine_interfaces/PortableMath.h"

#include <tweeny/easing.h>

namespace engine {
namespace {

// The eases that need a sine or a power, in the library's formulas but with PortableMath in
// place of the C library's sinf, cosf and powf, so that a tween moves things to the same bits
// on every build. The others are made of + - * / alone and come from the library.

constexpr float kPi = 3.14159265f;
constexpr float kElasticPeriod = 0.3f;
// The in-out curve runs over a doubled time scale, so its swing gets a longer period, 0.45.
constexpr float kElasticInOutPeriod = kElasticPeriod * 1.5f;

float InSine(float t) {
    return -portable::Cos(t * kPi / 2) + 1;
}
float OutSine(float t) {
    return portable::Sin(t * kPi / 2);
}
float InOutSine(float t) {
    return -0.5f * (portable::Cos(t * kPi) - 1);
}

// At t = 0 this gives 2^-10, about 0.001, not 0; EaseValue returns the exact 0 before calling it.
float InExpo(float t) {
    return portable::Exp2(10 * (t - 1));
}
float OutExpo(float t) {
    return -portable::Exp2(-10 * t) + 1;
}
float InOutExpo(float t) {
    t *= 2;
    if (t < 1) {
        return 0.5f * portable::Exp2(10 * (t - 1));
    }
    // Both halves meet at 0.5: for an input of 0.5 the doubled t is 1, and 0.5 * (-1 + 2) = 0.5.
    return 0.5f * (-portable::Exp2(-10 * (t - 1)) + 2);
}

/// The swing of an elastic ease of `period` at `t`.
float ElasticSwing(float t, float period) {
    // The quarter-period shift makes the sine -1 at t = 0, so OutElastic starts at 1 * -1 + 1 = 0
    // and InElastic, whose t is moved down by 1, ends at 1.
    return portable::Sin((t - period / 4) * (2 * kPi) / period);
}
float InElastic(float t) {
    t -= 1;
    return -(portable::Exp2(10 * t) * ElasticSwing(t, kElasticPeriod));
}
float OutElastic(float t) {
    return portable::Exp2(-10 * t) * ElasticSwing(t, kElasticPeriod) + 1;
}
float InOutElastic(float t) {
    t = t * 2 - 1;
    if (t < 0) {
        return -0.5f * (portable::Exp2(10 * t) * ElasticSwing(t, kElasticInOutPeriod));
    }
    return portable::Exp2(-10 * t) * ElasticSwing(t, kElasticInOutPeriod) * 0.5f + 1;
}
/// An elastic ease, which sits at its ends within a hair of them.
float Elastic(float (*ease)(float), float t) {
    if (t <= 0.00001f) {
        return 0;
    }
    // Close to the end the curve is cut short: InElastic at 0.999 would still be about 0.993, and
    // 1 is returned instead.
    return t >= 0.999f ? 1 : ease(t);
}

}  // namespace

float EaseValue(Ease ease, float t) {
    if (!(t > 0)) {
        return 0;  // NaN included
    }
    // Exactly 1 lets a finished tween land on its goal; OutExpo alone would stop at about 0.999.
    if (t >= 1) {
        return 1;
    }
    using E = tweeny::easing;
    switch (ease) {
        case Ease::Linear:
            return E::linear.run(t, 0.0f, 1.0f);
        case Ease::InSine:
            return InSine(t);
        case Ease::OutSine:
            return OutSine(t);
        case Ease::InOutSine:
            return InOutSine(t);
        case Ease::InQuad:
            return E::quadraticIn.run(t, 0.0f, 1.0f);
        case Ease::OutQuad:
            return E::quadraticOut.run(t, 0.0f, 1.0f);
        case Ease::InOutQuad:
            return E::quadraticInOut.run(t, 0.0f, 1.0f);
        case Ease::InCubic:
            return E::cubicIn.run(t, 0.0f, 1.0f);
        case Ease::OutCubic:
            return E::cubicOut.run(t, 0.0f, 1.0f);
        case Ease::InOutCubic:
            return E::cubicInOut.run(t, 0.0f, 1.0f);
        case Ease::InQuart:
            return E::quarticIn.run(t, 0.0f, 1.0f);
        case Ease::OutQuart:
            return E::quarticOut.run(t, 0.0f, 1.0f);
        case Ease::InOutQuart:
            return E::quarticInOut.run(t, 0.0f, 1.0f);
        case Ease::InQuint:
            return E::quinticIn.run(t, 0.0f, 1.0f);
        case Ease::OutQuint:
            return E::quinticOut.run(t, 0.0f, 1.0f);
        case Ease::InOutQuint:
            return E::quinticInOut.run(t, 0.0f, 1.0f);
        case Ease::InExpo:
            return InExpo(t);
        case Ease::OutExpo:
            return OutExpo(t);
        case Ease::InOutExpo:
            return InOutExpo(t);
        case Ease::InCirc:
            return E::circularIn.run(t, 0.0f, 1.0f);
        case Ease::OutCirc:
            return E::circularOut.run(t, 0.0f, 1.0f);
        case Ease::InOutCirc:
            return E::circularInOut.run(t, 0.0f, 1.0f);
        case Ease::InBack:
            return E::backIn.run(t, 0.0f, 1.0f);
        case Ease::OutBack:
            return E::backOut.run(t, 0.0f, 1.0f);
        case Ease::InOutBack:
            return E::backInOut.run(t, 0.0f, 1.0f);
        case Ease::InElastic:
            return Elastic(InElastic, t);
        case Ease::OutElastic:
            return Elastic(OutElastic, t);
        case Ease::InOutElastic:
            return Elastic(InOutElastic, t);
        case Ease::InBounce:
            return E::bounceIn.run(t, 0.0f, 1.0f);
        case Ease::OutBounce:
            return E::bounceOut.run(t, 0.0f, 1.0f);
        case Ease::InOutBounce:
            return E::bounceInOut.run(t, 0.0f, 1.0f);
    }
    // Reached only by a value outside the cases above, which then eases linearly.
    return t;
}

}  // namespace engine
