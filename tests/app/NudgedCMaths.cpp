// A stand-in for another C library, loaded into the game with LD_PRELOAD: each sine, arc
// tangent, power, logarithm and the like that the real C library does not give exactly comes
// out one ulp off, as another library's rounding may. A battle that depends on none of them
// plays to the same bits with and without it.
//
// Built as a shared library of its own (never linked into a test program: it replaces the C
// library's functions for the whole process).

#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

template <class Function>
Function Real(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

/// `value` with its last bit flipped, unless it is the exact result `exact` rounds to without
/// loss, or not finite.
template <class Float, class Uint>
Float Nudged(Float value, long double exact) {
    if (!std::isfinite(value) || static_cast<long double>(value) == exact) {
        return value;
    }
    Uint bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    bits ^= 1;
    std::memcpy(&value, &bits, sizeof bits);
    return value;
}

float NudgedFloat(float value, long double exact) {
    return Nudged<float, uint32_t>(value, exact);
}
double NudgedDouble(double value, long double exact) {
    return Nudged<double, uint64_t>(value, exact);
}

// Says once that it is in place, so that a test knows the preload took.
[[gnu::constructor]] void Announce() {
    std::fputs("nudged C maths loaded\n", stderr);
}

}  // namespace

// Each result is held against the real long double function's, which tells an exact result
// (kept, as every library gives it) from a rounded one (nudged).
#define NUDGE_ONE(name, wide)                                       \
    extern "C" float name##f(float x) noexcept {                    \
        static const auto real = Real<float (*)(float)>(#name "f"); \
        return NudgedFloat(real(x), wide(x));                       \
    }                                                               \
    extern "C" double name(double x) noexcept {                     \
        static const auto real = Real<double (*)(double)>(#name);   \
        return NudgedDouble(real(x), wide(x));                      \
    }
#define NUDGE_TWO(name, wide)                                              \
    extern "C" float name##f(float x, float y) noexcept {                  \
        static const auto real = Real<float (*)(float, float)>(#name "f"); \
        return NudgedFloat(real(x, y), wide(x, y));                        \
    }                                                                      \
    extern "C" double name(double x, double y) noexcept {                  \
        static const auto real = Real<double (*)(double, double)>(#name);  \
        return NudgedDouble(real(x, y), wide(x, y));                       \
    }

NUDGE_ONE(sin, sinl)
NUDGE_ONE(cos, cosl)
NUDGE_ONE(tan, tanl)
NUDGE_ONE(asin, asinl)
NUDGE_ONE(acos, acosl)
NUDGE_ONE(atan, atanl)
NUDGE_ONE(exp, expl)
NUDGE_ONE(exp2, exp2l)
NUDGE_ONE(log, logl)
NUDGE_ONE(log2, log2l)
NUDGE_ONE(log10, log10l)
NUDGE_ONE(cbrt, cbrtl)
NUDGE_TWO(atan2, atan2l)
NUDGE_TWO(pow, powl)
NUDGE_TWO(hypot, hypotl)

extern "C" void sincosf(float x, float* sine, float* cosine) noexcept {
    *sine = sinf(x);
    *cosine = cosf(x);
}
extern "C" void sincos(double x, double* sine, double* cosine) noexcept {
    *sine = sin(x);
    *cosine = cos(x);
}
