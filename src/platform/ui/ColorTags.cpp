/*
 * Splits text with colour tags into runs of one colour each. ParseColorTags scans once, collecting
 * plain characters in a pending string and keeping the open colours on a stack, so tags nest and a
 * closing tag brings back the colour around it. A tag that does not parse stays in the text as
 * written.
 */
#include "engine_interfaces/ui/ColorTags.h"

#include <charconv>

namespace engine {
namespace {

constexpr std::string_view kOpen = "<color=";
constexpr std::string_view kClose = "</color>";

// Reads exactly two characters, so the caller must pass at least two; the check on the end rejects
// a pair such as "1g", where parsing stops early.
std::optional<float> HexByte(std::string_view digits) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + 2, value, 16);
    if (error != std::errc() || end != digits.data() + 2) {
        return std::nullopt;
    }
    return static_cast<float>(value) / 255.0f;
}

// Appends to the last run when it has the same colour, so tags that change nothing leave one run.
void AddText(std::vector<TextRun>& runs, std::string& pending, const std::optional<Vector4>& color) {
    if (pending.empty()) {
        return;
    }
    if (!runs.empty() && runs.back().color == color) {
        runs.back().text += pending;
    } else {
        runs.push_back({pending, color});
    }
    pending.clear();
}

}  // namespace

std::optional<Vector4> ParseHexColor(std::string_view hex) {
    if ((hex.size() != 7 && hex.size() != 9) || hex[0] != '#') {
        return std::nullopt;
    }
    // Alpha starts at 1 and keeps that value for the seven-character form, whose loop ends after
    // three channels.
    Vector4 color{1, 1, 1, 1};
    for (size_t channel = 0; channel * 2 + 1 < hex.size(); ++channel) {
        const std::optional<float> value = HexByte(hex.substr(1 + channel * 2, 2));
        if (!value) {
            return std::nullopt;
        }
        color[static_cast<int>(channel)] = *value;
    }
    return color;
}

std::vector<TextRun> ParseColorTags(std::string_view text) {
    std::vector<TextRun> runs;
    std::vector<Vector4> open;
    std::string pending;
    const auto current = [&open]() {
        return open.empty() ? std::nullopt : std::optional<Vector4>(open.back());
    };
    size_t i = 0;
    while (i < text.size()) {
        const std::string_view rest = text.substr(i);
        if (rest.starts_with(kOpen)) {
            const size_t end = rest.find('>');
            const std::optional<Vector4> color =
                end == std::string_view::npos ? std::nullopt
                                              : ParseHexColor(rest.substr(kOpen.size(), end - kOpen.size()));
            if (color) {
                // The pending text belongs to the colour in force before this tag, so it is
                // flushed before the stack changes: "a<color=#FF0000>b</color>c" gives an
                // uncoloured "a", a red "b" and an uncoloured "c".
                AddText(runs, pending, current());
                open.push_back(*color);
                i += end + 1;
                continue;
            }
        } else if (rest.starts_with(kClose) && !open.empty()) {
            AddText(runs, pending, current());
            open.pop_back();
            i += kClose.size();
            continue;
        }
        // Malformed opening tags and closing tags with nothing open also land here, one character
        // at a time, so a valid tag further on is still found.
        pending += text[i++];
    }
    AddText(runs, pending, current());
    return runs;
}

}  // namespace engine
