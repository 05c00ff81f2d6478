#pragma once
// The headquarters' hit points under the top counters, in both battle modes: a bar whose
// handle turns from green to yellow to red as the head bars do, and "current/full" beside it.
//
// Widgets under "RunningPanel/BaseHealth": "Bar" (a ScrollBar with its handle Image) and
// "Value" (Text), found under the canvas object given to Find.

#include <memory>

namespace engine {
class GameObject;
class Image;
class ScrollBar;
class Sprite;
class Text;
}  // namespace engine

class BaseHealthBar {
public:
    /// Finds the widgets; `half`, `quarter` and `little` are the handle sprites above 60 %,
    /// above 30 % and at 30 % or less (the HUD's Half, Quarter and Little).
    void Find(const engine::GameObject& root, std::shared_ptr<const engine::Sprite> half,
              std::shared_ptr<const engine::Sprite> quarter, std::shared_ptr<const engine::Sprite> little);
    /// Shows `current` of `full` hit points (the bar empty when `full` is not above 0).
    void Show(int current, int full);

    engine::ScrollBar* Bar() const { return _bar; }
    engine::Text* Value() const { return _value; }

private:
    engine::ScrollBar* _bar = nullptr;
    engine::Image* _handle = nullptr;
    engine::Text* _value = nullptr;
    std::shared_ptr<const engine::Sprite> _half;
    std::shared_ptr<const engine::Sprite> _quarter;
    std::shared_ptr<const engine::Sprite> _little;
};
