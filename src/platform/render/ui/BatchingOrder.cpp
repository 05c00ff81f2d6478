/*
 * Computes a drawing order in two steps. Each group first gets a depth from the earlier groups it
 * overlaps, looked up through a grid of cells; then the indices are sorted by depth and texture.
 * The groups must arrive in their painting order, since a group's index is what makes it earlier
 * or later than another.
 */
#include "platform/render/ui/BatchingOrder.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace engine {
namespace {

// The grid has at most this many cells a side (cells grow on large extents).
constexpr int kMaxCellsPerSide = 64;
constexpr float kMinCellSide = 32;

bool Overlap(const Rect& a, const Rect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

/// Screen cells, each listing the groups (by index) whose bounds touch it.
class CellGrid {
public:
    // Needs at least one group, as it starts from the first one's bounds; BatchingOrder returns
    // before this for an empty list.
    explicit CellGrid(std::span<const PolygonGroup> groups) {
        Rect extent = groups.front().bounds;
        for (const PolygonGroup& group : groups) {
            extent.min = glm::min(extent.min, group.bounds.min);
            extent.max = glm::max(extent.max, group.bounds.max);
        }
        _origin = extent.min;
        const Vector2 size = extent.Size();
        // The larger side decides. An extent of 1920 × 1080 asks for 30 and about 17, so cells
        // stay at 32 and make 60 columns by 34 rows; 3840 × 2160 gives cells of 60, so 64 by 36.
        _cellSide = std::max({kMinCellSide, size.x / kMaxCellsPerSide, size.y / kMaxCellsPerSide});
        _columns = std::max(1, static_cast<int>(std::ceil(size.x / _cellSide)));
        _rows = std::max(1, static_cast<int>(std::ceil(size.y / _cellSide)));
        _cells.resize(static_cast<size_t>(_columns) * static_cast<size_t>(_rows));
    }

    /// Runs `visit(cell list)` for every cell `bounds` touches.
    template <class Visit>
    void ForEachCell(const Rect& bounds, Visit visit) {
        const int minX = _cellOf(bounds.min.x - _origin.x, _columns);
        const int maxX = _cellOf(bounds.max.x - _origin.x, _columns);
        const int minY = _cellOf(bounds.min.y - _origin.y, _rows);
        const int maxY = _cellOf(bounds.max.y - _origin.y, _rows);
        for (int y = minY; y <= maxY; ++y) {
            for (int x = minX; x <= maxX; ++x) {
                visit(_cells[static_cast<size_t>(y) * static_cast<size_t>(_columns) + static_cast<size_t>(x)]);
            }
        }
    }

private:
    int _cellOf(float offset, int count) const {
        // Bounds that end on the extent's far edge would fall one cell past the end: 1920 / 32 is
        // 60, clamped to column 59.
        return std::clamp(static_cast<int>(std::floor(offset / _cellSide)), 0, count - 1);
    }

    Vector2 _origin;
    float _cellSide = kMinCellSide;
    int _columns = 1;
    int _rows = 1;
    std::vector<std::vector<size_t>> _cells;
};

std::vector<int> Depths(std::span<const PolygonGroup> groups) {
    CellGrid grid(groups);
    std::vector<int> depths(groups.size(), 0);
    // The group that last looked at each earlier group, so one seen in several cells counts once.
    std::vector<size_t> seenBy(groups.size(), groups.size());
    for (size_t index = 0; index < groups.size(); ++index) {
        const PolygonGroup& group = groups[index];
        int depth = 0;
        grid.ForEachCell(group.bounds, [&](const std::vector<size_t>& cell) {
            for (const size_t earlier : cell) {
                if (seenBy[earlier] == index || !Overlap(groups[earlier].bounds, group.bounds)) {
                    continue;
                }
                seenBy[earlier] = index;
                // A text over a panel of another texture at depth 0 gets depth 1; over a panel of
                // its own texture it stays at 0 and can share the draw.
                depth = std::max(depth, depths[earlier] + (groups[earlier].texture != group.texture ? 1 : 0));
            }
        });
        depths[index] = depth;
        // Added only after its own depth is known, so the cells hold nothing but earlier groups,
        // whose depths are final.
        grid.ForEachCell(group.bounds, [&](std::vector<size_t>& cell) { cell.push_back(index); });
    }
    return depths;
}

}  // namespace

std::vector<size_t> BatchingOrder(std::span<const PolygonGroup> groups) {
    std::vector<size_t> order(groups.size());
    std::iota(order.begin(), order.end(), size_t{0});
    if (groups.empty()) {
        return order;
    }
    const std::vector<int> depths = Depths(groups);
    // Overlapping groups of equal depth must share a texture, as a differing one would have raised
    // the later depth. They therefore compare equal here, and only a stable sort keeps the later
    // one on top.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (depths[a] != depths[b]) {
            return depths[a] < depths[b];
        }
        return groups[a].texture < groups[b].texture;
    });
    return order;
}

}  // namespace engine
