#include "app/TouchHand.h"

#include "battle/BaseManager.h"
#include "battle_ui/BattleUIController.h"
#include "engine_interfaces/Camera.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Gestures.h"
#include "engine_interfaces/ui/Button.h"
#include "engine_interfaces/ui/LayoutRect.h"
#include "engine_interfaces/ui/ScrollView.h"
#include "shell/CameraController.h"
#include "units/TroopEntity.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace {

// The finger that every autoplayer gesture uses; a person plays with one finger at a time.
constexpr int kFinger = 1;
// Share of the screen kept clear along the left and right edges, where a finger is clumsy.
constexpr float kEdgeMargin = 0.06f;
// [pixels] a point this close to the HUD's panels counts as under them.
constexpr float kPanelMargin = 24;
// [pixels] a carry of the building shorter than this is not worth a drag.
constexpr float kShortestCarry = 30;
// Share of the screen height one slide moves the view at most, like a comfortable swipe.
constexpr float kLongestSlide = 0.35f;

engine::Vector2 ScreenSize() {
    const engine::Camera* camera = engine::Camera::Main();
    return camera ? engine::Vector2(camera->PixelWidth(), camera->PixelHeight()) : engine::Vector2(0, 0);
}

// [pixels] the open band of the screen between the top counters and the troop panel.
void OpenBand(float& bottom, float& top) {
    const engine::Vector2 size = ScreenSize();
    bottom = 0;
    top = size.y;
    const BattleUIController* hud = BattleUIController::One;
    if (hud == nullptr) {
        return;
    }
    if (hud->TroopPanel != nullptr && hud->TroopPanel->Owner().ActiveInHierarchy()) {
        bottom = hud->TroopPanel->ScreenRect().max.y + kPanelMargin;
    }
    for (const engine::GameObject* bar : {hud->NormalTop, hud->EndlessTop}) {
        if (bar != nullptr && bar->ActiveInHierarchy()) {
            if (const auto* rect = bar->GetComponent<engine::LayoutRect>()) {
                top = std::min(top, rect->ScreenRect().min.y - kPanelMargin);
            }
        }
    }
}

bool InsideOpenBand(const engine::Vector2& point) {
    const engine::Vector2 size = ScreenSize();
    float bottom = 0;
    float top = 0;
    OpenBand(bottom, top);
    return point.x > size.x * kEdgeMargin && point.x < size.x * (1 - kEdgeMargin) && point.y > bottom &&
           point.y < top && engine::Gestures::ButtonAt(point) == nullptr;
}

void Drag(const engine::Vector2& from, const engine::Vector2& to) {
    engine::Gestures::TouchDown(kFinger, from);
    engine::Gestures::TouchMove(kFinger, to);
    engine::Gestures::TouchUp(kFinger, to);
}

engine::Vector3 CameraPosition() {
    return CameraController::One ? CameraController::One->GetTransform().Position() : engine::Vector3(0, 0, 0);
}

}  // namespace

bool TouchHand::CanTap(const engine::Button* button) {
    if (button == nullptr || !button->Owner().ActiveInHierarchy() || !button->Interactable()) {
        return false;
    }
    const auto* rect = button->Owner().GetComponent<engine::LayoutRect>();
    if (rect == nullptr) {
        return false;
    }
    const engine::Vector2 centre = rect->ScreenRect().Center();
    const engine::Vector2 size = ScreenSize();
    const bool onScreen = centre.x > 0 && centre.y > 0 && centre.x < size.x && centre.y < size.y;
    return onScreen && engine::Gestures::ButtonAt(centre) == button;
}

bool TouchHand::TapButton(const engine::Button* button) {
    if (!CanTap(button)) {
        return false;
    }
    engine::Gestures::Tap(button->Owner().GetComponent<engine::LayoutRect>()->ScreenRect().Center());
    return true;
}

TouchHand::Reach TouchHand::SlideStripTo(const engine::Button* button) {
    const engine::ScrollView* view =
        button != nullptr ? button->Owner().GetComponentInParent<engine::ScrollView>() : nullptr;
    const auto* viewRect = view != nullptr ? view->Owner().GetComponent<engine::LayoutRect>() : nullptr;
    const auto* buttonRect = button != nullptr ? button->Owner().GetComponent<engine::LayoutRect>() : nullptr;
    if (viewRect == nullptr || buttonRect == nullptr || !view->Owner().ActiveInHierarchy()) {
        return Reach::Out;
    }
    // The part of the view on the screen, kept off the clumsy edges.
    const engine::Vector2 size = ScreenSize();
    const engine::Rect shown = viewRect->ScreenRect();
    const float left = std::max(shown.min.x, size.x * kEdgeMargin);
    const float right = std::min(shown.max.x, size.x * (1 - kEdgeMargin));
    if (right <= left) {
        return Reach::Out;
    }
    const engine::Vector2 start{(left + right) * 0.5f, shown.Center().y};
    // The strip follows the finger: pulling from the button's place toward the middle brings
    // the button there, at most one view's width per slide.
    const float pull = std::clamp(start.x - buttonRect->ScreenRect().Center().x, left - right, right - left);
    const float before = buttonRect->ScreenRect().Center().x;
    Drag(start, start + engine::Vector2(pull, 0));
    return std::abs(buttonRect->ScreenRect().Center().x - before) > 0.5f ? Reach::Slid : Reach::Out;
}

