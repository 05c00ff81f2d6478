/*
 * Keeps a text widget's string in two forms: as given, and as the runs ParseColorTags makes of it.
 * SetText renews both together, so Load hands its string to SetText rather than storing it
 * directly. PlainText and ColorOf then work on the runs alone.
 */
#include "engine_interfaces/ui/Text.h"

#include "platform/ui/WidgetJson.h"

namespace engine {

void Text::SetText(std::string text) {
    // Parsing has to come before the move, which leaves `text` with unspecified contents.
    _runs = ParseColorTags(text);
    _text = std::move(text);
}

std::string Text::PlainText() const {
    std::string shown;
    for (const TextRun& run : _runs) {
        shown += run.text;
    }
    return shown;
}

Vector4 Text::ColorOf(const TextRun& run) const {
    if (!run.color) {
        return GetColor();
    }
    // The tag's alpha is scaled by the widget's: 0.5 in the tag with Alpha() at 0.5 gives 0.25.
    return {Vector3(*run.color), run.color->a * Alpha()};
}

void Text::Load(const nlohmann::json& properties) {
    LoadColor(properties, "Text");
    const WidgetJson json(properties, "Text", *this);
    std::string text;
    if (json.Read("text", text)) {
        SetText(std::move(text));
    }
    json.Read("fontSize", _fontSize);
    json.ReadName("align",
                  {{"upper-left", TextAlignment::UpperLeft},
                   {"upper-center", TextAlignment::UpperCenter},
                   {"upper-right", TextAlignment::UpperRight},
                   {"middle-left", TextAlignment::MiddleLeft},
                   {"middle-center", TextAlignment::MiddleCenter},
                   {"middle-right", TextAlignment::MiddleRight},
                   {"lower-left", TextAlignment::LowerLeft},
                   {"lower-center", TextAlignment::LowerCenter},
                   {"lower-right", TextAlignment::LowerRight}},
                  _alignment);
}

}  // namespace engine
