#pragma once
// The crowd's neighbour search: the agents of one step filed by their square cell of the ground
// plane, with copies of what the search tests them on, so it reads one packed array instead of
// the agents themselves.
//
// A search reports the agents of the cells it covers row by row (z), cell by cell (x), and within
// a cell from the last added to the first, up to a limit; the cells of a row are one run of the
// packed array. That is the order of DetourCrowd's proximity grid, which the crowd used before:
// with it the nearest neighbours, ties and the limit included, come out exactly as they did.

#include "engine_interfaces/Math.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine {

class AgentGrid {
public:
    /// What the search tests of an agent.
    struct Entry {
        Vector3 position;
        float height;
        uint32_t layer;
        int index;  ///< the agent's place in the step's list
    };

    /// [world units] edge of a cell, > 0.
    explicit AgentGrid(float cellSize) : _inverseCellSize(1.0f / cellSize) {}

    /// Starts a step's filing.
    void Clear();
    /// Files agent `index`; indices are added in increasing order.
    void Add(int index, const Vector3& position, float height, uint32_t layer);
    /// Sorts the filed agents for searching; call after the last Add.
    void Finish();

    /// Calls `visit(first, end)` for the runs [first, end) of Searched() that hold the agents in
    /// the cells that the square [minX, maxX] x [minZ, maxZ] meets, in the order described
    /// above, at most `limit` agents in all.
    template <typename Visit>
    void Query(float minX, float minZ, float maxX, float maxZ, int limit, Visit&& visit) const;
    /// The filed agents in the search order; valid from Finish to the next Clear.
    const std::vector<Entry>& Searched() const { return _entries; }

private:
    /// Where an agent is filed.
    struct Item {
        int row = 0;     ///< cell along z
        int column = 0;  ///< cell along x
        int index = 0;   ///< the agent's place in the step's list
        int added = 0;   ///< how many agents were filed before it this step
    };
    /// The floor of the coordinate in cells, without a call (x86's baseline has no rounding
    /// instruction): truncation rounds a negative one up.
    int _cell(float coordinate) const {
        const float cells = coordinate * _inverseCellSize;
        const int truncated = static_cast<int>(cells);
        return truncated - static_cast<int>(cells < static_cast<float>(truncated));
    }
    /// The search order; a type of its own so that sorting and searching inline it.
    struct Before {
        bool operator()(const Item& a, const Item& b) const {
            if (a.row != b.row) {
                return a.row < b.row;
            }
            return a.column != b.column ? a.column < b.column : a.index > b.index;
        }
    };
    struct Span {
        int begin;
        int end;
    };
    /// The items of the cells of `row` from `firstColumn` to `lastColumn`.
    Span _span(int row, int firstColumn, int lastColumn) const;
    /// The same without the table.
    Span _searchSpan(int row, int firstColumn, int lastColumn) const;
    long long _tableCell(const Item& item) const {
        return (static_cast<long long>(item.row) - _firstRow) * _columns + (item.column - _firstColumn);
    }
    void _sortFromLastOrder();
    void _indexCells();
    void _fillEntries();

    float _inverseCellSize;
    std::vector<Item> _items;     ///< sorted by Finish
    std::vector<Entry> _added;    ///< by `added`
    std::vector<int> _lastOrder;  ///< `added` of the items as the previous step's sort left them
    std::vector<Item> _unsorted;  ///< the step's items in the order added, while sorting
    std::vector<Entry> _entries;  ///< of `_items`, in their order
    // Where the items of each cell begin in `_items`, for the box of cells the agents cover
    // (_rows from _firstRow, _columns from _firstColumn), row by row, and one more entry for the
    // end; empty when the agents spread too far for a table, and then searched for.
    int _firstRow = 0;
    int _firstColumn = 0;
    int _rows = 0;
    int _columns = 0;
    std::vector<int> _cellStarts;
};

template <typename Visit>
void AgentGrid::Query(float minX, float minZ, float maxX, float maxZ, int limit, Visit&& visit) const {
    const int firstColumn = _cell(minX);
    const int lastColumn = _cell(maxX);
    const int lastRow = _cell(maxZ);
    int left = limit;
    for (int row = _cell(minZ); row <= lastRow && left > 0; ++row) {
        const Span span = _span(row, firstColumn, lastColumn);
        const int end = std::min(span.end, span.begin + left);
        if (end > span.begin) {
            left -= end - span.begin;
            visit(span.begin, end);
        }
    }
}

inline AgentGrid::Span AgentGrid::_span(int row, int firstColumn, int lastColumn) const {
    if (_cellStarts.empty()) {
        return _searchSpan(row, firstColumn, lastColumn);
    }
    const long long tableRow = static_cast<long long>(row) - _firstRow;
    const long long first = std::max(static_cast<long long>(firstColumn) - _firstColumn, 0LL);
    const long long last = std::min(static_cast<long long>(lastColumn) - _firstColumn, _columns - 1LL);
    // Outside the table's cells no item lies.
    if (tableRow < 0 || tableRow >= _rows || first > last) {
        return {0, 0};
    }
    const long long rowStart = tableRow * _columns;
    return {_cellStarts[rowStart + first], _cellStarts[rowStart + last + 1]};
}

}  // namespace engine
