/*
 * Places the children of a grid in equal cells, row by row from the top left. LayoutRect calls
 * _place while it lays out a child, after the parent's own size is settled, and _place then
 * overwrites the child's anchors, size and position. Changes made here to the settings invalidate
 * the layouts, since they can move every cell.
 */
#include "engine_interfaces/ui/GridLayout.h"

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/ui/LayoutRect.h"
#include "platform/ui/WidgetJson.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Inactive children and those without a rectangle leave no gap: later children move up into their
// place.
bool TakesCell(const GameObject& child) {
    return child.ActiveSelf() && child.GetComponent<LayoutRect>();
}

}  // namespace

void GridLayout::SetConstraint(Constraint constraint, int count) {
    _constraint = constraint;
    // _columns divides by this count, so it must not fall below 1.
    _constraintCount = std::max(1, count);
    LayoutRect::InvalidateAll();
}

int GridLayout::ColumnCount(int childCount) const {
    const LayoutRect* grid = Owner().GetComponent<LayoutRect>();
    return _columns(childCount, grid ? grid->Size().x : 0);
}

int GridLayout::_columns(int childCount, float width) const {
    switch (_constraint) {
        case Constraint::FixedColumnCount:
            return _constraintCount;
        case Constraint::FixedRowCount:
            // Rounds up so that the children fit in the given rows: 7 children in 3 rows need (7 +
            // 2) / 3 = 3 columns.
            return std::max(1, (childCount + _constraintCount - 1) / _constraintCount);
        case Constraint::Flexible:
            break;
    }
    const float pitch = _cellSize.x + _spacing.x;
    if (pitch <= 0) {
        return std::max(1, childCount);
    }
    // The last column needs no spacing after it; the small slack absorbs rounding.
    const float available = width - _padding.left - _padding.right + _spacing.x;
    // A width of 320 with 10 of padding on each side, cells of 90 and spacing of 10 leaves 310 for
    // a pitch of 100, so 3 columns. At least one column is kept even when no cell fits.
    return std::max(1, static_cast<int>(std::floor(available / pitch + 1e-4f)));
}

bool GridLayout::_place(const LayoutRect& child, const LayoutRect& grid) const {
    int index = -1;
    int count = 0;
    for (const auto& object : Owner().Children()) {
        if (!TakesCell(*object)) {
            continue;
        }
        if (object.get() == &child.Owner()) {
            index = count;
        }
        ++count;
    }
    if (index < 0) {
        // The child takes no cell, and its own anchors, size and position stay untouched.
        return false;
    }
    // Reads the field, not Size(): this runs inside a layout pass that has already synced the
    // grid.
    const int columns = _columns(count, grid._size.x);
    const int column = index % columns;
    const int row = index / columns;
    const Vector2 cellTopLeft{_padding.left + column * (_cellSize.x + _spacing.x),
                              -(_padding.top + row * (_cellSize.y + _spacing.y))};
    // Anchored to the parent's top left corner, where y grows upwards, so rows go to negative y.
    // The position is that of the pivot: for a 100 x 100 cell with a centred pivot it lies 50
    // right of and 50 below the cell's corner.
    child._anchorMin = child._anchorMax = {0, 1};
    child._sizeDelta = _cellSize;
    child._anchoredPosition = {cellTopLeft.x + _cellSize.x * child._pivot.x,
                               cellTopLeft.y - _cellSize.y * (1 - child._pivot.y)};
    return true;
}

void GridLayout::Load(const nlohmann::json& properties) {
    const WidgetJson json(properties, "GridLayout", *this);
    json.Read("cellSize", _cellSize);
    json.Read("spacing", _spacing);
    if (json.Has("padding") && !json.At("padding").is_object()) {
        json.Error("padding", "must be an object with left, right, top and bottom");
    } else if (json.Has("padding")) {
        const WidgetJson padding(json.At("padding"), "GridLayout padding", *this);
        padding.Read("left", _padding.left);
        padding.Read("right", _padding.right);
        padding.Read("top", _padding.top);
        padding.Read("bottom", _padding.bottom);
    }
    json.ReadName("constraint",
                  {{"flexible", Constraint::Flexible},
                   {"columns", Constraint::FixedColumnCount},
                   {"rows", Constraint::FixedRowCount}},
                  _constraint);
    if (json.Read("constraintCount", _constraintCount) && _constraintCount < 1) {
        json.Error("constraintCount", "must be 1 or more; 1 is used");
        _constraintCount = 1;
    }
    LayoutRect::InvalidateAll();
}

}  // namespace engine
