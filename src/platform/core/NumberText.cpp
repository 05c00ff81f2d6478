#include "engine_interfaces/NumberText.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace engine {
namespace {

// The shortest decimal digits that read back as `value` (finite, not zero), and the power of
// ten of the first digit: 0.0625f gives "625" and -2.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

// The C library's reading of `text` into a T, rounded once.
template <class T>
T ReadBack(const char* text, char** end = nullptr);
template <>
float ReadBack<float>(const char* text, char** end) {
    return std::strtof(text, end);
}
template <>
double ReadBack<double>(const char* text, char** end) {
    return std::strtod(text, end);
}

// `value` rounded to `digits` significant digits: the digits as a whole number and the power
// of ten of the first.
template <class T>
Decimal RoundedDecimal(T value, int digits) {
    char text[48];
    std::snprintf(text, sizeof(text), "%.*e", digits - 1, std::fabs(static_cast<double>(value)));
    Decimal decimal;
    const char* cursor = text;
    for (; *cursor != 'e'; ++cursor) {
        if (*cursor != '.') {
            decimal.digits += *cursor;
        }
    }
    decimal.exponent = std::atoi(cursor + 1);
    return decimal;
}

// The value of `decimal` one unit of its last digit away (`step` -1 or +1), with as many digits.
Decimal Neighbour(const Decimal& decimal, int step) {
    const int count = static_cast<int>(decimal.digits.size());
    long long lowest = 1;  // the smallest whole number of `count` digits
    for (int i = 1; i < count; ++i) {
        lowest *= 10;
    }
    long long whole = std::stoll(decimal.digits) + step;
    Decimal next{std::to_string(whole), decimal.exponent};
    if (whole < lowest) {  // 1000 - 1: one digit fewer, so one more 9 at the end
        next = {std::to_string(whole) + "9", decimal.exponent - 1};
    } else if (static_cast<int>(next.digits.size()) > count) {  // 999 + 1
        next = {next.digits.substr(0, count), decimal.exponent + 1};
    }
    return next;
}

// "1234e-5" for the digits 1234 whose first stands for 10^-2.
std::string WholeDigitsText(const Decimal& decimal) {
    return decimal.digits + "e" +
           std::to_string(decimal.exponent - static_cast<int>(decimal.digits.size()) + 1);
}

// Wide enough to tell apart two decimals that read back as the same double.
long double ValueOf(const Decimal& decimal) {
    return std::strtold(WholeDigitsText(decimal).c_str(), nullptr);
}

template <class T>
bool ReadsBackAs(const Decimal& decimal, T magnitude) {
    return ReadBack<T>(WholeDigitsText(decimal).c_str()) == magnitude;
}

// The fewest digits that read back as `value` (finite, not zero), and of those the closest to
// it. The digits rounded from the value are that, except next to a power of two, where the
// float below lies nearer than the one above and a neighbour of the rounded digits may read
// back where they do not.
template <class T>
Decimal ShortestDecimal(T value) {
    const T magnitude = std::fabs(value);
    const int maxDigits = std::numeric_limits<T>::max_digits10;
    for (int digits = 1; digits < maxDigits; ++digits) {
        const Decimal rounded = RoundedDecimal(magnitude, digits);
        if (ReadsBackAs(rounded, magnitude)) {
            return rounded;
        }
        const Decimal below = Neighbour(rounded, -1);
        const Decimal above = Neighbour(rounded, +1);
        const bool belowReads = ReadsBackAs(below, magnitude);
        const bool aboveReads = ReadsBackAs(above, magnitude);
        if (belowReads && aboveReads) {
            const long double exact = magnitude;
            return std::fabs(ValueOf(below) - exact) <= std::fabs(ValueOf(above) - exact) ? below : above;
        }
        if (belowReads || aboveReads) {
            return belowReads ? below : above;
        }
    }
    return RoundedDecimal(magnitude, maxDigits);
}

// The plain form of `value` whose shortest digits are `decimal`. A whole number is written
// with all its digits, exactly (33560232, not the shortest 33560230), as std::to_chars does.
template <class T>
std::string PlainText(T value, const Decimal& decimal) {
    const int count = static_cast<int>(decimal.digits.size());
    if (decimal.exponent < 0) {
        return "0." + std::string(-decimal.exponent - 1, '0') + decimal.digits;
    }
    if (decimal.exponent >= count - 1) {
        char text[64];
        std::snprintf(text, sizeof(text), "%.0f", std::fabs(static_cast<double>(value)));
        return text;
    }
    return decimal.digits.substr(0, decimal.exponent + 1) + "." + decimal.digits.substr(decimal.exponent + 1);
}

std::string ExponentText(const Decimal& decimal) {
    std::string text = decimal.digits.substr(0, 1);
    if (decimal.digits.size() > 1) {
        text += "." + decimal.digits.substr(1);
    }
    const int magnitude = std::abs(decimal.exponent);
    text += decimal.exponent < 0 ? "e-" : "e+";
    text += (magnitude < 10 ? "0" : "") + std::to_string(magnitude);
    return text;
}

template <class T>
std::string FormatShortest(T value) {
    const std::string sign = std::signbit(value) ? "-" : "";
    if (std::isnan(value)) {
        return sign + "nan";
    }
    if (std::isinf(value)) {
        return sign + "inf";
    }
    if (value == 0) {
        return sign + "0";
    }
    const Decimal decimal = ShortestDecimal(value);
    const std::string plain = PlainText(value, decimal);
    const std::string exponent = ExponentText(decimal);
    return sign + (plain.size() <= exponent.size() ? plain : exponent);
}

}  // namespace

std::string FormatFloat(float value) {
    return FormatShortest(value);
}

std::string FormatDouble(double value) {
    return FormatShortest(value);
}

namespace {

template <class T>
bool ParseDecimal(std::string_view text, T& value) {
    if (text.empty()) {
        return false;
    }
    const std::string_view unsigned_ = text.substr(text[0] == '-' ? 1 : 0);
    // strtod would also take blanks, '+' and hexadecimal numbers; the decimal form starts with
    // a digit, a point or a letter of "inf"/"nan".
    const bool hexadecimal = unsigned_.size() > 1 && unsigned_[0] == '0' && (unsigned_[1] | 0x20) == 'x';
    if (unsigned_.empty() || unsigned_[0] == '+' || unsigned_[0] == '-' || hexadecimal ||
        std::isspace(static_cast<unsigned char>(unsigned_[0]))) {
        return false;
    }
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    const T parsed = ReadBack<T>(copy.c_str(), &end);
    // The C library says ERANGE for a result below the normal numbers too; only a value that
    // overflowed or vanished to zero is out of range.
    const bool outOfRange = errno == ERANGE && (std::isinf(parsed) || parsed == 0);
    if (end != copy.c_str() + copy.size() || outOfRange) {
        return false;
    }
    value = parsed;
    return true;
}

}  // namespace

bool ParseFloat(std::string_view text, float& value) {
    return ParseDecimal(text, value);
}

bool ParseDouble(std::string_view text, double& value) {
    return ParseDecimal(text, value);
}

}  // namespace engine
