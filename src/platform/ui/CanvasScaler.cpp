/*
 * Turns a screen size into a canvas scale by weighing its width and height ratios to a reference
 * resolution. The last screen and its factor are kept, so repeated reads skip the logarithms. Both
 * setters reset that screen to zero, a size answered before the lookup, and make every layout
 * stale.
 */
#include "engine_interfaces/ui/CanvasScaler.h"

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/PortableMath.h"
#include "engine_interfaces/ui/LayoutRect.h"
#include "platform/ui/WidgetJson.h"

#include <algorithm>
#include <cmath>

namespace engine {

void CanvasScaler::SetReferenceResolution(const Vector2& resolution) {
    // Written as a negation so that NaN is refused too; the old resolution then stays.
    if (!(resolution.x > 0 && resolution.y > 0)) {
        Log::Error("CanvasScaler \"" + Owner().Name() + "\": reference resolution must be positive, not " +
                   FormatFloat(resolution.x) + " x " + FormatFloat(resolution.y));
        return;
    }
    _referenceResolution = resolution;
    _lastScreen = {0, 0};
    LayoutRect::InvalidateAll();
}

void CanvasScaler::SetMatch(float match) {
    // NaN would pass through the clamp unchanged, so it becomes 0, which means width alone.
    _match = std::isnan(match) ? 0.0f : std::clamp(match, 0.0f, 1.0f);
    _lastScreen = {0, 0};
    LayoutRect::InvalidateAll();
}

float CanvasScaler::ScaleFactor(const Vector2& screen) const {
    if (!(screen.x > 0 && screen.y > 0)) {
        return 1;
    }
    if (screen == _lastScreen) {
        return _lastFactor;
    }
    // Blending in logarithms treats a ratio and its inverse alike.
    const float widthLog = portable::Log2(screen.x / _referenceResolution.x);
    const float heightLog = portable::Log2(screen.y / _referenceResolution.y);
    _lastScreen = screen;
    // With reference 800 x 600, screen 1600 x 600 and match 0.5, the logarithms are 1 and 0,
    // giving 2^0.5, about 1.41.
    _lastFactor = portable::Exp2(widthLog + (heightLog - widthLog) * _match);
    return _lastFactor;
}

Vector2 CanvasScaler::CanvasSize(const Vector2& screen) const {
    return screen / ScaleFactor(screen);
}

void CanvasScaler::Load(const nlohmann::json& properties) {
    const WidgetJson json(properties, "CanvasScaler", *this);
    Vector2 resolution;
    if (json.Read("referenceResolution", resolution)) {
        SetReferenceResolution(resolution);
    }
    float match = 0;
    if (json.Read("match", match)) {
        // SetMatch would clamp silently; here the value is reported and the match kept.
        if (match < 0 || match > 1) {
            json.Error("match", "must be between 0 and 1");
        } else {
            SetMatch(match);
        }
    }
}

}  // namespace engine
