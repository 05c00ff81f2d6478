// The number texts must match the standard library's exactly: the registry dump and the
// simulate report print through them, and both must read the same on every build.
#include "engine_interfaces/NumberText.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

std::string StandardText(float value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof(text), value);
    return std::string(text, result.ptr);
}

TEST(NumberTextTest, FormatFloatWritesWhatToCharsWrites) {
    auto expectSame = [](float value) {
        ASSERT_EQ(engine::FormatFloat(value), StandardText(value))
            << "bits " << std::bit_cast<uint32_t>(value);
    };
    // A spread over every exponent and mantissa of the finite floats, both signs.
    for (uint64_t bits = 0; bits < 0x7f800000u; bits += 23719) {
        expectSame(std::bit_cast<float>(static_cast<uint32_t>(bits)));
        expectSame(-std::bit_cast<float>(static_cast<uint32_t>(bits)));
    }
    // Powers of two, whose neighbours lie at unequal distances, and the table units' steps.
    for (int exponent = -149; exponent <= 127; ++exponent) {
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

TEST(NumberTextTest, ParseDoubleAcceptsWhatFromCharsAccepts) {
    const char* cases[] = {"0",   "300",   "-2.5", "1e3",   "1.5E-2", ".5",   "5.",     "inf",
                           "nan", "1e400", "",     " 1",    "+1",     "0x10", "1 ",     "1e",
                           "--1", "-",     "abc",  "1.2.3", "2e-3x",  "-inf", "1e-400", "Infinity"};
    for (const char* text : cases) {
        const std::string_view view(text);
        double standard = -7;
        const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), standard);
        const bool standardAccepts = error == std::errc() && end == view.data() + view.size();
        double ours = -7;
        EXPECT_EQ(engine::ParseDouble(view, ours), standardAccepts) << '"' << text << '"';
        if (standardAccepts && !std::isnan(standard)) {
            EXPECT_EQ(ours, standard) << '"' << text << '"';
        }
        if (!standardAccepts) {
            EXPECT_EQ(ours, -7) << "a refused text leaves the value as it was: \"" << text << '"';
        }
    }
}

}  // namespace
