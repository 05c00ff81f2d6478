#include "platform/navigation/AgentGrid.h"

#include <algorithm>
#include <limits>

namespace engine {

void AgentGrid::Clear() {
    _items.clear();
    _added.clear();
}

void AgentGrid::Add(int index, const Vector3& position, float height, uint32_t layer) {
    _items.push_back({_cell(position.z), _cell(position.x), index, static_cast<int>(_items.size())});
    _added.push_back({position, height, layer, index});
}

void AgentGrid::Finish() {
    if (_lastOrder.size() == _items.size()) {
        _sortFromLastOrder();
    } else {
        std::sort(_items.begin(), _items.end(), Before{});
    }
    _lastOrder.clear();
    for (const Item& item : _items) {
        _lastOrder.push_back(item.added);
    }
    _indexCells();
    _fillEntries();
}

void AgentGrid::_fillEntries() {
    _entries.clear();
    for (const Item& item : _items) {
        _entries.push_back(_added[static_cast<size_t>(item.added)]);
    }
}

void AgentGrid::_indexCells() {
    _cellStarts.clear();
    if (_items.empty()) {
        return;
    }
    const auto [least, most] = std::minmax_element(
        _items.begin(), _items.end(), [](const Item& a, const Item& b) { return a.column < b.column; });
    _firstRow = _items.front().row;
    _firstColumn = least->column;
    const long long rows = static_cast<long long>(_items.back().row) - _firstRow + 1;
    const long long columns = static_cast<long long>(most->column) - _firstColumn + 1;
    // The table is built every step: a few far-off agents must not make it huge.
    const long long cellLimit = 8 * static_cast<long long>(_items.size()) + 64;
    if (rows > cellLimit || columns > cellLimit || rows * columns > cellLimit) {
        return;
    }
    _rows = static_cast<int>(rows);
    _columns = static_cast<int>(columns);
    // Items go by row, then column: their cell numbers, row by row, only grow.
    const size_t cells = static_cast<size_t>(rows * columns);
    _cellStarts.resize(cells + 1);
    size_t cell = 0;
    for (size_t i = 0; i < _items.size(); ++i) {
        for (const size_t own = static_cast<size_t>(_tableCell(_items[i])); cell <= own; ++cell) {
            _cellStarts[cell] = static_cast<int>(i);
        }
    }
    std::fill(_cellStarts.begin() + static_cast<long long>(cell), _cellStarts.end(), static_cast<int>(_items.size()));
}

void AgentGrid::_sortFromLastOrder() {
    // Agents move little in a step: put in the previous step's order, the items are nearly
    // sorted and an insertion sort finishes in about one pass. Should the agents have changed
    // much, a full sort takes over. Either way the order depends on the keys alone.
    _unsorted.swap(_items);
    _items.clear();
    for (int added : _lastOrder) {
        _items.push_back(_unsorted[added]);
    }
    const size_t budget = 8 * _items.size();
    size_t shifts = 0;
    for (size_t i = 1; i < _items.size(); ++i) {
        const Item moving = _items[i];
        size_t place = i;
        for (; place > 0 && Before{}(moving, _items[place - 1]); --place) {
            _items[place] = _items[place - 1];
        }
        _items[place] = moving;
        shifts += i - place;
        if (shifts > budget) {
            std::sort(_items.begin(), _items.end(), Before{});
            return;
        }
    }
}

AgentGrid::Span AgentGrid::_searchSpan(int row, int firstColumn, int lastColumn) const {
    const Item key{row, firstColumn, std::numeric_limits<int>::max(), 0};
    const Item* items = _items.data();
    const Item* end = items + _items.size();
    const Item* begin = std::lower_bound(items, end, key, Before{});
    const Item* past = begin;
    while (past != end && past->row == row && past->column <= lastColumn) {
        ++past;
    }
    return {static_cast<int>(begin - items), static_cast<int>(past - items)};
}

}  // namespace engine
