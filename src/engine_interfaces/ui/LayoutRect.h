#pragma once
// A widget's rectangle, laid out inside its parent's rectangle. All lengths are reference units
// of the canvas (Canvas.h); the canvas turns them into screen pixels.
//
//   anchors     two points of the parent's rectangle, as fractions of its size ((0, 0) its
//               bottom-left corner, (1, 1) its top-right one). Equal anchors pin the rectangle
//               to one point of the parent; anchors apart make it stretch with the parent.
//   size        = parent size × (anchorMax − anchorMin) + sizeDelta.
//   pivot       the point of the rectangle, as fractions of its size, that the position places
//               and that scale and rotation turn about.
//   anchored position
//               the pivot's offset from the anchor reference point: the point between the two
//               anchors picked by the pivot.
//
// The object's Transform carries the result: its local x and y are the pivot's place in the
// parent's rectangle, measured from the parent's pivot; its z, rotation and scale are left to
// the caller (a scale of (1, −1, 1) flips the widget). Code that moves the Transform directly
// (tweens, Transform::SetPosition) is taken at its word: the next layout read turns the moved
// local position back into an anchored position against the parent's rectangle as it is then.
// Layout reads (every getter below) bring the rectangle and its parents up to date first, so a
// parent that changed size carries its stretched and anchored children along.
//
// Screen space is pixels with the origin at the bottom-left of the screen, y up. Under a canvas
// the world placement of a widget is its screen placement (Canvas.h).
//
// Template entry (every key optional):
//   { "type": "LayoutRect",
//     "anchor": [0.5, 0],                    // both anchors at once; or:
//     "anchorMin": [0, 0], "anchorMax": [1, 1],
//     "pivot": [0.5, 0.5],                   // default the centre
//     "position": [0, 245],                  // anchored position
//     "size": [1080, 320] }                  // size delta: the size itself when the anchors meet
// Defaults: anchors at the parent's centre, pivot at the centre, position and size 0. The
// anchored position replaces the x and y of the node's own "position".

#include "engine_interfaces/Component.h"
#include "engine_interfaces/Math.h"

namespace engine {

class Canvas;

/// An axis-aligned rectangle by its two corners (min bottom-left, max top-right).
struct Rect {
    Vector2 min{0, 0};
    Vector2 max{0, 0};
    Vector2 Size() const { return max - min; }
    Vector2 Center() const { return (min + max) * 0.5f; }
    bool Contains(const Vector2& point) const {
        return point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y;
    }
};

class LayoutRect final : public Component {
public:
    Vector2 AnchorMin() const;
    Vector2 AnchorMax() const;
    /// Sets both anchors; the anchored position and size delta stay, so the rectangle moves.
    void SetAnchors(const Vector2& anchorMin, const Vector2& anchorMax);
    Vector2 Pivot() const;
    void SetPivot(const Vector2& pivot);
    /// [reference units] the pivot's offset from the anchor reference point.
    Vector2 AnchoredPosition() const;
    void SetAnchoredPosition(const Vector2& position);
    /// [reference units] what the size adds to the span between the anchors.
    Vector2 SizeDelta() const;
    void SetSizeDelta(const Vector2& sizeDelta);

    /// [reference units] width and height.
    Vector2 Size() const;
    /// Makes the rectangle `size` large with its anchors as they are (changes the size delta).
    void SetSize(const Vector2& size);
    /// The same for one axis, keeping the other.
    void SetWidth(float width);
    void SetHeight(float height);

    /// The rectangle in its own local space: the origin is the pivot.
    Rect LocalRect() const;
    /// [pixels] the axis-aligned screen rectangle through every parent's placement, scale and
    /// rotation and the canvas. A widget outside any canvas reports its world x and y.
    Rect ScreenRect() const;
    /// [pixels] a point of the local space on the screen, and back (onto the widget's plane).
    Vector2 LocalToScreen(const Vector2& local) const;
    Vector2 ScreenToLocal(const Vector2& screen) const;
    /// [pixels] where the pivot is on the screen.
    Vector2 ScreenPosition() const;
    /// Moves the pivot to a screen point with depth 0 (world z 0); the anchored position follows.
    void SetScreenPosition(const Vector2& screen);

    /// The rectangle of the parent object, or null (a canvas, or a loose widget).
    LayoutRect* ParentRect() const;
    /// The nearest canvas on this object or above, or null.
    Canvas* GetCanvas() const;

    /// Makes every rectangle lay itself out again at its next read: for changes outside the
    /// rectangles that move them (a grid's cells, a canvas scaler's resolution, a widget
    /// added, removed, shown, hidden or reparented).
    static void InvalidateAll() { ++_inputChanges; }

    void Awake() override;
    /// Marks the rectangle's branch (Transform::MarkBranch): while it was hidden the layout
    /// passes did not look at it.
    void OnEnable() override;
    void Load(const nlohmann::json& properties) override;

private:
    friend class Canvas;
    friend class GridLayout;

    /// Brings this rectangle and its parents up to date and writes its Transform.
    void _sync() const;
    /// Brings this rectangle up to date once its parent's (`parent`, or null) already is.
    void _syncWithin(const LayoutRect* parent) const;
    /// The same, skipped when nothing it depends on changed since it last ran; `revision` is
    /// _layoutRevision() (a pass over a whole tree reads it once: laying out changes it not).
    void _refreshWithin(const LayoutRect* parent, unsigned long long revision) const;
    /// Whether the last layout still holds: no outside layout input changed since (`revision`
    /// is the current _layoutRevision()), no parent changed size or pivot, its own fields were
    /// not set, and the Transform was not moved by hand (which only this rectangle's placement
    /// depends on).
    bool _fresh(unsigned long long revision) const;
    /// Makes the next read and the next pass of the canvas lay this rectangle out again (its
    /// own fields changed).
    void _markStale() const;
    /// Makes the rectangles below `node` lay out again (its size or pivot changed), down
    /// through every level that has a rectangle.
    static void _markSubtreeStale(const GameObject& node);
    /// A number that changes whenever something outside the rectangles that can move them
    /// changes: the screen size, InvalidateAll.
    static unsigned long long _layoutRevision();
    /// Gives an up-to-date rectangle the size `size` [reference units].
    void _resize(const Vector2& size);
    /// Takes a Transform moved by hand since the last write as the new anchored position.
    void _adoptMovedTransform(const LayoutRect* parent) const;
    /// Writes the local x, y that the fields give.
    void _writeTransform(const LayoutRect* parent) const;
    /// The anchor reference point in the parent's pivot-centred space.
    Vector2 _anchorReference(const LayoutRect* parent) const;

    // Mutable: a canvas or a grid drives these when the rectangle is read.
    mutable Vector2 _anchorMin{0.5f, 0.5f};
    mutable Vector2 _anchorMax{0.5f, 0.5f};
    mutable Vector2 _pivot{0.5f, 0.5f};
    mutable Vector2 _anchoredPosition{0, 0};
    mutable Vector2 _sizeDelta{0, 0};
    mutable Vector2 _size{0, 0};     ///< cached by _sync
    mutable Vector2 _written{0, 0};  ///< local x, y last written to the Transform
    mutable bool _placed = false;    ///< _written holds a value
    mutable bool _isCanvas = false;  ///< the object has a Canvas (as of the last layout)

    static constexpr unsigned long long kNeverLaidOut = ~0ull;
    mutable unsigned long long _laidOutAt = kNeverLaidOut;  ///< _layoutRevision() after the last layout
    static inline unsigned long long _inputChanges = 0;
    static inline int _screenWidthSeen = -1;
    static inline int _screenHeightSeen = -1;
};

}  // namespace engine
