#pragma once
// The crowd's neighbour search: the agents of one step filed by their square cell of the ground
// plane, with copies of what the search tests them on, so it reads packed arrays instead of the
// agents themselves: one array per field, so that four candidates are tested at once.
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
    /// What the search tests of the filed agents, in the search order, a field to an array.
    /// Each array has kPadding more elements than agents, so that four can be read from any
    /// agent on.
    struct Columns {
        std::vector<float> x, y, z;
        std::vector<float> height;
        std::vector<uint32_t> layer;
        std::vector<int> index;  ///< the agent's place in the step's list
    };
    static constexpr size_t kPadding = 3;

    /// Around whom and for whom a search looks.
    struct Search {
        Vector3 position;
        float height;           ///< agents whose heights do not overlap are left out
        uint32_t collidesWith;  ///< agents on none of these layers are left out
        int self;               ///< the searching agent's index, left out
        float range;            ///< [world units] on the ground plane, the range itself included
    };
    /// The most agents a search looks at.
    static constexpr int kMaxLookedAt = 32;
    /// The agents a search found, in the order of Query; room for four more, as the search
    /// writes every candidate it tests and only counts those that pass.
    struct Found {
        int count = 0;
        int index[kMaxLookedAt + 4];
        float distanceSquared[kMaxLookedAt + 4];  ///< on the ground plane
        /// Writes to `nearest` (room for `kept`) the indices of the `kept` nearest, nearest
        /// first, and of those as near the one found first (the crowd's neighbours have always
        /// been taken so); returns how many, min(count, kept).
        int Nearest(int kept, int* nearest) const;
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
    /// Puts into `found` those of the agents that Query reports for the square of half side
    /// `search.range` around `search.position`, at most `limit` looked at (and never more than
    /// kMaxLookedAt), that pass all the tests of `search`.
    void Near(const Search& search, int limit, Found& found) const;
    /// The filed agents in the search order; valid from Finish to the next Clear.
    const Columns& Searched() const { return _searched; }

private:
    /// What the search tests of an agent, as filed.
    struct Entry {
        Vector3 position;
        float height;
        uint32_t layer;
        int index;
    };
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
    /// Without the table: the items of the cells of `row` from `firstColumn` to `lastColumn`.
    Span _searchSpan(int row, int firstColumn, int lastColumn) const;
    long long _tableCell(const Item& item) const {
        return (static_cast<long long>(item.row) - _firstRow) * _columns + (item.column - _firstColumn);
    }
    void _sortFromLastOrder();
    void _indexCells();
    void _fillColumns();

    float _inverseCellSize;
    std::vector<Item> _items;     ///< sorted by Finish
    std::vector<Entry> _added;    ///< by `added`
    std::vector<int> _lastOrder;  ///< `added` of the items as the previous step's sort left them
    std::vector<Item> _unsorted;  ///< the step's items in the order added, while sorting
    Columns _searched;            ///< of `_items`, in their order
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
    const int firstRow = _cell(minZ);
    const int lastRow = _cell(maxZ);
    int left = limit;
    const auto report = [&](int begin, int end) {
        end = std::min(end, begin + left);
        if (end > begin) {
            left -= end - begin;
            visit(begin, end);
        }
    };
    if (_cellStarts.empty()) {
        for (int row = firstRow; row <= lastRow && left > 0; ++row) {
            const Span span = _searchSpan(row, firstColumn, lastColumn);
            report(span.begin, span.end);
        }
        return;
    }
    // The box clipped to the table's cells once: outside them no item lies.
    const long long first = std::max(static_cast<long long>(firstColumn) - _firstColumn, 0LL);
    const long long last = std::min(static_cast<long long>(lastColumn) - _firstColumn, _columns - 1LL);
    const long long top = std::max(static_cast<long long>(firstRow) - _firstRow, 0LL);
    const long long bottom = std::min(static_cast<long long>(lastRow) - _firstRow, _rows - 1LL);
    if (first > last) {
        return;
    }
    for (long long row = top; row <= bottom && left > 0; ++row) {
        const int* rowStarts = _cellStarts.data() + row * _columns;
        report(rowStarts[first], rowStarts[last + 1]);
    }
}

}  // namespace engine
