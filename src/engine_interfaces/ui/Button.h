#pragma once
// A button: runs its listeners when pressed (by the input layer on a tap, by tests directly).
//
// Listeners run in the order they were added. A listener may add or remove listeners, or
// destroy the button, while a press runs: removed listeners that have not run yet are skipped,
// added ones wait for the next press, and a destroyed button runs no further listener.
//
// Template entry: { "type": "Button", "interactable": true }  (default true)

#include "engine_interfaces/Component.h"

#include <functional>
#include <utility>
#include <vector>

namespace engine {

class Button final : public Component {
public:
    using Listener = std::function<void()>;

    /// Adds a listener; returns a token (above 0) for RemoveListener.
    int AddListener(Listener listener);
    /// Removes the listener of `token`; unknown tokens are ignored.
    void RemoveListener(int token);
    void RemoveAllListeners();
    int ListenerCount() const { return static_cast<int>(_listeners.size()); }

    /// A button that is not interactable ignores presses (the drawing shows it dimmed).
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool interactable) { _interactable = interactable; }
    /// True when a press would be taken: interactable, enabled and shown in the hierarchy.
    bool CanClick() const;

    /// Presses the button: runs every listener. False, and nothing runs, when !CanClick().
    bool Click();

    void Load(const nlohmann::json& properties) override;

private:
    bool _isListening(int token) const;

    std::vector<std::pair<int, Listener>> _listeners;
    int _nextToken = 1;
    bool _interactable = true;
};

}  // namespace engine
