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
        ForEach(tick, [](const T&) {});
    }

    /// The same, calling `ahead(component)` first for the member kAhead places further on, so
    /// that a pass over members spread across the heap can ask for their memory before it
    /// needs it.
    template <class Tick, class Ahead>
    void ForEach(Tick&& tick, Ahead&& ahead) {
        constexpr size_t kAhead = 8;
        const size_t count = _items.size();
        for (size_t i = 0; i < count; ++i) {
            if (i + kAhead < count && _items[i + kAhead]) {
                ahead(*_items[i + kAhead]);
            }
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
