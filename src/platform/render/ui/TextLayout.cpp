/*
 * Turns text runs into glyph positions in two passes: BreakLines decodes the runs and feeds the
 * characters to one LineBreaker, then LayOutText places the finished lines in the box. A line can
 * span several runs, so each character carries its run index and its advance along. Spaces stay in
 * the lines for the pen to step over, although those at a line's end are not counted in its width.
 */
#include "platform/render/ui/TextLayout.h"

#include "platform/render/ui/Utf8.h"

#include <optional>
#include <string_view>

namespace engine {
namespace {

struct LaidChar {
    char32_t codepoint;
    size_t run;
    float advance;
};

using Line = std::vector<LaidChar>;

bool IsSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x3000;
}

// The ranges also take in kana, CJK punctuation and fullwidth forms, so lines may break beside
// those too; Hangul syllables (from U+AC00) lie outside them.
bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}

bool ClosesPhrase(char32_t c) {
    static constexpr std::u32string_view kClosing = U"，。、；：！？）》」』”’】〕…,.;:!?)";
    return kClosing.find(c) != std::u32string_view::npos;
}

/// Whether a line may end between `before` and `after`.
bool CanBreakBetween(char32_t before, char32_t after) {
    // Tested first, so that closing punctuation stays with what precedes it even after a space or
    // a CJK character.
    if (ClosesPhrase(after)) {
        return false;
    }
    return IsSpace(before) || IsCjk(before) || IsCjk(after);
}

float Width(const Line& line) {
    size_t end = line.size();
    // Trailing spaces do not count, so they neither force a wrap nor shift a centred or
    // right-aligned line.
    while (end > 0 && IsSpace(line[end - 1].codepoint)) {
        --end;
    }
    float width = 0;
    for (size_t i = 0; i < end; ++i) {
        width += line[i].advance;
    }
    return width;
}

/// Where `line` (too wide with its last character) should end: the last break opportunity,
/// else just before the last character.
size_t BreakPoint(const Line& line) {
    // For "abc def" too wide at 'f', the scan from the end stops at 4, between the space and 'd'.
    // With two or more characters the result is at least 1, so a wrap leaves something on the
    // finished line.
    for (size_t i = line.size() - 1; i > 0; --i) {
        if (CanBreakBetween(line[i - 1].codepoint, line[i].codepoint)) {
            return i;
        }
    }
    return line.size() - 1;
}

void DropLeadingSpaces(Line& line) {
    size_t start = 0;
    while (start < line.size() && IsSpace(line[start].codepoint)) {
        ++start;
    }
    line.erase(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(start));
}

class LineBreaker {
public:
    explicit LineBreaker(std::optional<float> maxWidth) : _maxWidth(maxWidth) {}

    void Add(const LaidChar& c) {
        if (c.codepoint == U'\n') {
            _lines.push_back(std::move(_current));
            // A moved-from vector has no guaranteed content, so it is cleared before reuse.
            _current.clear();
            return;
        }
        _current.push_back(c);
        // A lone character stays even when wider than the box, since there is nothing to split. A
        // space does not start a wrap, as it may turn out to be trailing.
        if (_maxWidth && _current.size() > 1 && !IsSpace(c.codepoint) && Width(_current) > *_maxWidth) {
            _wrap();
        }
    }

    std::vector<Line> Finish() {
        // The last line is kept even when empty, so empty text counts as one line and a final '\n'
        // adds a line to the block's height.
        _lines.push_back(std::move(_current));
        return std::move(_lines);
    }

private:
    void _wrap() {
        const size_t at = BreakPoint(_current);
        Line rest(_current.begin() + static_cast<std::ptrdiff_t>(at), _current.end());
        _current.resize(at);
        _lines.push_back(std::move(_current));
        // The character that caused the wrap is not a space, so the rest keeps at least that one.
        DropLeadingSpaces(rest);
        _current = std::move(rest);
    }

    std::optional<float> _maxWidth;
    std::vector<Line> _lines;
    Line _current;
};

float HorizontalShare(TextAlignment alignment) {
    switch (alignment) {
        case TextAlignment::UpperLeft:
        case TextAlignment::MiddleLeft:
        case TextAlignment::LowerLeft:
            return 0;
        case TextAlignment::UpperRight:
        case TextAlignment::MiddleRight:
        case TextAlignment::LowerRight:
            return 1;
        default:
            return 0.5f;
    }
}

float VerticalShare(TextAlignment alignment) {
    switch (alignment) {
        case TextAlignment::UpperLeft:
        case TextAlignment::UpperCenter:
        case TextAlignment::UpperRight:
            return 0;
        case TextAlignment::LowerLeft:
        case TextAlignment::LowerCenter:
        case TextAlignment::LowerRight:
            return 1;
        default:
            return 0.5f;
    }
}

std::vector<Line> BreakLines(const std::vector<TextRun>& runs, float boxWidth, GlyphMetricsSource& metrics) {
    LineBreaker breaker(boxWidth > 0 ? std::optional<float>(boxWidth) : std::nullopt);
    for (size_t run = 0; run < runs.size(); ++run) {
        for (const char32_t codepoint : DecodeUtf8(runs[run].text)) {
            // Dropped so that "\r\n" gives a single line break and '\r' takes no width.
            if (codepoint == U'\r') {
                continue;
            }
            breaker.Add({codepoint, run, codepoint == U'\n' ? 0.0f : metrics.Advance(codepoint)});
        }
    }
    return breaker.Finish();
}

}  // namespace

std::vector<PlacedGlyph> LayOutText(const std::vector<TextRun>& runs, const TextBox& box,
                                    GlyphMetricsSource& metrics) {
    const Vector2 size = box.max - box.min;
    const std::vector<Line> lines = BreakLines(runs, size.x, metrics);
    const float blockHeight = metrics.LineHeight() * static_cast<float>(lines.size());
    // A box 100 high with a block of 40 leaves 60 free; the middle share of 0.5 puts the top 30
    // below the box's upper edge. For a taller block the free space is negative, and a
    // middle-aligned one sticks out equally above and below.
    const float top = box.max.y - (size.y - blockHeight) * VerticalShare(box.alignment);
    std::vector<PlacedGlyph> glyphs;
    for (size_t index = 0; index < lines.size(); ++index) {
        const Line& line = lines[index];
        float penX = box.min.x + (size.x - Width(line)) * HorizontalShare(box.alignment);
        const float baseline = top - metrics.LineHeight() * static_cast<float>(index) - metrics.Ascent();
        for (const LaidChar& c : line) {
            if (!IsSpace(c.codepoint)) {
                glyphs.push_back({c.codepoint, {penX, baseline}, c.run});
            }
            penX += c.advance;
        }
    }
    return glyphs;
}

}  // namespace engine