bool TouchHand::_openPoint(const engine::Vector3& world, engine::Vector2& screen) {
    const engine::Camera* camera = engine::Camera::Main();
    if (camera == nullptr) {
        return false;
    }
    const engine::Vector3 projected = camera->WorldToScreenPoint(world);
    screen = {projected.x, projected.y};
    return projected.z > 0 && InsideOpenBand(screen);
}

TouchHand::Reach TouchHand::TapGround(const engine::Vector3& world) {
    engine::Vector2 screen;
    if (!_openPoint(world, screen)) {
        return _slideToward(world);
    }
    engine::Gestures::Tap(screen);
    return Reach::Touched;
}

TouchHand::Reach TouchHand::TapUnit(const TroopEntity& unit) {
    engine::Vector2 screen;
    if (!_openPoint(unit.GetPosition(), screen)) {
        return _slideToward(unit.GetPosition());
    }
    const engine::GameObject* picked = engine::Gestures::Pick(screen);
    if (picked == nullptr || picked->GetComponentInParent<TroopEntity>() != &unit) {
        return Reach::Out;  // another unit stands in front of it
    }
    engine::Gestures::Tap(screen);
    return Reach::Touched;
}

TouchHand::Reach TouchHand::DragPlacedBuilding(const engine::Vector3& from, const engine::Vector3& world) {
    engine::Vector2 start;
    engine::Vector2 end;
    if (!_openPoint(from, start)) {
        return _slideToward(from);
    }
    if (!BaseManager::One->IsPrepareDefender(engine::Gestures::Pick(start))) {
        return Reach::Out;
    }
    if (!_openPoint(world, end)) {
        // The spot is out of view: carry the building to the edge of the view on its way
        // there, then slide the view on.
        if (!_towardOpenEdge(start, end) || glm::distance(start, end) < kShortestCarry) {
            return _slideToward(world);
        }
    }
    Drag(start, end);
    return Reach::Touched;
}

bool TouchHand::_towardOpenEdge(const engine::Vector2& start, engine::Vector2& end) {
    // Halve the way from the open start until the point is open: a few steps find a point
    // near the edge of the open band.
    engine::Vector2 open = start;
    engine::Vector2 closed = end;
    for (int step = 0; step < 8; ++step) {
        const engine::Vector2 middle = (open + closed) * 0.5f;
        (InsideOpenBand(middle) ? open : closed) = middle;
    }
    end = open;
    return InsideOpenBand(end);
}

bool TouchHand::_slideStart(engine::Vector2& start) {
    const engine::Vector2 size = ScreenSize();
    float bottom = 0;
    float top = 0;
    OpenBand(bottom, top);
    // The middle of the open band first, then points beside it: the building being placed
    // sits in the middle of the view when its placement begins.
    for (const float shift : {0.0f, -0.25f, 0.25f}) {
        start = {size.x * (0.5f + shift), (bottom + top) * 0.5f};
        if (InsideOpenBand(start) && !BaseManager::One->IsPrepareDefender(engine::Gestures::Pick(start))) {
            return true;
        }
    }
    return false;
}

TouchHand::Reach TouchHand::_slideToward(const engine::Vector3& world) {
    const engine::Camera* camera = engine::Camera::Main();
    engine::Vector2 start;
    if (camera == nullptr || !_slideStart(start)) {
        return Reach::Out;
    }
    const engine::Vector3 projected = camera->WorldToScreenPoint(world);
    if (projected.z <= 0) {
        return Reach::Out;
    }
    // The view follows the finger the other way: pulling the point's place toward the start
    // brings the point toward the middle.
    engine::Vector2 pull = start - engine::Vector2(projected.x, projected.y);
    const float longest = ScreenSize().y * kLongestSlide;
    if (glm::length(pull) > longest) {
        pull *= longest / glm::length(pull);
    }
    const engine::Vector3 before = CameraPosition();
    Drag(start, start + pull);
    return glm::distance(before, CameraPosition()) > 1e-3f ? Reach::Slid : Reach::Out;
}
