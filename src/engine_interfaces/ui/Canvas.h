#pragma once
// The root of a widget tree drawn over the whole screen.
//
// The canvas fills the screen (Application::ScreenWidth/Height). Its size in reference units is
// the screen size divided by the scale factor of the CanvasScaler on the same object (1 without
// one). It places its own object so that world space under it is screen space: the object's
// world position is the screen centre at depth 0, its scale the scale factor, its rotation
// none. Hence a widget's world x and y are its screen pixels, and Transform::SetPosition with a
// screen point puts a widget there. The canvas's own rectangle (a LayoutRect, added when the
// object has none) is centred on its pivot and is not moved by hand. Its parents are expected to
// be plain holders without rotation (the scale of a parent is made up for).
//
// A canvas nested in another canvas is again a whole-screen canvas of its own.
//
// The canvas follows the screen size at each layout read and once a frame (Update), so the
// rectangles under it stay laid out for a drawing backend that reads their Transforms. A pass
// walks only the branches marked since the last one (Transform::MarkBranch: a rectangle set,
// shown, created or moved by hand), and every branch when an input of every rectangle changed
// (the screen size, LayoutRect::InvalidateAll).
//
// Template entry: { "type": "Canvas", "order": 0 }  ("order": canvases with a higher order are
// drawn over lower ones; default 0).

#include "engine_interfaces/Component.h"
#include "engine_interfaces/Math.h"

namespace engine {

class LayoutRect;

class Canvas final : public Component {
public:
    Canvas();
    ~Canvas() override;

    /// Screen pixels per reference unit (the CanvasScaler's factor, 1 without a scaler).
    float ScaleFactor() const;
    /// [reference units] the size of the canvas rectangle.
    Vector2 Size() const;
    /// Drawing order among canvases (higher is drawn later, over the others).
    int Order() const { return _order; }
    void SetOrder(int order) { _order = order; }

    /// [pixels] → [reference units] measured from the canvas centre (the canvas rectangle's
    /// local space, which children anchored at the centre use), and back.
    Vector2 ScreenToCanvas(const Vector2& screen) const;
    Vector2 CanvasToScreen(const Vector2& canvas) const;

    /// Lays out every rectangle under the canvas now (also done once a frame).
    void Layout() const;

    void Awake() override;
    void Update(float deltaTime) override;
    void Load(const nlohmann::json& properties) override;

private:
    friend class LayoutRect;
    /// Sizes the canvas rectangle and places the object for the current screen.
    void _place(const LayoutRect& rect) const;
    /// Lays out the active rectangles of `node`'s subtree (`node` active in the hierarchy),
    /// parents before children, each once, and clears the branch marks on the way; only the
    /// marked children's branches unless `everyBranch` (`revision`:
    /// LayoutRect::_layoutRevision() at the start of the pass).
    void _layoutTree(const GameObject& node, const LayoutRect* parentRect, unsigned long long revision,
                     bool everyBranch) const;

    int _order = 0;
    /// The revision of the last pass: a pass at another one walks every branch.
    mutable unsigned long long _passRevision = ~0ull;
};

}  // namespace engine
