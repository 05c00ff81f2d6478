#include "platform/navigation/AgentGrid.h"

#include <algorithm>
#include <limits>

namespace engine {

void AgentGrid::Add(int index, const Vector3& position, float height, uint32_t layer) {
    _items.push_back(
        {_cell(position.z), _cell(position.x), index, static_cast<int>(_items.size()), position, height, layer});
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
    _indexRows();
}

void AgentGrid::_indexRows() {
    _rowStarts.clear();
    if (_items.empty()) {
        return;
    }
    _firstRow = _items.front().row;
    const long long rows = static_cast<long long>(_items.back().row) - _firstRow + 1;
    // A few far-off agents must not make a huge table.
    if (rows > 4 * static_cast<long long>(_items.size()) + 64) {
        return;
    }
    _rowStarts.reserve(static_cast<size_t>(rows) + 1);
    size_t next = 0;
    for (long long row = _firstRow; row <= _items.back().row; ++row) {
        while (next < _items.size() && _items[next].row < row) {
            ++next;
        }
        _rowStarts.push_back(static_cast<int>(next));
    }
    _rowStarts.push_back(static_cast<int>(_items.size()));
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

const AgentGrid::Item* AgentGrid::_first(int row, int column) const {
    const Item* items = _items.data();
    if (_rowStarts.empty()) {
        const Item key{row, column, std::numeric_limits<int>::max(), 0, {0, 0, 0}, 0, 0};
        return std::lower_bound(items, items + _items.size(), key, Before{});
    }
    const long long tableRow = static_cast<long long>(row) - _firstRow;
    if (tableRow < 0 || tableRow + 1 >= static_cast<long long>(_rowStarts.size())) {
        return items + _items.size();
    }
    // Within the row the items go by column. Past the row's last item comes the next row, where
    // the caller's walk stops.
    return std::partition_point(items + _rowStarts[tableRow], items + _rowStarts[tableRow + 1],
                                [column](const Item& item) { return item.column < column; });
}

}  // namespace engine
