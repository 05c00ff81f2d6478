#pragma once
// Lays the active children of its object out in a grid of equal cells, in child order, row by
// row from the top-left corner of its rectangle.
//
// Each laid-out child gets both anchors at the grid's top-left corner and the cell as its size;
// its anchored position puts it in its cell whatever its pivot. Inactive children and children
// without a LayoutRect take no cell and are left alone. Columns per row:
//   flexible      as many as fit the grid's width (at least 1);
//   columns N     N;
//   rows N        enough for every child to fit in N rows.
// The grid does not resize its own rectangle: whoever fills it sizes it (the troop strip's width
// is cells × width + gaps × spacing).
//
// Children are placed at each layout read of a child (LayoutRect.h), so a child added or shown
// this frame is in its cell at once.
//
// Template entry (every key optional):
//   { "type": "GridLayout", "cellSize": [100, 120], "spacing": [10, 0],
//     "padding": { "left": 0, "right": 0, "top": 0, "bottom": 0 },
//     "constraint": "flexible" | "columns" | "rows", "constraintCount": 1 }
// Defaults: cells 100 × 100, no spacing or padding, flexible. A constraint count below 1 is
// logged and 1 is used.

#include "engine_interfaces/Component.h"
#include "engine_interfaces/Math.h"
#include "engine_interfaces/ui/LayoutRect.h"

namespace engine {

class GridLayout final : public Component {
public:
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
    struct Padding {
        float left = 0;
        float right = 0;
        float top = 0;
        float bottom = 0;
    };

    /// [reference units] size of every cell.
    Vector2 CellSize() const { return _cellSize; }
    void SetCellSize(const Vector2& size) {
        _cellSize = size;
        LayoutRect::InvalidateAll();
    }
    /// [reference units] gap between columns (x) and between rows (y).
    Vector2 Spacing() const { return _spacing; }
    void SetSpacing(const Vector2& spacing) {
        _spacing = spacing;
        LayoutRect::InvalidateAll();
    }
    const Padding& GetPadding() const { return _padding; }
    void SetPadding(const Padding& padding) {
        _padding = padding;
        LayoutRect::InvalidateAll();
    }
    Constraint GetConstraint() const { return _constraint; }
    int ConstraintCount() const { return _constraintCount; }
    /// `count` below 1 is taken as 1.
    void SetConstraint(Constraint constraint, int count = 1);

    /// Columns per row for `childCount` laid-out children in the grid's current width.
    int ColumnCount(int childCount) const;

    void Load(const nlohmann::json& properties) override;

private:
    friend class LayoutRect;
    /// Puts `child` (a child of this object) in its cell; false when it takes no cell.
    bool _place(const LayoutRect& child, const LayoutRect& grid) const;
    int _columns(int childCount, float width) const;

    Vector2 _cellSize{100, 100};
    Vector2 _spacing{0, 0};
    Padding _padding;
    Constraint _constraint = Constraint::Flexible;
    int _constraintCount = 1;
};

}  // namespace engine
