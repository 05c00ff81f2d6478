// The number texts must match the standard library's exactly: the registry dump and the
// simulate report print through them, and both must read the same on every build.
#include "engine_interfaces/NumberText.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

// The reference text: to_chars without a format or precision writes the shortest text that reads
// back as the same value.
template <class T>
std::string StandardText(T value) {
    // Ample for the shortest form of a float or double, so the error code is not looked at.
    // to_chars writes no terminating zero; result.ptr marks the end.
    char text[64];
    const auto result = std::to_chars(text, text + sizeof(text), value);
    return std::string(text, result.ptr);
}

TEST(NumberTextTest, FormatFloatWritesWhatToCharsWrites) {
    // ASSERT_EQ returns from this lambda only, so the loops below go on after a mismatch.
    auto expectSame = [](float value) {
        ASSERT_EQ(engine::FormatFloat(value), StandardText(value))
            << "bits " << std::bit_cast<uint32_t>(value);
    };
    // A spread over every exponent and mantissa of the finite floats, both signs.
    for (uint64_t bits = 0; bits < 0x7f800000u; bits += 23719) {
        // The loop ends below 0x7f800000, the pattern of infinity. The stride gives about 90,000
        // values per sign, some 350 for each exponent.
        expectSame(std::bit_cast<float>(static_cast<uint32_t>(bits)));
        expectSame(-std::bit_cast<float>(static_cast<uint32_t>(bits)));
    }
    // Powers of two, whose neighbours lie at unequal distances, and the table units' steps.
    for (int exponent = -149; exponent <= 127; ++exponent) {
        // The exponents run from the smallest subnormal, 2^-149, to the largest power of two a
        // float holds.
        expectSame(std::ldexp(1.0f, exponent));
        expectSame(std::nextafter(std::ldexp(1.0f, exponent), 0.0f));
    }
    for (int hundredths = -100000; hundredths <= 100000; hundredths += 7) {
        expectSame(static_cast<float>(hundredths) / 100.0f);
        expectSame(static_cast<float>(hundredths) / 1000.0f);
    }
    for (float special : {0.0f, -0.0f, std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::denorm_min(), 1e20f, 123456789.0f, 1e-5f}) {
        expectSame(special);
    }
    EXPECT_EQ(engine::FormatFloat(std::numeric_limits<float>::quiet_NaN()), "nan");
}

TEST(NumberTextTest, FormatDoubleWritesWhatToCharsWrites) {
    // The fixed seed yields the same values on every run.
    std::mt19937_64 bits(7);
    for (int i = 0; i < 20000; ++i) {
        const double value = std::bit_cast<double>(bits());
        // Random bits can also form infinities and NaNs, which are left out here.
        if (std::isfinite(value)) {
            ASSERT_EQ(engine::FormatDouble(value), StandardText(value))
                << "bits " << std::bit_cast<uint64_t>(value);
        }
    }
    for (int exponent = -1074; exponent <= 1023; ++exponent) {
        ASSERT_EQ(engine::FormatDouble(std::ldexp(1.0, exponent)), StandardText(std::ldexp(1.0, exponent)));
    }
    for (double special : {0.0, -0.0, 0.1, 1e300, 123456789012345678.0, 1.0 / 3.0, 2.5e-7}) {
        EXPECT_EQ(engine::FormatDouble(special), StandardText(special));
    }
}

TEST(NumberTextTest, ParseFloatRoundsOnceAsFromCharsDoes) {
    // Halfway between two floats once rounded to a double first: read straight to float.
    for (const char* text : {"1.00000005960464477539062500001", "0.1", "3.4028235e38", "1e-45", "16777217"}) {
        // The first text lies just above 1 + 2^-24, the midpoint between 1 and the next float.
        // Read as a double it becomes exactly that midpoint, and rounding again to even gives 1;
        // read once it gives the next float.
        float standard = 0;
        std::from_chars(text, text + std::strlen(text), standard);
        float ours = 0;
        ASSERT_TRUE(engine::ParseFloat(text, ours)) << text;
        EXPECT_EQ(ours, standard) << text;
    }
}

TEST(NumberTextTest, ParseDoubleAcceptsWhatFromCharsAccepts) {
    const char* cases[] = {"0",     "300",   "-2.5",  "1e3",  "1.5E-2", ".5",       "5.",    "inf", "nan",
                           "1e400", "",      " 1",    "+1",   "0x10",   "1 ",       "1e",    "--1", "-",
                           "abc",   "1.2.3", "2e-3x", "-inf", "1e-400", "Infinity", "1e-310"};
    for (const char* text : cases) {
        const std::string_view view(text);
        double standard = -7;
        const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), standard);
        // from_chars stops at the first character it cannot use, so success alone is not enough:
        // "1e" reads as 1 and leaves the "e". Only a text used up to its end counts as accepted.
        const bool standardAccepts = error == std::errc() && end == view.data() + view.size();
        double ours = -7;
        EXPECT_EQ(engine::ParseDouble(view, ours), standardAccepts) << '"' << text << '"';
        // NaN equals nothing, itself included, so for "nan" only the acceptance is compared.
        if (standardAccepts && !std::isnan(standard)) {
            EXPECT_EQ(ours, standard) << '"' << text << '"';
        }
        if (!standardAccepts) {
            // None of the texts reads as -7, so a changed value cannot go unnoticed.
            EXPECT_EQ(ours, -7) << "a refused text leaves the value as it was: \"" << text << '"';
        }
    }
}

}  // namespace
