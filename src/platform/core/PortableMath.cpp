#include "engine_interfaces/PortableMath.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace engine::portable {
namespace {

// Constants rounded to the nearest double (worked out to 600 bits).
constexpr double kPi = 0x1.921fb54442d18p+1;
constexpr double kHalfPi = 0x1.921fb54442d18p+0;
constexpr double kQuarterPi = 0x1.921fb54442d18p-1;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double kLn2 = 0x1.62e42fefa39efp-1;
constexpr double kInverseLn2 = 0x1.71547652b82fep+0;
constexpr double kSqrt2 = 0x1.6a09e667f3bcdp+0;
// pi/2 as the sum of three parts: the first two are short enough (31 and 32 significant bits)
// that n times them is exact for every n below 2^21.
constexpr double kHalfPiHigh = 0x1.921fb544p+0;
constexpr double kHalfPiMiddle = 0x1.0b4611a6p-34;
constexpr double kHalfPiLow = 0x1.3198a2e037073p-69;
/// Below this the short reduction is exact enough; at and above it the long one takes over.
constexpr float kLongReductionFrom = 0x1p20f;
/// atan(k / 8) for k = 0 to 8.
constexpr double kAtanOfEighths[9] = {
    0.0,
    0x1.fd5ba9aac2f6ep-4,
    0x1.f5b75f92c80ddp-3,
    0x1.6f61941e4def1p-2,
    0x1.dac670561bb4fp-2,
    0x1.1e00babdefeb4p-1,
    0x1.4978fa3269ee1p-1,
    0x1.700a7c5784634p-1,
    0x1.921fb54442d18p-1,
};
/// The binary digits of 2/pi, 32 to a word, behind one word of zeros (the digits before the point).
constexpr uint32_t kTwoOverPiBits[10] = {
    0x00000000, 0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0,
    0xDB629599, 0x3C439041, 0xFE5163AB, 0xDEBBC561, 0xB7246E3A,
};

float NaN() {
    return std::numeric_limits<float>::quiet_NaN();
}

uint32_t BitsOf(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

/// 2^exponent for a normal double's exponent, [-1022, 1023].
double PowerOfTwo(int exponent) {
    const uint64_t bits = static_cast<uint64_t>(exponent + 1023) << 52;
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

/// The whole number nearest to `value` (halves to even), for |value| < 2^51: adding 1.5 * 2^52
/// leaves no bits below the point, and the addition rounds to nearest.
double NearestWhole(double value) {
    constexpr double kShift = 0x1.8p52;
    return (value + kShift) - kShift;
}

/// An angle as quarter turns and what is left: angle = quadrant * pi/2 + rest (mod 2 pi).
struct Reduced {
    double rest;   ///< [radians] in [-pi/4, pi/4]
    int quadrant;  ///< 0 to 3
};

/// For |angle| < kLongReductionFrom (so n < 2^20): angle - n * pi/2 with pi/2 in three parts,
/// the first two products and the first difference exact.
Reduced ReduceShort(double angle) {
    const double n = NearestWhole(angle * kTwoOverPi);
    const double rest = ((angle - n * kHalfPiHigh) - n * kHalfPiMiddle) - n * kHalfPiLow;
    return {rest, static_cast<int>(static_cast<int64_t>(n) & 3)};
}

/// The 128 binary digits of 2/pi from digit `first` on (digit 1 is the first after the point;
/// those at 0 and before are zeros), as four words, the most significant first.
void TwoOverPiDigits(int first, uint32_t window[4]) {
    const int from = first + 31;  // place in kTwoOverPiBits
    const int word = from / 32;
    const int shift = from % 32;
    for (int i = 0; i < 4; ++i) {
        const uint32_t high = kTwoOverPiBits[word + i] << shift;
        window[i] = shift == 0 ? high : high | kTwoOverPiBits[word + i + 1] >> (32 - shift);
    }
}

/// For a finite `magnitude` >= kLongReductionFrom: magnitude * 2/pi modulo 4, with the digits of
/// 2/pi that decide it. With magnitude = m * 2^e (m of 24 bits), digits of 2/pi worth 4 or more
/// once multiplied are dropped, and 128 digits from there on give the quadrant and a rest of far
/// more than double precision.
Reduced ReduceLong(float magnitude) {
    const uint32_t bits = BitsOf(magnitude);
    const uint64_t mantissa = (bits & 0x7FFFFF) | 0x800000;
    const int exponent = static_cast<int>(bits >> 23) - 150;
    // mantissa * window * 2^-126 is the angle in quarter turns, modulo 4.
    uint32_t window[4];
    TwoOverPiDigits(exponent - 1, window);
    uint32_t product[4];
    uint64_t carry = 0;
    for (int i = 3; i >= 0; --i) {
        const uint64_t term = mantissa * window[i] + carry;
        product[i] = static_cast<uint32_t>(term);
        carry = term >> 32;
    }
    const uint64_t high = static_cast<uint64_t>(product[0]) << 32 | product[1];
    const uint64_t low = static_cast<uint64_t>(product[2]) << 32 | product[3];
    // The top two bits count whole quarter turns; round to the nearest one (4 wraps to 0).
    const uint64_t quadrant = (high + (uint64_t{1} << 61)) >> 62;
    uint64_t fractionHigh = high - (quadrant << 62);  // two's complement, in [-2^61, 2^61)
    uint64_t fractionLow = low;
    const bool negative = (fractionHigh >> 63) != 0;
    if (negative) {
        fractionHigh = ~fractionHigh + (fractionLow == 0 ? 1 : 0);
        fractionLow = ~fractionLow + 1;
    }
    // Converted from the magnitude, so no cancellation loses digits.
    const double quarterTurns =
        (static_cast<double>(fractionHigh) * 0x1p64 + static_cast<double>(fractionLow)) * 0x1p-126;
    const double rest = quarterTurns * kHalfPi;
    return {negative ? -rest : rest, static_cast<int>(quadrant & 3)};
}

/// `angle`, finite, as quarter turns and a rest.
Reduced Reduce(float angle) {
    const float magnitude = std::abs(angle);
    if (magnitude < kLongReductionFrom) {
        return ReduceShort(angle);
    }
    const Reduced reduced = ReduceLong(magnitude);
    return angle < 0 ? Reduced{-reduced.rest, (4 - reduced.quadrant) & 3} : reduced;
}

// The series below are Taylor series with exact coefficients 1/k! or 1/k rounded to double;
// where they stop, the next term is below 2^-55 of the result for every argument they get.

/// c[0] + c[1] z + c[2] z^2 + ..., summed in pairs (c[0] + c[1] z) + (c[2] + c[3] z) z^2 and so on
/// (Estrin's scheme): the chain of operations that wait on each other is a few long, not N.
template <size_t N>
double Polynomial(double z, const double (&coefficients)[N]) {
    double terms[N];
    for (size_t i = 0; i < N; ++i) {
        terms[i] = coefficients[i];
    }
    for (size_t count = N; count > 1; count = (count + 1) / 2) {
        for (size_t i = 0; i < count / 2; ++i) {
            terms[i] = terms[2 * i] + terms[2 * i + 1] * z;
        }
        if (count % 2 == 1) {
            terms[count / 2] = terms[count - 1];
        }
        z *= z;
    }
    return terms[0];
}

/// sin(r) for |r| <= pi/4.
double SinSeries(double r) {
    if (r == 0) {
        return r;  // -0 too, which the sum would turn into +0
    }
    static constexpr double kTerms[] = {-1.0 / 6,        1.0 / 120,        -1.0 / 5040,         1.0 / 362880,
                                        -1.0 / 39916800, 1.0 / 6227020800, -1.0 / 1307674368000};
    const double r2 = r * r;
    return r + r * r2 * Polynomial(r2, kTerms);
}

/// cos(r) for |r| <= pi/4.
double CosSeries(double r) {
    static constexpr double kTerms[] = {
        -0.5,           1.0 / 24,        -1.0 / 720,         1.0 / 40320,
        -1.0 / 3628800, 1.0 / 479001600, -1.0 / 87178291200, 1.0 / 20922789888000};
    const double r2 = r * r;
    return 1 + r2 * Polynomial(r2, kTerms);
}

/// atan(y / x) for 0 <= y < x (x may be infinite): atan(k/8) of an eighth k/8 near y / x, plus
/// atan((y - x k/8) / (x + y k/8)), which is at most about 1/16. A float quotient picks the
/// eighth; the one division in double precision is the rest's.
double AtanBelowOne(double y, double x) {
    static constexpr double kTerms[] = {-1.0 / 3, 1.0 / 5, -1.0 / 7, 1.0 / 9, -1.0 / 11, 1.0 / 13};
    const int eighths = static_cast<int>(static_cast<float>(y) / static_cast<float>(x) * 8 + 0.5f);
    const double nearest = eighths * 0.125;
    // Without an eighth the rest is y / x itself (and an infinite x times 0 no NaN).
    const double u = eighths == 0 ? y / x : (y - x * nearest) / (x + y * nearest);
    const double u2 = u * u;
    return kAtanOfEighths[eighths] + (u + u * u2 * Polynomial(u2, kTerms));
}

/// The angle in [0, pi/2] of the point (x, y), x and y >= 0 (either may be infinite), not both 0.
double FirstQuadrantAngle(double x, double y) {
    if (y == x) {
        return kQuarterPi;  // infinite ones too
    }
    return y < x ? AtanBelowOne(y, x) : kHalfPi - AtanBelowOne(x, y);
}

/// sqrt(1 - x²) for |x| <= 1, as sqrt((1 - x)(1 + x)), which keeps its digits near ±1.
double Across(double x) {
    return std::sqrt((1 - x) * (1 + x));
}

/// e^u for |u| <= ln(2) / 2.
double ExpSeries(double u) {
    static constexpr double kTerms[] = {1,
                                        1,
                                        1.0 / 2,
                                        1.0 / 6,
                                        1.0 / 24,
                                        1.0 / 120,
                                        1.0 / 720,
                                        1.0 / 5040,
                                        1.0 / 40320,
                                        1.0 / 362880,
                                        1.0 / 3628800,
                                        1.0 / 39916800,
                                        1.0 / 479001600,
                                        1.0 / 6227020800};
    return Polynomial(u, kTerms);
}

/// ln(m) for m in [sqrt(1/2), sqrt(2)], as 2 atanh(s) with s = (m - 1) / (m + 1), |s| < 0.172.
double LnSeries(double m) {
    static constexpr double kTerms[] = {1.0 / 3,  1.0 / 5,  1.0 / 7,  1.0 / 9,  1.0 / 11,
                                        1.0 / 13, 1.0 / 15, 1.0 / 17, 1.0 / 19, 1.0 / 21};
    const double s = (m - 1) / (m + 1);
    const double s2 = s * s;
    return 2 * s + 2 * s * s2 * Polynomial(s2, kTerms);
}

double SinOf(const Reduced& angle) {
    switch (angle.quadrant) {
        case 0:
            return SinSeries(angle.rest);
        case 1:
            return CosSeries(angle.rest);
        case 2:
            return -SinSeries(angle.rest);
        default:
            return -CosSeries(angle.rest);
    }
}

double CosOf(const Reduced& angle) {
    return SinOf({angle.rest, (angle.quadrant + 1) & 3});
}

}  // namespace

float Sin(float radians) {
    return std::isfinite(radians) ? static_cast<float>(SinOf(Reduce(radians))) : NaN();
}

float Cos(float radians) {
    return std::isfinite(radians) ? static_cast<float>(CosOf(Reduce(radians))) : NaN();
}

void SinCos(float radians, float& sine, float& cosine) {
    if (!std::isfinite(radians)) {
        sine = cosine = NaN();
        return;
    }
    const Reduced angle = Reduce(radians);
    sine = static_cast<float>(SinOf(angle));
    cosine = static_cast<float>(CosOf(angle));
}

float Tan(float radians) {
    if (!std::isfinite(radians)) {
        return NaN();
    }
    const Reduced angle = Reduce(radians);
    const double sine = SinSeries(angle.rest);
    const double cosine = CosSeries(angle.rest);
    // A rest of 0 comes only from the angle 0: no other float is a whole number of quarter turns.
    return static_cast<float>((angle.quadrant & 1) == 0 ? sine / cosine : -cosine / sine);
}

float Atan2(float y, float x) {
    if (std::isnan(x) || std::isnan(y)) {
        return NaN();
    }
    double angle =
        y == 0 ? 0.0 : FirstQuadrantAngle(std::abs(static_cast<double>(x)), std::abs(static_cast<double>(y)));
    if (std::signbit(x)) {
        angle = kPi - angle;
    }
    const float magnitude = static_cast<float>(angle);
    return std::signbit(y) ? -magnitude : magnitude;
}

float Asin(float x) {
    if (!(std::abs(x) <= 1)) {
        return NaN();
    }
    // asin(x) = atan2(x, sqrt(1 - x²))
    const float magnitude = static_cast<float>(FirstQuadrantAngle(Across(x), std::abs(x)));
    return std::signbit(x) ? -magnitude : magnitude;
}

float Acos(float x) {
    if (!(std::abs(x) <= 1)) {
        return NaN();
    }
    // acos(x) = atan2(sqrt(1 - x²), x)
    const double angle = FirstQuadrantAngle(std::abs(x), Across(x));
    return static_cast<float>(std::signbit(x) ? kPi - angle : angle);
}

float Exp2(float x) {
    if (std::isnan(x)) {
        return NaN();
    }
    if (x >= 128) {
        return std::numeric_limits<float>::infinity();
    }
    if (x <= -150) {
        return 0;
    }
    const double whole = NearestWhole(x);
    const double fraction = x - whole;  // exact, in [-1/2, 1/2]
    return static_cast<float>(ExpSeries(fraction * kLn2) * PowerOfTwo(static_cast<int>(whole)));
}

float Log2(float x) {
    if (std::isnan(x) || x < 0) {
        return NaN();
    }
    if (x == 0) {
        return -std::numeric_limits<float>::infinity();
    }
    if (std::isinf(x)) {
        return x;
    }
    // As a double even a subnormal float is normal: x = m * 2^exponent, m in [1, 2).
    const double value = x;
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    int exponent = static_cast<int>(bits >> 52) - 1023;
    bits = (bits & ((uint64_t{1} << 52) - 1)) | uint64_t{1023} << 52;
    double m = 0;
    std::memcpy(&m, &bits, sizeof m);
    if (m > kSqrt2) {
        m *= 0.5;
        ++exponent;
    }
    return static_cast<float>(exponent + LnSeries(m) * kInverseLn2);
}

}  // namespace engine::portable
