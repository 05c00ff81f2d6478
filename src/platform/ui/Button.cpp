/*
 * Keeps click listeners under tokens and calls them, in the order added, when a click arrives
 * while the button is active, enabled and interactable. Tokens come from a rising counter, so
 * removing one listener leaves the others' tokens valid.
 */
#include "engine_interfaces/ui/Button.h"

#include "platform/ui/WidgetJson.h"

#include <algorithm>

namespace engine {

int Button::AddListener(Listener listener) {
    const int token = _nextToken++;
    _listeners.emplace_back(token, std::move(listener));
    return token;
}

void Button::RemoveListener(int token) {
    std::erase_if(_listeners, [token](const auto& entry) { return entry.first == token; });
}

void Button::RemoveAllListeners() {
    _listeners.clear();
}

bool Button::CanClick() const {
    return _interactable && IsActiveAndEnabled();
}

bool Button::Click() {
    if (!CanClick()) {
        return false;
    }
    // A listener may change the list or destroy the button: run a copy, and check before each.
    const Handle<Button> self(this);
    const auto pressed = _listeners;
    for (const auto& [token, listener] : pressed) {
        if (!self) {
            break;
        }
        // A listener removed by an earlier one is skipped, and one added during the click waits
        // for the next.
        if (_isListening(token) && listener) {
            listener();
        }
    }
    // Means the click was accepted, even with no listeners or a button destroyed on the way.
    return true;
}

bool Button::_isListening(int token) const {
    return std::any_of(_listeners.begin(), _listeners.end(),
                       [token](const auto& entry) { return entry.first == token; });
}

void Button::Load(const nlohmann::json& properties) {
    WidgetJson(properties, "Button", *this).Read("interactable", _interactable);
}

}  // namespace engine
