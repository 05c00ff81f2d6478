#pragma once
// Finding the widgets of a screen by path under the object that owns them. The screens are
// assets: a widget missing from one is logged with its path and left out (the code that uses
// it checks for null), never a crash.

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/ui/Text.h"

#include <string_view>

/// Writes "<owner>: widget <path> is missing" to the error log.
void LogMissingWidget(std::string_view owner, std::string_view path);

/// The object at `path` under `root` (shown or hidden), or null (logged).
inline engine::GameObject* FindWidgetObject(const engine::GameObject& root, std::string_view path,
                                            std::string_view owner) {
    engine::GameObject* found = root.FindByPath(path);
    if (!found) {
        LogMissingWidget(owner, path);
    }
    return found;
}

/// Component T on the object at `path` under `root`, or null (logged).
template <class T>
T* FindWidget(const engine::GameObject& root, std::string_view path, std::string_view owner) {
    engine::GameObject* found = root.FindByPath(path);
    T* widget = found ? found->GetComponent<T>() : nullptr;
    if (!widget) {
        LogMissingWidget(owner, path);
    }
    return widget;
}

/// Shows or hides the object of a widget; null is ignored.
inline void ShowWidget(engine::GameObject* object, bool shown) {
    if (object) {
        object->SetActive(shown);
    }
}
inline void ShowWidget(const engine::Component* widget, bool shown) {
    if (widget) {
        widget->Owner().SetActive(shown);
    }
}
/// Writes `value` into a text widget; null is ignored.
inline void WriteText(engine::Text* text, std::string value) {
    if (text) {
        text->SetText(std::move(value));
    }
}
/// True when the widget's object is active in its own right (its active flag).
inline bool IsWidgetShown(const engine::Component* widget) { return widget && widget->Owner().ActiveSelf(); }
