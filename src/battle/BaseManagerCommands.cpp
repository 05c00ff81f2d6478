// The player's tap commands: selection, attack and move orders, the tap marker, and the screen
// markers kept over their world points when the camera moves.

#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "battle_ui/BattleDrawPlane.h"
#include "battle_ui/BattleUIController.h"
#include "battle_ui/FirstPlayHints.h"
#include "engine_interfaces/Camera.h"
#include "engine_interfaces/Gestures.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Math.h"
#include "engine_interfaces/Physics.h"
#include "engine_interfaces/Templates.h"
#include "game_flow/AssetPaths.h"
#include "game_flow/SceneMarkers.h"
#include "units/BaseEntity.h"
#include "units/DefenderEntity.h"
#include "units/MovableEntity.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

/// [world units] longest ray from the camera to the ground under a tap.
constexpr float kGroundRayLength = 1000;
/// [world units] the tap marker floats this high over the ground.
constexpr float kTapEffectHeight = 0.18f;
/// [s] the tap marker stays this long.
constexpr float kTapEffectSeconds = 4;

// Formats a tap position for the debug log, for example "(x, y)" with both numbers passed through
// FormatFloat.
std::string ScreenText(const engine::Vector2& screen) {
    return "(" + engine::FormatFloat(screen.x) + ", " + engine::FormatFloat(screen.y) + ")";
}

// The unit whose selection box is `picked`, or null.
TroopEntity* TappedUnit(const engine::GameObject* picked) {
    // A null pick is tested before its components are asked for, and an object without a SelectBox
    // is treated as scenery.
    if (picked == nullptr || picked->GetComponent<SelectBox>() == nullptr) {
        return nullptr;
    }
    return picked->GetComponentInParent<TroopEntity>();
}

}  // namespace

// Tries the meanings of a tap in a fixed order and stops at the first that fits: a pending
// support, the building being placed, the base, an own unit to select, an enemy to attack. Only a
// tap that fits none of these reaches _move2Target.
void BaseManager::_playerTap(const engine::Gesture& gesture) {
    // One tap uses up the pending support, even when its ray finds no ground and SupportAttack
    // starts no bombardment. The pointer is cleared after the call because the call still reads
    // the record.
    if (const SupportInfo* support = _prepareSupportInfo) {
        SupportAttack(*support, {gesture.position.x, gesture.position.y, 0});
        _prepareSupportInfo = nullptr;
        FirstPlayHints::Done(FirstPlayHint::TargetSupport);
        return;
    }
    const engine::GameObject* picked = gesture.PickedObject();
    if (IsPrepareDefender(picked)) {
        return;  // the building being placed moves by dragging
    }
    TroopEntity* unit = TappedUnit(picked);
    // A miss or a wreck gets a second chance with the wider screen search. If nothing living is
    // near, a tapped wreck stays in `unit` and falls through to the move order below.
    if (unit == nullptr || unit->IsDead()) {
        if (TroopEntity* near = _unitNearTap(gesture.position)) {
            unit = near;
        }
    }
    if (unit != nullptr) {
        // The base is recognised by its ID before the checks for side and death, so it takes this
        // branch in either case and is never stored as _selectedEntity here.
        if (unit->GetID() == TroopEntity::SpecialTroop_Base) {
            SelectBase();
            return;
        }
        if (!unit->IsDead() && unit->IsMy()) {
            // Each unit marked as selected is cleared, not just _selectedEntity, so at most one
            // own unit keeps its mark.
            for (TroopEntity* troop : _troops) {
                if (troop->IsSelect()) {
                    troop->CancelSelect();
                }
            }
            _selectedEntity = unit;
            unit->Selected();
            return;
        }
        if (!unit->IsDead()) {
            // A tap on a living enemy is never a move order: with nothing selected it is simply
            // dropped.
            if (_selectedEntity == nullptr) {
                return;
            }
            // The old target goes before the range test, so a building told to fire at something
            // too far away ends up with no target from this tap. With a range of 10, an enemy at
            // 12 or at exactly 10 is refused; one at 9.9 is accepted. Movable units skip the test.
            if (_selectedEntity->GetFireTarget() != nullptr) {
                _selectedEntity->RemoveFireTarget();
            }
            const bool building = dynamic_cast<DefenderEntity*>(_selectedEntity) != nullptr;
            if (!building || glm::distance(_selectedEntity->GetPosition(), unit->GetPosition()) <
                                 _selectedEntity->GetRange()) {
                _selectedEntity->SetManualFireTarget(unit);
            }
            return;
        }
        // A wreck's selection box is ground to tap on.
    }
    _move2Target(gesture.position);
}

