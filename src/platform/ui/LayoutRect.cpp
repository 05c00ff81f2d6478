#include "engine_interfaces/ui/LayoutRect.h"

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/ui/Canvas.h"
#include "engine_interfaces/ui/GridLayout.h"
#include "platform/core/World.h"
#include "platform/ui/WidgetJson.h"

#include <limits>

namespace engine {
namespace {

Vector2 Xy(const Vector3& v) {
    return {v.x, v.y};
}

}  // namespace

Vector2 LayoutRect::AnchorMin() const {
    _sync();
    return _anchorMin;
}

Vector2 LayoutRect::AnchorMax() const {
    _sync();
    return _anchorMax;
}

// A setter given the value its field holds leaves the layout as it is (bars and handles are set
// every frame, mostly to what they show). Bits, not ==: a zero of the other sign is stored.
void LayoutRect::SetAnchors(const Vector2& anchorMin, const Vector2& anchorMax) {
    _sync();
    if (SameBits(anchorMin, _anchorMin) && SameBits(anchorMax, _anchorMax)) {
        return;
    }
    _anchorMin = anchorMin;
    _anchorMax = anchorMax;
    _markStale();
    _sync();
}

Vector2 LayoutRect::Pivot() const {
    _sync();
    return _pivot;
}

void LayoutRect::SetPivot(const Vector2& pivot) {
    _sync();
    if (SameBits(pivot, _pivot)) {
        return;
    }
    if (pivot != _pivot) {
        // Children are placed from the pivot too; the layout itself only notices size changes.
        _markSubtreeStale(Owner());
    }
    _pivot = pivot;
    _markStale();
    _sync();
}

Vector2 LayoutRect::AnchoredPosition() const {
    _sync();
    return _anchoredPosition;
}

void LayoutRect::SetAnchoredPosition(const Vector2& position) {
    _sync();
    if (SameBits(position, _anchoredPosition)) {
        return;
    }
    _anchoredPosition = position;
    _markStale();
    _sync();
}

Vector2 LayoutRect::SizeDelta() const {
    _sync();
    return _sizeDelta;
}

void LayoutRect::SetSizeDelta(const Vector2& sizeDelta) {
    _sync();
    if (SameBits(sizeDelta, _sizeDelta)) {
        return;
    }
    _sizeDelta = sizeDelta;
    _markStale();
    _sync();
}

Vector2 LayoutRect::Size() const {
    _sync();
    return _size;
}

void LayoutRect::SetSize(const Vector2& size) {
    _sync();
    _resize(size);
}

void LayoutRect::SetWidth(float width) {
    _sync();
    _resize({width, _size.y});
}

void LayoutRect::SetHeight(float height) {
    _sync();
    _resize({_size.x, height});
}

void LayoutRect::_resize(const Vector2& size) {
    const LayoutRect* parent = ParentRect();
    const Vector2 parentSize = parent ? parent->_size : Vector2(0, 0);
    const Vector2 sizeDelta = size - parentSize * (_anchorMax - _anchorMin);
    // Bars are resized every frame, mostly to the size they have: the sync before this already
    // laid that out.
    if (sizeDelta == _sizeDelta) {
        return;
    }
    _sizeDelta = sizeDelta;
    _markStale();
    _sync();
}

Rect LayoutRect::LocalRect() const {
    _sync();
    const Vector2 min = -_pivot * _size;
    return {min, min + _size};
}

Rect LayoutRect::ScreenRect() const {
    const Rect local = LocalRect();
    const glm::mat4& toScreen = GetTransform().WorldMatrix();
    Rect screen{{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()},
                {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()}};
    for (const Vector2 corner :
         {local.min, local.max, Vector2(local.min.x, local.max.y), Vector2(local.max.x, local.min.y)}) {
        const Vector2 point = Vector2(toScreen * Vector4(corner, 0, 1));
        screen.min = glm::min(screen.min, point);
        screen.max = glm::max(screen.max, point);
    }
    return screen;
}

Vector2 LayoutRect::LocalToScreen(const Vector2& local) const {
    _sync();
    return Vector2(GetTransform().WorldMatrix() * Vector4(local, 0, 1));
}

Vector2 LayoutRect::ScreenToLocal(const Vector2& screen) const {
    _sync();
    return Xy(GetTransform().InverseTransformPoint({screen, 0}));
}

Vector2 LayoutRect::ScreenPosition() const {
    return LocalToScreen({0, 0});
}

void LayoutRect::SetScreenPosition(const Vector2& screen) {
    _sync();
    const Vector3 local = GetTransform().LocalPositionAt({screen, 0});
    // A bar over a unit that stands still is put where it is: its Transform, the world
    // matrices below it and the layout stay as they are.
    if (SameBits(local, GetTransform().LocalPosition())) {
        return;
    }
    GetTransform().SetLocalPosition(local);
    _sync();
}

LayoutRect* LayoutRect::ParentRect() const {
    const GameObject* parent = Owner().Parent();
    return parent ? parent->GetComponent<LayoutRect>() : nullptr;
}

Canvas* LayoutRect::GetCanvas() const {
    return Owner().GetComponentInParent<Canvas>();
}

void LayoutRect::Awake() {
    // A canvas pass walks only the branches marked since its last one (Canvas.h): a move by
    // hand (a tween, SetScreenPosition) marks this one. A new rectangle needs no mark: adding
    // it changed the layout revision, so the next pass walks every branch.
    GetTransform().ReportMovesToBranch();
    _sync();
}

void LayoutRect::OnEnable() {
    GetTransform().MarkBranch();
}

void LayoutRect::Load(const nlohmann::json& properties) {
    const WidgetJson json(properties, "LayoutRect", *this);
    Vector2 anchor;
    if (json.Read("anchor", anchor)) {
        _anchorMin = _anchorMax = anchor;
    }
    json.Read("anchorMin", _anchorMin);
    json.Read("anchorMax", _anchorMax);
    json.Read("pivot", _pivot);
    json.Read("position", _anchoredPosition);
    json.Read("size", _sizeDelta);
    _markStale();
    _markSubtreeStale(Owner());
    _sync();
}

void LayoutRect::_sync() const {
    if (_fresh(_layoutRevision())) {
        return;
    }
    const LayoutRect* parent = ParentRect();
    if (parent && !_isCanvas) {
        parent->_sync();
    }
    _syncWithin(parent);
}

void LayoutRect::_refreshWithin(const LayoutRect* parent, unsigned long long revision) const {
    if (!_fresh(revision)) {
        _syncWithin(parent);
    }
}

bool LayoutRect::_fresh(unsigned long long revision) const {
    // A canvas follows its screen, its parent's scale and its Transform, none of which a
    // revision sees; it is one rectangle per tree, so it is placed again at every read.
    return _laidOutAt == revision && !_isCanvas && Xy(GetTransform().LocalPosition()) == _written;
}

unsigned long long LayoutRect::_layoutRevision() {
    // Read at every layout read: the screen size straight from the world, in one look.
    const World::AppState& app = World::Current().App();
    if (app.screenWidth != _screenWidthSeen || app.screenHeight != _screenHeightSeen) {
        _screenWidthSeen = app.screenWidth;
        _screenHeightSeen = app.screenHeight;
        ++_inputChanges;
    }
    return _inputChanges;
}

void LayoutRect::_syncWithin(const LayoutRect* parent) const {
    const Vector2 oldSize = _size;
    const Vector2 oldPivot = _pivot;
    const Canvas* canvas = Owner().GetComponent<Canvas>();
    _isCanvas = canvas != nullptr;
    if (canvas) {
        canvas->_place(*this);
    } else {
        _adoptMovedTransform(parent);
        if (parent) {
            if (const GridLayout* grid = parent->Owner().GetComponent<GridLayout>()) {
                grid->_place(*this, *parent);
            }
        }
        const Vector2 parentSize = parent ? parent->_size : Vector2(0, 0);
        _size = parentSize * (_anchorMax - _anchorMin) + _sizeDelta;
        _writeTransform(parent);
    }
    // Children are laid out from this size and pivot alone.
    if (_size != oldSize || _pivot != oldPivot) {
        _markSubtreeStale(Owner());
    }
    _laidOutAt = _layoutRevision();
}

void LayoutRect::_markStale() const {
    _laidOutAt = kNeverLaidOut;
    GetTransform().MarkBranch();
}

void LayoutRect::_markSubtreeStale(const GameObject& node) {
    for (const auto& child : node.Children()) {
        // A rectangle under a holder without one is laid out on its own, not in this one.
        if (const LayoutRect* rect = child->GetComponent<LayoutRect>()) {
            rect->_markStale();
            _markSubtreeStale(*child);
        }
    }
}

void LayoutRect::_adoptMovedTransform(const LayoutRect* parent) const {
    const Vector2 local = Xy(GetTransform().LocalPosition());
    if (_placed && local != _written) {
        _anchoredPosition = local - _anchorReference(parent);
    }
}

void LayoutRect::_writeTransform(const LayoutRect* parent) const {
    Transform& transform = GetTransform();
    const Vector3 local = transform.LocalPosition();
    const Vector2 wanted = _anchorReference(parent) + _anchoredPosition;
    // Writing only on a change keeps the world matrices of the subtree cached.
    if (Xy(local) != wanted) {
        transform.SetLocalPosition({wanted, local.z});
    }
    _written = wanted;
    _placed = true;
}

Vector2 LayoutRect::_anchorReference(const LayoutRect* parent) const {
    if (!parent) {
        return {0, 0};
    }
    const Vector2 anchor = _anchorMin + (_anchorMax - _anchorMin) * _pivot;
    return parent->_size * (anchor - parent->_pivot);
}

}  // namespace engine
