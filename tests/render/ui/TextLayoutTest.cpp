/*
 * Checks LayOutText, which turns runs of text into glyphs with pen positions inside a box.
 * FixedMetrics replaces a real font with round numbers, so each expected position can be worked
 * out by hand. Plain wraps a string as a single run, and Lines groups the placed glyphs back into
 * lines for the wrapping cases. The y axis points up, so later lines have smaller baselines.
 */
#include "platform/render/ui/TextLayout.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

// Latin characters 10 wide, CJK ones 20, lines 30 apart with the baseline 24 below the top.
class FixedMetrics : public GlyphMetricsSource {
public:
    // Full-width punctuation such as "，" lies above the limit too, so it is 20 wide like the
    // ideographs.
    float Advance(char32_t c) override { return c >= 0x2E80 ? 20.0f : 10.0f; }
    float LineHeight() const override { return 30; }
    float Ascent() const override { return 24; }
};

std::vector<TextRun> Plain(std::string text) {
    return {TextRun{std::move(text), std::nullopt}};
}

/// The laid-out text as lines of code points, read back from the baselines.
std::vector<std::u32string> Lines(const std::vector<PlacedGlyph>& glyphs) {
    std::vector<std::u32string> lines;
    float baseline = 0;
    for (const PlacedGlyph& glyph : glyphs) {
        if (lines.empty() || glyph.pen.y != baseline) {
            lines.emplace_back();
            baseline = glyph.pen.y;
        }
        lines.back() += glyph.codepoint;
    }
    return lines;
}

struct AlignCase {
    TextAlignment alignment;
    Vector2 firstPen;  ///< for "ab" in the box (0, 0)–(100, 90)
};

// The text is 20 wide and 30 high in a box of 100 × 90. Across, the pen starts at 0, (100 - 20) /
// 2 = 40 or 80. The top of the block is at 90, 60 or 30, and the baseline 24 below it at 66, 36 or
// 6.
TEST(TextLayoutTest, AlignsTheLineAndTheBlockInTheBox) {
    const AlignCase cases[] = {
        {TextAlignment::UpperLeft, {0, 66}},    {TextAlignment::UpperCenter, {40, 66}},
        {TextAlignment::UpperRight, {80, 66}},  {TextAlignment::MiddleLeft, {0, 36}},
        {TextAlignment::MiddleCenter, {40, 36}}, {TextAlignment::MiddleRight, {80, 36}},
        {TextAlignment::LowerLeft, {0, 6}},     {TextAlignment::LowerCenter, {40, 6}},
        {TextAlignment::LowerRight, {80, 6}},
    };
    FixedMetrics metrics;
    for (const AlignCase& c : cases) {
        const auto glyphs = LayOutText(Plain("ab"), {{0, 0}, {100, 90}, c.alignment}, metrics);
        ASSERT_EQ(glyphs.size(), 2u);
        EXPECT_EQ(glyphs[0].pen, c.firstPen) << static_cast<int>(c.alignment);
        EXPECT_EQ(glyphs[1].pen, c.firstPen + Vector2(10, 0));
    }
}

TEST(TextLayoutTest, BoxWithoutSizeCentresOnItsPoint) {
    FixedMetrics metrics;
    const auto glyphs = LayOutText(Plain("资金"), {{50, 50}, {50, 50}, TextAlignment::MiddleCenter}, metrics);
    ASSERT_EQ(glyphs.size(), 2u);
    // The two characters are 40 wide, so the pen starts 20 left of the point. This also shows that
    // a box of no width does not wrap: a single character on its line would start at 40.
    EXPECT_EQ(glyphs[0].pen, Vector2(30, 50 + 15 - 24));
}

TEST(TextLayoutTest, RunsKeepTheirIndexAcrossLines) {
    FixedMetrics metrics;
    // The four characters need 40 but the box is 25 wide, so only two fit on a line. Each glyph
    // must still point to its run by its place in this list.
    const std::vector<TextRun> runs{{"20", Vector4(0, 1, 0, 1)}, {"+5", Vector4(0, 0, 1, 1)}};
    const auto glyphs = LayOutText(runs, {{0, 0}, {25, 100}, TextAlignment::UpperLeft}, metrics);
    ASSERT_EQ(glyphs.size(), 4u);
    EXPECT_EQ(Lines(glyphs), (std::vector<std::u32string>{U"20", U"+5"}));
    EXPECT_EQ(glyphs[1].run, 0u);
    EXPECT_EQ(glyphs[2].run, 1u);
}

struct WrapCase {
    std::string name;
    std::string text;
    // Width of the box; 0 means that only newlines break the text.
    float width;
    std::vector<std::u32string> lines;
};

void PrintTo(const WrapCase& c, std::ostream* out) {
    *out << c.name;
}

class TextWrapTest : public testing::TestWithParam<WrapCase> {};

TEST_P(TextWrapTest, BreaksLinesWhereTheyMay) {
    FixedMetrics metrics;
    const WrapCase& c = GetParam();
    const auto glyphs = LayOutText(Plain(c.text), {{0, 0}, {c.width, 500}, TextAlignment::UpperLeft}, metrics);
    EXPECT_EQ(Lines(glyphs), c.lines);
    for (const PlacedGlyph& glyph : glyphs) {
        // Only the start of a glyph is checked here, not its right edge.
        EXPECT_TRUE(c.width == 0 || glyph.pen.x < c.width) << "a glyph starts past the box";
    }
}

// Spaces place no glyphs, which is why "ab cd ef gh" reads back as "abcdefgh". In the punctuation
// case three characters would fill the width of 60 exactly, but the comma would then begin the
// next line, so the character before it moves down as well. In the newline case the carriage
// return leaves no glyph and the blank line does not show up in Lines.
INSTANTIATE_TEST_SUITE_P(
    Wraps, TextWrapTest,
    testing::Values(WrapCase{"AtSpaces", "ab cd ef", 45, {U"ab", U"cd", U"ef"}},
                    WrapCase{"SpacesHangAtTheEnd", "abcd   ef", 40, {U"abcd", U"ef"}},
                    WrapCase{"BetweenChineseCharacters", "守住基地击退", 70, {U"守住基", U"地击退"}},
                    WrapCase{"NeverBeforeClosingPunctuation", "守住基，击退", 60, {U"守住", U"基，击", U"退"}},
                    WrapCase{"LongWordBrokenAtTheWidth", "abcdefgh", 30, {U"abc", U"def", U"gh"}},
                    WrapCase{"NewLines", "a\nb\r\n\nc", 0, {U"a", U"b", U"c"}},
                    WrapCase{"NoWidthNoWrap", "ab cd ef gh", 0, {U"abcdefgh"}}),
    [](const testing::TestParamInfo<WrapCase>& info) { return info.param.name; });

TEST(TextLayoutTest, EmptyLinesStillTakeTheirHeight) {
    FixedMetrics metrics;
    const auto glyphs = LayOutText(Plain("a\n\nb"), {{0, 0}, {100, 90}, TextAlignment::UpperLeft}, metrics);
    ASSERT_EQ(glyphs.size(), 2u);
    // The blank line between them puts the baselines two line heights apart, 2 × 30.
    EXPECT_FLOAT_EQ(glyphs[0].pen.y - glyphs[1].pen.y, 60);
}

TEST(TextLayoutTest, NoRunsNoGlyphs) {
    FixedMetrics metrics;
    EXPECT_TRUE(LayOutText({}, {{0, 0}, {100, 90}, TextAlignment::UpperLeft}, metrics).empty());
}

}  // namespace
}  // namespace engine
