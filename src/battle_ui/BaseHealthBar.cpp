/*
 * Finds the three headquarters widgets once, then turns a pair of hit point numbers into a bar
 * length, a handle colour and a text. Find has to run before Show has anything to draw on; a
 * widget that was not found is skipped while the others still update.
 */
#include "battle_ui/BaseHealthBar.h"

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/UI.h"
#include "shell/WidgetLookup.h"

#include <algorithm>
#include <string>

namespace {

constexpr const char* kOwner = "BaseHealthBar";

}  // namespace

void BaseHealthBar::Find(const engine::GameObject& root, std::shared_ptr<const engine::Sprite> half,
                         std::shared_ptr<const engine::Sprite> quarter,
                         std::shared_ptr<const engine::Sprite> little) {
    _bar = FindWidget<engine::ScrollBar>(root, "RunningPanel/BaseHealth/Bar", kOwner);
    _handle = FindWidget<engine::Image>(root, "RunningPanel/BaseHealth/Bar/Handle", kOwner);
    _value = FindWidget<engine::Text>(root, "RunningPanel/BaseHealth/Value", kOwner);
    _half = std::move(half);
    _quarter = std::move(quarter);
    _little = std::move(little);
}

void BaseHealthBar::Show(int current, int full) {
    // The casts keep the division from being a whole-number one: 150 of 200 gives 0.75, not 0.
    // Damage past zero and values above full are clamped to the ends of the bar.
    const float fraction =
        full > 0 ? std::clamp(static_cast<float>(current) / static_cast<float>(full), 0.0f, 1.0f) : 0.0f;
    if (_bar) {
        _bar->SetSize(fraction);
    }
    // The limits belong to the lower step: 30 of 100 shows _little, 31 and 60 show _quarter, 61
    // shows _half.
    if (_handle) {
        // The same steps as the head bars over the units.
        _handle->SetSprite(fraction <= 0.3f ? _little : fraction <= 0.6f ? _quarter : _half);
    }
    if (_value) {
        _value->SetText(std::to_string(std::max(0, current)) + "/" + std::to_string(full));
    }
}
