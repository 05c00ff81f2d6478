#pragma once
// How a canvas scales with the screen: it is designed at a reference resolution, and a real
// screen scales it by a factor between the width ratio and the height ratio.
//
//   factor = widthRatio^(1 − match) × heightRatio^match,
//   widthRatio = screen width / reference width, heightRatio = screen height / reference height
// (the ratios are blended in logarithms, so a screen twice as wide and half as high scales by
// 1 at match 0.5). The canvas size in reference units is the screen size / factor: match 0
// keeps the reference width exactly, match 1 the reference height.
//
// Template entry: { "type": "CanvasScaler", "referenceResolution": [1242, 2688], "match": 0.5 }
// Defaults: reference 1080 × 1920, match 0. A reference size of 0 or less, or a match outside
// 0..1, is logged and the default kept.

#include "engine_interfaces/Component.h"
#include "engine_interfaces/Math.h"

namespace engine {

class CanvasScaler final : public Component {
public:
    /// [reference units] the size the canvas is designed at.
    Vector2 ReferenceResolution() const { return _referenceResolution; }
    /// Ignored (logged) unless both sides are positive.
    void SetReferenceResolution(const Vector2& resolution);
    /// 0 matches the width, 1 the height; clamped to 0..1.
    float Match() const { return _match; }
    void SetMatch(float match);

    /// Screen pixels per reference unit for a screen of `screen` pixels; 1 for an empty screen.
    float ScaleFactor(const Vector2& screen) const;
    /// [reference units] the canvas size for a screen of `screen` pixels.
    Vector2 CanvasSize(const Vector2& screen) const;

    void Load(const nlohmann::json& properties) override;

private:
    Vector2 _referenceResolution{1080, 1920};
    float _match = 0;
    // Every rectangle read under the canvas asks for the factor; the screen rarely changes, so
    // the last answer is kept (a non-positive screen never matches a real one).
    mutable Vector2 _lastScreen{0, 0};
    mutable float _lastFactor = 1;
};

}  // namespace engine
