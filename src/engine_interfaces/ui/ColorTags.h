#pragma once
// Colour tags in widget texts: "<color=#52A945>20</color><color=#39A0CD>+5</color>" shows 20 in
// green and +5 in blue.
//
//   <color=#RRGGBB> or <color=#RRGGBBAA>  starts a colour (hex digits in either case; without
//                                         alpha the colour is opaque)
//   </color>                              ends the latest colour still open
// Tags nest: the colour inside wins and the outer one returns after its </color>. A colour left
// open runs to the end of the text. Anything that is not one of these two tags exactly, such as
// a bad colour value, a tag without its '>', a stray </color> or another tag, is plain text and
// is shown as written.

#include "engine_interfaces/Math.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// A stretch of text in one colour.
struct TextRun {
    std::string text;
    /// [0..1 RGBA] the tag's colour; none for text outside every tag (the widget's own colour).
    std::optional<Vector4> color;
    bool operator==(const TextRun&) const = default;
};

/// Splits `text` into runs without the tags. Neighbouring runs of one colour are merged and
/// empty runs dropped; an empty text gives no run.
std::vector<TextRun> ParseColorTags(std::string_view text);

/// [0..1 RGBA] "#RRGGBB" or "#RRGGBBAA"; none for anything else.
std::optional<Vector4> ParseHexColor(std::string_view hex);

}  // namespace engine
