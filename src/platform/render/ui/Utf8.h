#pragma once
// UTF-8 text to code points, for laying out glyphs.

#include <string>
#include <string_view>

namespace engine {

/// The code points of `text`. A malformed sequence (a stray continuation byte, a cut-off or
/// overlong sequence, a surrogate or a value past U+10FFFF) becomes one U+FFFD per bad byte run,
/// and decoding goes on after it.
std::u32string DecodeUtf8(std::string_view text);

}  // namespace engine
