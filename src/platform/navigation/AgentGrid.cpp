#include "platform/navigation/AgentGrid.h"

#include <algorithm>
#include <cstring>
#include <limits>

// SIMDe maps these to the processor's own instructions: SSE on x86, NEON on ARM (a phone).
#include <simde/x86/sse2.h>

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
    _fillColumns();
}

void AgentGrid::_fillColumns() {
    const size_t count = _items.size() + kPadding;
    for (auto* column : {&_searched.x, &_searched.y, &_searched.z, &_searched.height}) {
        column->resize(count);
    }
    _searched.layer.resize(count);
    _searched.index.resize(count);
    for (size_t i = 0; i < _items.size(); ++i) {
        const Entry& entry = _added[static_cast<size_t>(_items[i].added)];
        _searched.x[i] = entry.position.x;
        _searched.y[i] = entry.position.y;
        _searched.z[i] = entry.position.z;
        _searched.height[i] = entry.height;
        _searched.layer[i] = entry.layer;
        _searched.index[i] = entry.index;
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

void AgentGrid::Near(const Search& search, int limit, Found& found) const {
    // Four candidates at a time, each lane with the float operations of the scalar tests: the
    // squared distance as (candidate - position)², the height overlap as |y - candidate y|
    // against the mean height.
    const simde__m128 x = simde_mm_set1_ps(search.position.x);
    const simde__m128 y = simde_mm_set1_ps(search.position.y);
    const simde__m128 z = simde_mm_set1_ps(search.position.z);
    const simde__m128 height = simde_mm_set1_ps(search.height);
    const simde__m128 rangeSquared = simde_mm_set1_ps(search.range * search.range);
    const simde__m128i collidesWith = simde_mm_set1_epi32(static_cast<int>(search.collidesWith));
    const simde__m128i self = simde_mm_set1_epi32(search.self);
    const simde__m128i lanes = simde_mm_setr_epi32(0, 1, 2, 3);
    const simde__m128i zero = simde_mm_setzero_si128();
    const Columns& c = _searched;
    int count = 0;
    const auto test = [&](int first, int end) {
        for (int k = first; k < end; k += 4) {
            const simde__m128 dx = simde_mm_sub_ps(simde_mm_loadu_ps(c.x.data() + k), x);
            const simde__m128 dz = simde_mm_sub_ps(simde_mm_loadu_ps(c.z.data() + k), z);
            const simde__m128 distance = simde_mm_add_ps(simde_mm_mul_ps(dx, dx), simde_mm_mul_ps(dz, dz));
            const simde__m128 dy = simde_mm_andnot_ps(simde_mm_set1_ps(-0.0f),
                                                      simde_mm_sub_ps(y, simde_mm_loadu_ps(c.y.data() + k)));
            const simde__m128 reach = simde_mm_mul_ps(
                simde_mm_add_ps(height, simde_mm_loadu_ps(c.height.data() + k)), simde_mm_set1_ps(0.5f));
            const simde__m128i layer =
                simde_mm_loadu_si128(reinterpret_cast<const simde__m128i*>(c.layer.data() + k));
            const simde__m128i index =
                simde_mm_loadu_si128(reinterpret_cast<const simde__m128i*>(c.index.data() + k));
            // Left out: lanes past the run, the agent itself, and those on none of its layers.
            const simde__m128i excluded = simde_mm_or_si128(
                simde_mm_or_si128(simde_mm_cmplt_epi32(simde_mm_set1_epi32(end - k - 1), lanes),
                                  simde_mm_cmpeq_epi32(index, self)),
                simde_mm_cmpeq_epi32(simde_mm_and_si128(layer, collidesWith), zero));
            const simde__m128 near =
                simde_mm_and_ps(simde_mm_cmpnge_ps(dy, reach), simde_mm_cmpngt_ps(distance, rangeSquared));
            const int passed =
                simde_mm_movemask_ps(simde_mm_andnot_ps(simde_mm_castsi128_ps(excluded), near));
            // Every lane written, only those that pass counted: which pass is hard to predict.
            float distances[4];
            simde_mm_storeu_ps(distances, distance);
            for (int lane = 0; lane < 4; ++lane) {
                found.index[count] = c.index[static_cast<size_t>(k + lane)];
                found.distanceSquared[count] = distances[lane];
                count += (passed >> lane) & 1;
            }
        }
    };
    const Vector3& p = search.position;
    Query(p.x - search.range, p.z - search.range, p.x + search.range, p.z + search.range,
          std::min(limit, kMaxLookedAt), test);
    found.count = count;
}

namespace {

/// Sets `places[i]` to how many of the keys of `groups` groups of four come before key i in
/// order (are smaller, or equal and earlier); padding keys must be the largest. The caller
/// passes small numbers of groups as constants, so those are unrolled with no branches.
[[gnu::always_inline]] inline void Places(const int32_t* keys, int groups, int32_t* places) {
    const simde__m128i lanes = simde_mm_setr_epi32(0, 1, 2, 3);
    for (int g = 0; g < groups; ++g) {
        const simde__m128i own = simde_mm_load_si128(reinterpret_cast<const simde__m128i*>(keys + g * 4));
        const simde__m128i position = simde_mm_add_epi32(lanes, simde_mm_set1_epi32(g * 4));
        simde__m128i before = simde_mm_setzero_si128();
        for (int j = 0; j < groups * 4; ++j) {
            const simde__m128i other = simde_mm_set1_epi32(keys[j]);
            const simde__m128i earlier = simde_mm_cmplt_epi32(simde_mm_set1_epi32(j), position);
            const simde__m128i comesBefore =
                simde_mm_or_si128(simde_mm_cmplt_epi32(other, own),
                                  simde_mm_and_si128(simde_mm_cmpeq_epi32(other, own), earlier));
            before = simde_mm_sub_epi32(before, comesBefore);  // a lane it comes before holds -1
        }
        simde_mm_store_si128(reinterpret_cast<simde__m128i*>(places + g * 4), before);
    }
}

}  // namespace

int AgentGrid::Found::Nearest(int kept, int* nearest) const {
    // Each one's place is the number of the others before it in that order, counted four at a
    // time on the squared distances' bits: floats not below zero order as their bits do as
    // integers, and even a NaN would get a place of its own.
    alignas(16) int32_t keys[kMaxLookedAt + 4];
    std::memcpy(keys, distanceSquared, sizeof(float) * static_cast<size_t>(count));
    std::fill(keys + count, keys + count + 4, std::numeric_limits<int32_t>::max());  // after all
    alignas(16) int32_t places[kMaxLookedAt + 4];
    const int groups = (count + 3) / 4;
    if (groups == 1) {
        Places(keys, 1, places);
    } else if (groups == 2) {
        Places(keys, 2, places);
    } else {
        Places(keys, groups, places);
    }
    // The places of those found are a permutation of [0, count).
    int ordered[kMaxLookedAt];
    for (int i = 0; i < count; ++i) {
        ordered[places[i]] = index[i];
    }
    const int nearestCount = std::min(count, kept);
    std::copy(ordered, ordered + nearestCount, nearest);
    return nearestCount;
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
