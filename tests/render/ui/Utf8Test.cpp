#include "platform/render/ui/Utf8.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

struct Utf8Case {
    std::string bytes;
    std::u32string codepoints;
};

TEST(Utf8Test, DecodesAndReplacesBadSequences) {
    const Utf8Case cases[] = {
        {"ab", U"ab"},
        {"资金", U"\u8D44\u91D1"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"a\x80" "b", U"a\uFFFDb"},                  // stray continuation byte
        {"\xE8\xB5", U"\uFFFD"},                      // cut off at the end
        {"\xE8\xB5" "a", U"\uFFFDa"},                 // cut off before a new character
        {"\xC0\xAF", U"\uFFFD"},                      // overlong '/'
        {"\xED\xA0\x80", U"\uFFFD"},                  // a surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD"},              // past U+10FFFF
        {"\xFF" "a", U"\uFFFDa"},                     // never a lead byte
    };
    for (const Utf8Case& c : cases) {
        EXPECT_EQ(DecodeUtf8(c.bytes), c.codepoints) << testing::PrintToString(c.bytes);
    }
}

}  // namespace
}  // namespace engine
