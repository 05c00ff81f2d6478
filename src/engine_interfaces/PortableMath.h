#pragma once
// Maths that gives the same bits on every build: the native game (glibc) and the browser build
// (musl) must play a battle to the same state hash, and their C libraries round sin, atan2, exp2
// and the like differently. Everything that reaches a battle's state (movement, turning, aim,
// rotations read from templates, the camera that turns taps into world points, the UI scale that
// decides which button a tap hits) calls these instead of std::sin and the rest.
//
// They are built from the operations IEEE 754 rounds exactly and that both builds perform alike:
// + - * / and sqrt in double precision, conversions, and comparisons (no fused multiply-adds: the
// build uses -ffp-contract=off). Each works in double precision (argument reduction, then a
// series that is far more accurate than a float needs) and rounds once to float at the end, so
// results are correctly rounded but for rare halfway-close cases: within 0.5 ulp plus about
// 2^-20 ulp of the true value.
//
// std::sqrt, std::floor, std::ceil, std::round, std::trunc, std::fmod, std::abs and std::ldexp
// need nothing here: IEEE defines their results exactly, so every C library gives the same bits.
// Drawing and sound may keep the C library's functions; their results never feed back.
//
// A NaN result is always the quiet NaN std::numeric_limits<float>::quiet_NaN().

namespace engine::portable {

/// Sine of `radians`, any finite float (huge ones reduced exactly); ±0 keeps its sign; NaN for
/// ±infinity and NaN.
float Sin(float radians);
/// Cosine of `radians`; NaN for ±infinity and NaN.
float Cos(float radians);
/// Sine and cosine at once, each bit for bit as Sin and Cos give them (one argument reduction).
void SinCos(float radians, float& sine, float& cosine);
/// Tangent of `radians`; ±0 keeps its sign; NaN for ±infinity and NaN.
float Tan(float radians);
/// Angle of the point (x, y) from the +x axis, radians in [-pi, pi], with the C library's rules
/// for zeros and infinities: atan2(±0, +0) = ±0, atan2(±0, -0) = ±pi, atan2(±y, -inf) = ±pi,
/// atan2(±inf, ±inf) = ±pi/4 or ±3pi/4. NaN when either is NaN.
float Atan2(float y, float x);
/// Arc sine, radians in [-pi/2, pi/2]; NaN outside [-1, 1].
float Asin(float x);
/// Arc cosine, radians in [0, pi]; NaN outside [-1, 1].
float Acos(float x);
/// 2 to the power `x`: exact for whole `x`; +infinity from 128 up, +0 from -150 down.
float Exp2(float x);
/// Base-2 logarithm: exact for powers of two; -infinity for ±0, NaN below 0.
float Log2(float x);

}  // namespace engine::portable
