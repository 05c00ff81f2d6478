#pragma once
// The components a frame system ticks, in the order they joined. Removal during a pass only
// clears the slot (the pass may be walking the list); the gaps are closed after it. Components
// that join during a pass are ticked from the next one.

#include <algorithm>
#include <vector>

namespace engine {

template <class T>
class ComponentList {
public:
    void Add(T* component) { _items.push_back(component); }

    void Remove(T* component) {
        auto found = std::find(_items.begin(), _items.end(), component);
        if (found != _items.end()) {
            *found = nullptr;
            _hasGaps = true;
        }
    }

    /// Calls `tick(component)` for every member present when the pass starts and still there.
    template <class Tick>
    void ForEach(Tick&& tick) {
        const size_t count = _items.size();
        for (size_t i = 0; i < count; ++i) {
            if (T* component = _items[i]) {
                tick(*component);
            }
        }
        if (_hasGaps) {
            std::erase(_items, nullptr);
            _hasGaps = false;
        }
    }

private:
    std::vector<T*> _items;
    bool _hasGaps = false;
};

}  // namespace engine
