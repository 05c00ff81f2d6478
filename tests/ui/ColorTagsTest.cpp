/*
 * Checks how text with colour tags is cut into runs of one colour, and how a text widget then
 * colours those runs. The first test calls the parser directly with a table of texts, covering
 * nesting, merging and malformed tags. The second goes through a Text component, which needs a
 * live world, and combines the colours from the tags with the widget's own. The PrintTo overload
 * is placed in the engine namespace so that GoogleTest finds it by argument-dependent lookup.
 */
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/ui/ColorTags.h"
#include "engine_interfaces/ui/Text.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace engine {
// Readable failures: the run's text and colour.
void PrintTo(const TextRun& run, std::ostream* out) {
    *out << '"' << run.text << '"';
    // A run outside any tag has no colour of its own, so only its text is printed.
    if (run.color) {
        *out << " (" << run.color->r << ", " << run.color->g << ", " << run.color->b << ", " << run.color->a
             << ")";
    }
}
}  // namespace engine

using engine::TextRun;
using engine::Vector4;

namespace {

// Each channel is a two-digit hex byte divided by 255; a tag with six digits gets alpha 1.
const Vector4 kGreen{0x52 / 255.0f, 0xA9 / 255.0f, 0x45 / 255.0f, 1};
const Vector4 kBlue{0x39 / 255.0f, 0xA0 / 255.0f, 0xCD / 255.0f, 1};
const Vector4 kRed{1, 0, 0, 1};
// The fourth pair of digits is the alpha: 0x80 is 128, and 128 / 255 is about 0.502.
const Vector4 kHalfRed{1, 0, 0, 0x80 / 255.0f};
const std::optional<Vector4> kPlain;

TEST(ColorTags, TextsSplitIntoColouredRuns) {
    struct Case {
        std::string text;
        std::vector<TextRun> runs;
    };
    // An empty text gives no runs at all, not one empty run. The row with "-F0000" has the right
    // length, but a sign is not a hex digit, though common number parsers would accept it.
    const std::vector<Case> cases = {
        {"300", {{"300", kPlain}}},
        {"", {}},
        // The population limit: the stage limit in green, the rank bonus in blue.
        {"<color=#52A945>20</color><color=#39A0CD>+5</color>", {{"20", kGreen}, {"+5", kBlue}}},
        {"当前第 <color=#0BFE04>3</color> 波",
         {{"当前第 ", kPlain},
          {"3", Vector4(0x0B / 255.0f, 0xFE / 255.0f, 0x04 / 255.0f, 1)},
          {" 波", kPlain}}},
        {"<color=#ff0000>lower-case hex</color>", {{"lower-case hex", kRed}}},
        {"<color=#FF000080>half</color>", {{"half", kHalfRed}}},
        // Nested: the inner colour wins, the outer returns after it.
        {"<color=#FF0000>a<color=#52A945>b</color>c</color>d",
         {{"a", kRed}, {"b", kGreen}, {"c", kRed}, {"d", kPlain}}},
        // Unclosed: the colour runs to the end.
        {"x<color=#52A945>20", {{"x", kPlain}, {"20", kGreen}}},
        // Tags that change nothing leave one run; empty tags leave none.
        {"<color=#FF0000>a</color><color=#FF0000>b</color>", {{"ab", kRed}}},
        {"<color=#FF0000></color>", {}},
        // Malformed tags are shown as written.
        {"<color=#12>x</color>", {{"<color=#12>x</color>", kPlain}}},
        {"<color=#GG0000>x", {{"<color=#GG0000>x", kPlain}}},
        {"<color=red>x", {{"<color=red>x", kPlain}}},
        {"<color=#FF0000 x", {{"<color=#FF0000 x", kPlain}}},
        {"<color=>x", {{"<color=>x", kPlain}}},
        {"</color>stray", {{"</color>stray", kPlain}}},
        {"a<b>c</b>", {{"a<b>c</b>", kPlain}}},
        {"<color=#FF0000>a</color></color>", {{"a", kRed}, {"</color>", kPlain}}},
        {"<", {{"<", kPlain}}},
        {"<color=#-F0000>x", {{"<color=#-F0000>x", kPlain}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::ParseColorTags(c.text), c.runs) << c.text;
    }
}

TEST(ColorTags, TextFadesTaggedRunsWithItsOwnAlpha) {
    engine::World world;
    auto* text = engine::GameObject::Create("Limit")->AddComponent<engine::Text>();
    text->SetText("<color=#52A945>20</color>+5");
    EXPECT_EQ(text->PlainText(), "20+5");
    text->SetColor({1, 1, 1, 0.5f});
    ASSERT_EQ(text->Runs().size(), 2u);
    // The tag decides red, green and blue, while the widget's alpha still applies: the tag's 1
    // comes out as 0.5. The untagged run takes the widget's colour whole.
    EXPECT_EQ(text->ColorOf(text->Runs()[0]), Vector4(kGreen.r, kGreen.g, kGreen.b, 0.5f));
    EXPECT_EQ(text->ColorOf(text->Runs()[1]), Vector4(1, 1, 1, 0.5f));
}

}  // namespace
