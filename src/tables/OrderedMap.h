#pragma once
// A map keyed by int that iterates in the order in which keys were added.
//
// The registry's tables are read in file order and every later reader walks them in that order
// (short sounds are loaded, wave lists are grouped, dumps are written by registration order),
// so a hash map alone would not do. Values live in a deque: a value's address never changes
// while the map lives, so records can point at records of another map. Entries are never
// removed or replaced; lookups are O(1) on average.

#include <cassert>
#include <cstddef>
#include <deque>
#include <unordered_map>
#include <utility>

template <class Value>
class OrderedMap {
public:
    struct Entry {
        int Key;
        Value Item;
    };
    using const_iterator = typename std::deque<Entry>::const_iterator;

    /// Adds `value` under `key` unless the key is already present (the first value stays).
    /// Returns the added value, or nullptr when the key was already present.
    const Value* TryAdd(int key, Value value) {
        if (_index.count(key) != 0) {
            return nullptr;
        }
        _index.emplace(key, _entries.size());
        _entries.push_back(Entry{key, std::move(value)});
        return &_entries.back().Item;
    }

    bool Contains(int key) const { return _index.count(key) != 0; }
    /// The value under `key`, or nullptr when the key is absent.
    const Value* Find(int key) const {
        auto found = _index.find(key);
        return found == _index.end() ? nullptr : &_entries[found->second].Item;
    }
    /// The value under `key`; the key must be present.
    const Value& At(int key) const {
        const Value* value = Find(key);
        assert(value != nullptr);
        return *value;
    }

    int Count() const { return static_cast<int>(_entries.size()); }
    bool Empty() const { return _entries.empty(); }
    const_iterator begin() const { return _entries.begin(); }
    const_iterator end() const { return _entries.end(); }

private:
    std::deque<Entry> _entries;
    std::unordered_map<int, size_t> _index;  ///< key -> position in _entries
};