// Finds the living unit whose selection box centre lies nearest the tap on the screen, within a
// square of side kTapArea around it. Both sides are searched, and null means nothing qualified.
TroopEntity* BaseManager::_unitNearTap(const engine::Vector2& screen) const {
    const engine::Camera* camera = engine::Camera::Main();
    if (camera == nullptr || BattleController::One == nullptr) {
        return nullptr;
    }
    TroopEntity* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (TroopEntity* unit : BattleController::One->GetAllToops()) {
        // Wrecks and the building being placed are passed over; the latter answers to dragging,
        // not to taps. A unit without a select box, or whose box has no BoxCollider on the same
        // object, cannot be found here.
        const SelectBox* box = unit->IsDead() || unit == _prepareDefender
                                   ? nullptr
                                   : unit->Owner().GetComponentInChildren<SelectBox>();
        const auto* collider = box ? box->Owner().GetComponent<engine::BoxCollider>() : nullptr;
        if (collider == nullptr) {
            continue;
        }
        // The collider's centre is local to the box object, so it goes through that object's
        // transform before it is projected to the screen.
        const engine::Vector3 middle =
            camera->WorldToScreenPoint(box->Owner().GetTransform().TransformPoint(collider->Center()));
        const float dx = std::abs(middle.x - screen.x);
        const float dy = std::abs(middle.y - screen.y);
        // A depth of 0 or less lies behind the camera, where the projected x and y would mean
        // nothing. The half-size limits apply to each axis separately, so a corner of the square
        // still counts.
        if (middle.z <= 0 || dx > kTapArea / 2 || dy > kTapArea / 2) {
            continue;
        }
        // The square root of the squares, which every build rounds alike (std::hypot differs).
        const float distance = glm::length(engine::Vector2(dx, dy));
        // Offsets of (3, 4) give 5 and beat (6, 0), which gives 6. On a tie the unit earlier in
        // the list is kept.
        if (distance < best) {
            best = distance;
            nearest = unit;
        }
    }
    return nearest;
}

// The unit selection is dropped first, so a later tap on the ground or an enemy does not order the
// unit that was selected before the base.
void BaseManager::SelectBase() {
    CancelSelected();
    BattleUIController::One->SelectBase(_baseEntity);
}

void BaseManager::CancelSelected() {
    if (_selectedEntity != nullptr) {
        _selectedEntity->CancelSelect();
        _selectedEntity = nullptr;
    }
}

// The cast gives null both for no selection and for a selected building, so the call then does
// nothing.
void BaseManager::CurrentMoveStop() {
    if (auto* movable = dynamic_cast<MovableEntity*>(_selectedEntity)) {
        movable->MoveingStop();
    }
}

// Orders the selected movable unit to the ground under the tap. With no selection, a building
// selected or no ground hit, nothing changes and no marker appears.
void BaseManager::_move2Target(const engine::Vector2& screenPos) {
    engine::Log::Debug("_selectedTroop screenPos = " + ScreenText(screenPos));
    auto* movable = dynamic_cast<MovableEntity*>(_selectedEntity);
    if (movable == nullptr) {
        return;
    }
    const engine::Vector3 point = _getWorldPos(screenPos);
    if (engine::IsInfinity(point)) {
        return;
    }
    movable->SetNextTarget(point);
    movable->FireMoveEvent();
    FirstPlayHints::Done(FirstPlayHint::MoveUnit);
    // The previous order's drawing is removed before the new target point is drawn; the other way
    // round the new point would go too.
    BattleDrawPlane::One->DestroyDraw();
    BattleDrawPlane::One->DrawTargetPoint(point);
    _playTapEffect(point);
}

// Returns the infinity vector when there is no camera or the ray hits nothing, so callers must
// test IsInfinity before using the point.
engine::Vector3 BaseManager::_getWorldPos(const engine::Vector2& screenPos) const {
    const engine::Camera* camera = engine::Camera::Main();
    if (camera == nullptr) {
        engine::Log::Error("BaseManager: no main camera to find the ground under a tap");
        return engine::InfinityVector();
    }
    const engine::Ray ray = camera->ScreenPointToRay(screenPos);
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(ray.origin, ray.direction, kGroundRayLength,
                                  engine::Physics::kDefaultRaycastLayers, hit)) {
        return engine::InfinityVector();
    }
    // The height of the hit is dropped: a hit at (12, 1.5, -4) becomes (12, 0, -4), so orders and
    // bombardments share one flat plane.
    return {hit.point.x, 0, hit.point.z};
}

// The template is kept in _tapEffect after the first successful lookup; while it is null, the next
// order asks for it again.
void BaseManager::_playTapEffect(const engine::Vector3& position) {
    if (_tapEffect == nullptr) {
        _tapEffect =
            BattleController::One->GetTroopAsset(AssetPaths::TapMarker, BattleController::kEffectAssets);
    }
    if (_tapEffect == nullptr) {
        return;  // the missing template was logged by the lookup
    }
    engine::GameObject* marker =
        engine::Templates::Instantiate(_tapEffect, BattleController::One->TroopsParent);
    if (marker == nullptr) {
        return;
    }
    marker->GetTransform().SetPosition(position + engine::Vector3(0, kTapEffectHeight, 0));
    // The lifetime runs on scaled game time, so the marker waits out a pause and goes sooner in
    // real time at the fast speed.
    BattleController::One->DestroyObjectWait(marker, kTapEffectSeconds);
}

// The building's tips are moved only while one is being placed, whereas the fort tips are
// refreshed on every call.
void BaseManager::MoveAllTips() {
    if (_prepareDefender != nullptr) {
        BattleUIController::One->SetDefenderPrepareTips(_prepareDefender);
    }
    BattleUIController::One->SetFortTips();
}
