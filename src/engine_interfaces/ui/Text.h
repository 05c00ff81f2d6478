#pragma once
// A text widget. Its text may carry colour tags (ColorTags.h); the drawing backend draws the
// runs, each in its tag's colour or else in the widget's colour. A tag's alpha is multiplied
// by the widget's alpha, so fading the widget fades tagged runs too.
//
// Template entry (every key optional):
//   { "type": "Text", "text": "0", "color": "#FFFFFF", "fontSize": 32,
//     "align": "middle-center" }
// "align" is "upper-", "middle-" or "lower-" followed by "left", "center" or "right".
// Defaults: empty text, white, 24 reference units, middle-center.

#include "engine_interfaces/ui/ColorTags.h"
#include "engine_interfaces/ui/Graphic.h"

#include <string>
#include <vector>

namespace engine {

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

class Text final : public Graphic {
public:
    /// The text as set, tags included.
    const std::string& GetText() const { return _text; }
    void SetText(std::string text);
    /// The text as shown: tags taken out, malformed ones kept.
    std::string PlainText() const;
    /// The coloured runs of the text as shown.
    const std::vector<TextRun>& Runs() const { return _runs; }
    /// [0..1 RGBA] the colour `run` is drawn in.
    Vector4 ColorOf(const TextRun& run) const;

    /// [reference units] height of a line of text.
    float FontSize() const { return _fontSize; }
    void SetFontSize(float size) { _fontSize = size; }
    TextAlignment Alignment() const { return _alignment; }
    void SetAlignment(TextAlignment alignment) { _alignment = alignment; }

    void Load(const nlohmann::json& properties) override;

private:
    std::string _text;
    std::vector<TextRun> _runs;
    float _fontSize = 24;
    TextAlignment _alignment = TextAlignment::MiddleCenter;
};

}  // namespace engine
