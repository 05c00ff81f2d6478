/*
 * Fits a tree of widgets to the screen and converts between screen pixels and canvas units, whose
 * origin is the screen's centre. Awake and each Update run Layout, which walks down from the
 * owner, refreshing each rectangle before its children because they are laid out within it. Unless
 * the shared layout revision has moved, the walk enters only branches whose transforms are marked
 * as changed.
 */
#include "engine_interfaces/ui/Canvas.h"

#include "engine_interfaces/Application.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/ui/CanvasScaler.h"
#include "engine_interfaces/ui/LayoutRect.h"
#include "platform/ui/CanvasRegistry.h"
#include "platform/ui/WidgetJson.h"

#include <cmath>

namespace engine {
namespace {

Vector2 ScreenSize() {
    return {static_cast<float>(Application::ScreenWidth()), static_cast<float>(Application::ScreenHeight())};
}

// Below this the canvas counts as placed already; rewriting would dirty every widget's matrix.
constexpr float kPlacementTolerance = 1e-4f;

bool Near(const Vector3& a, const Vector3& b) {
    return glm::all(glm::lessThan(glm::abs(a - b), Vector3(kPlacementTolerance)));
}

}  // namespace

// The registry keeps a bare pointer, so this listing must be paired with the removal in the
// destructor.
Canvas::Canvas() : Component(kFrameUpdate) {
    ListCanvas(*this);
}

Canvas::~Canvas() {
    UnlistCanvas(*this);
}

float Canvas::ScaleFactor() const {
    const CanvasScaler* scaler = Owner().GetComponent<CanvasScaler>();
    return scaler ? scaler->ScaleFactor(ScreenSize()) : 1.0f;
}

Vector2 Canvas::Size() const {
    return ScreenSize() / ScaleFactor();
}

Vector2 Canvas::ScreenToCanvas(const Vector2& screen) const {
    // On a 1920 by 1080 screen at factor 2, the corner (1920, 1080) becomes (480, 270).
    // CanvasToScreen is the exact inverse, so change both together.
    return (screen - ScreenSize() * 0.5f) / ScaleFactor();
}

Vector2 Canvas::CanvasToScreen(const Vector2& canvas) const {
    return canvas * ScaleFactor() + ScreenSize() * 0.5f;
}

void Canvas::Layout() const {
    if (Owner().ActiveInHierarchy()) {
        const unsigned long long revision = LayoutRect::_layoutRevision();
        const bool everyBranch = revision != _passRevision;
        // Stored before the walk, so a revision raised during it makes the next pass a full one.
        _passRevision = revision;
        _layoutTree(Owner(), nullptr, revision, everyBranch);
    }
}

void Canvas::_layoutTree(const GameObject& node, const LayoutRect* parentRect, unsigned long long revision,
                         bool everyBranch) const {
    const LayoutRect* rect = node.GetComponent<LayoutRect>();
    if (rect) {
        rect->_refreshWithin(parentRect, revision);
    }
    // Cleared after this rectangle's own layout, which writes its Transform; the marks that
    // layout leaves on the children are read just below.
    node.GetTransform().ClearBranchMark();
    // Tested before the call: most children under the head bars are hidden icons, and most
    // of the shown ones did not change.
    for (const auto& child : node.Children()) {
        // A hidden child is skipped before its mark is cleared, so this walk leaves the mark in
        // place for when it is shown.
        if (child->ActiveInHierarchy() && (everyBranch || child->GetTransform().BranchMarked())) {
            // A node without a LayoutRect hands down null, not the rectangle of an ancestor
            // further up.
            _layoutTree(*child, rect, revision, everyBranch);
        }
    }
}

void Canvas::Awake() {
    if (!Owner().GetComponent<LayoutRect>()) {
        Owner().AddComponent<LayoutRect>();
    }
    // Laid out at once, so sizes are ready before the first Update.
    Layout();
}

void Canvas::Update(float /*deltaTime*/) {
    Layout();
}

void Canvas::Load(const nlohmann::json& properties) {
    WidgetJson(properties, "Canvas", *this).Read("order", _order);
}

void Canvas::_place(const LayoutRect& rect) const {
    const Vector2 screen = ScreenSize();
    const float factor = ScaleFactor();
    rect._anchorMin = rect._anchorMax = {0, 0};
    rect._pivot = {0.5f, 0.5f};
    rect._anchoredPosition = {0, 0};
    // Size in canvas units: 1920 pixels at factor 2 make 960.
    rect._sizeDelta = rect._size = screen / factor;

    Transform& transform = rect.GetTransform();
    Vector3 scale{factor, factor, 1};
    if (const GameObject* parent = Owner().Parent()) {
        const Vector3 parentScale = parent->GetTransform().LossyScale();
        // Dividing by the parent's scale cancels it: factor 2 under a parent scaled by 4 gives a
        // local 0.5. A zero on any axis would divide by zero, so the factor is then used as it is.
        if (parentScale.x != 0 && parentScale.y != 0 && parentScale.z != 0) {
            scale /= parentScale;
        }
    }
    if (!Near(transform.LocalScale(), scale)) {
        transform.SetLocalScale(scale);
    }
    if (AngleBetween(transform.Rotation(), Quaternion(1, 0, 0, 0)) > kPlacementTolerance) {
        transform.SetRotation(Quaternion(1, 0, 0, 0));
    }
    const Vector3 centre{screen * 0.5f, 0};
    if (!Near(transform.Position(), centre)) {
        transform.SetPosition(centre);
    }
    // Read after the move, since under a parent the local position can differ from the centre just
    // set.
    rect._written = Vector2(transform.LocalPosition());
    rect._placed = true;
}

}  // namespace engine
