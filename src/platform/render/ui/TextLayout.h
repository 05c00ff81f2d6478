#pragma once
// Places the glyphs of a text's coloured runs in its rectangle: lines broken at '\n' and,
// when the rectangle has a width, wrapped to it; each line aligned left, centred or right, and
// the block of lines aligned to the top, middle or bottom. A text taller than its rectangle
// runs over it (nothing is cut); a word or number longer than a line is broken where it
// passes the width.
//
// Wrapping breaks after a space (the spaces at the break are dropped) or between two CJK
// characters, and never before closing punctuation such as "，" or "。".
//
// All lengths are in one unit of the caller's choosing (the renderer uses the pixels of the
// font size the glyphs are drawn at), y up.

#include "engine_interfaces/Math.h"
#include "engine_interfaces/ui/ColorTags.h"
#include "engine_interfaces/ui/Text.h"

#include <vector>

namespace engine {

/// The font's measures the layout needs.
class GlyphMetricsSource {
public:
    virtual ~GlyphMetricsSource() = default;
    /// How far the pen moves after `codepoint` (a missing glyph advances by its box).
    virtual float Advance(char32_t codepoint) = 0;
    /// Distance between the baselines of two lines.
    virtual float LineHeight() const = 0;
    /// Height of the line above its baseline.
    virtual float Ascent() const = 0;
};

/// A glyph to draw: its pen position on its baseline.
struct PlacedGlyph {
    char32_t codepoint = 0;
    Vector2 pen;        ///< x of the pen, y of the baseline
    size_t run = 0;     ///< index of the run it belongs to (for its colour)
};

struct TextBox {
    Vector2 min;  ///< bottom-left corner
    Vector2 max;  ///< top-right corner; a box without width does not wrap
    TextAlignment alignment = TextAlignment::MiddleCenter;
};

/// The glyphs of `runs` laid out in `box`; spaces and line breaks take room but give no glyph.
std::vector<PlacedGlyph> LayOutText(const std::vector<TextRun>& runs, const TextBox& box,
                                    GlyphMetricsSource& metrics);

}  // namespace engine
