/*
 * Moves the battle camera in answer to gestures and keeps it inside limits that change with its
 * height. InAwake reads the camera's start position, pitch and field of view and derives the two
 * tangents the pinch code needs. IntoBattle attaches the handlers and loads the limits, which
 * swipes read and pinches rewrite. Swipes, pinches and LookAtHome end in _cameraMoved, so the
 * markers follow, whereas IntoBattle and GotoHome set the position directly.
 */
#include "shell/CameraController.h"

#include "battle/BaseManager.h"
#include "battle_ui/BattleUIController.h"
#include "battle_ui/FirstPlayHints.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Json.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/PortableMath.h"
#include "game_flow/GameController.h"
#include "tables/StageInfo.h"

#include <algorithm>

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

bool InBattle() {
    return GameController::One && GameController::One->IsInBattle();
}

}  // namespace

// A value that is not a string leaves the earlier path in place. InAwake looks the path up, so
// load properties before it.
void CameraController::Load(const nlohmann::json& properties) {
    if (!properties.contains("blankCamera")) {
        return;
    }
    if (properties["blankCamera"].is_string()) {
        _blankCameraPath = properties["blankCamera"].get<std::string>();
    } else {
        engine::Log::Error("CameraController: \"blankCamera\" must be a path such as \"BlankCamera\", not " +
                           properties["blankCamera"].dump());
    }
}

void CameraController::InAwake() {
    _camera = Owner().GetComponent<engine::Camera>();
    if (!_camera) {
        engine::Log::Error("CameraController: its object \"" + Owner().Name() + "\" has no Camera");
    }
    _originPosition = GetTransform().Position();
    _currentRotationX = (90 - GetTransform().EulerAngles().x) * kDegreesToRadians;
    _fieldView = _camera ? _camera->FieldOfView() : _fieldView;
    const float halfView = _fieldView / 2 * kDegreesToRadians;
    // At a pitch of 60 and a field of view of 60 degrees this is tan(30 + 30), about 1.73 units of
    // reach per unit of height. The sum must stay below 90 degrees for the far edge to meet the
    // ground.
    _tanTapAB = engine::portable::Tan(halfView + _currentRotationX);
    _tanSideAB = engine::portable::Tan(halfView);
    _pinchScale = 0.1f;
    engine::GameObject* blank = Owner().FindByPath(_blankCameraPath);
    BlankCamera = blank ? blank->GetComponent<engine::Camera>() : nullptr;
}

void CameraController::IntoBattle(const StageInfo* stageInfo) {
    engine::Log::Debug("IntoBattle");
    // Entering again without LeftBattle would otherwise leave two sets of handlers, and one swipe
    // would move the camera twice.
    _detachGestures();
    _gestureTokens = {
        engine::Gestures::Add(
            engine::GestureEvent::Swipe, [this](const engine::Gesture& g) { _screenSwipe(g); }, this),
        engine::Gestures::Add(
            engine::GestureEvent::Drag, [this](const engine::Gesture& g) { _screenSwipe(g); }, this),
        engine::Gestures::Add(
            engine::GestureEvent::Pinch, [this](const engine::Gesture& g) { _screenScale(g); }, this),
    };
    if (stageInfo) {
        _mapEdge = MapEdge(stageInfo->Top, stageInfo->Left, stageInfo->Bottom, stageInfo->Right);
    } else {
        engine::Log::Error("CameraController: IntoBattle without a stage keeps the last limits");
    }
    GetTransform().SetPosition(_originPosition);
}

void CameraController::GotoHome(const engine::Vector3& homePos) {
    GetTransform().SetPosition(_homeFraming(homePos));
}

void CameraController::LookAtHome(const engine::Vector3& homePos) {
    _cameraMoved(_homeFraming(homePos));
}

float CameraController::HomeScreenHeight() const {
    const float panelTop = BattleUIController::One ? BattleUIController::One->ShownPanelTop() : 0.0f;
    return panelTop + kHomeLift * static_cast<float>(_camera ? _camera->PixelHeight() : 0);
}

engine::Vector3 CameraController::_homeFraming(const engine::Vector3& homePos) const {
    engine::Vector3 position = GetTransform().Position();
    position.x = homePos.x;
    if (!_camera) {
        return position;
    }
    // The camera keeps its pitch, so sliding it along z slides what it sees by the same
    // amount: find the ground under the wanted screen point and shift by what is missing.
    const engine::Ray ray =
        _camera->ScreenPointToRay({static_cast<float>(_camera->PixelWidth()) * 0.5f, HomeScreenHeight()});
    // A level or rising ray does not come down to the ground, and the division below needs a
    // non-zero y.
    if (ray.direction.y >= 0) {
        return position;  // that screen point looks above the horizon
    }
    // From height 100 at z 0 with direction (0, -0.8, 0.6), ground at height 0 is 125 steps along
    // the ray, so groundZ is 75; a home at z 90 moves the camera 15 forward.
    const float groundZ = ray.origin.z + (homePos.y - ray.origin.y) / ray.direction.y * ray.direction.z;
    position.z += homePos.z - groundZ;
    position.z = std::max(std::min(position.z, _mapEdge.Top), _mapEdge.Bottom);
    return position;
}

void CameraController::LeftBattle() {
    _detachGestures();
}

void CameraController::_detachGestures() {
    for (int token : _gestureTokens) {
        engine::Gestures::Remove(token);
    }
    _gestureTokens.clear();
}

void CameraController::_screenSwipe(const engine::Gesture& gesture) {
    if (BaseManager::One && BaseManager::One->IsMovePrepareDefender()) {
        return;  // the finger is dragging the building being placed
    }
    if (!InBattle() || gesture.touchCount != 1) {
        return;
    }
    const engine::Vector3 position = GetTransform().Position();
    float dx = gesture.deltaPosition.x * _moveSpeed;
    float dz = gesture.deltaPosition.y * _moveSpeed;
    // The step is cut, not refused: at x 48 with Right 50, a step of 5 becomes 2. A camera already
    // outside, at 60, gets -10 and comes back in.
    if (position.x + dx > _mapEdge.Right) {
        dx = _mapEdge.Right - position.x;
    }
    if (position.x + dx < _mapEdge.Left) {
        dx = _mapEdge.Left - position.x;
    }
    if (position.z + dz > _mapEdge.Top) {
        dz = _mapEdge.Top - position.z;
    }
    if (position.z + dz < _mapEdge.Bottom) {
        dz = _mapEdge.Bottom - position.z;
    }
    _cameraMoved({position.x + dx, position.y, position.z + dz});
    // Pushing against an edge gives a zero step and does not complete the hint.
    if (dx != 0 || dz != 0) {
        FirstPlayHints::Done(FirstPlayHint::LookAround);
    }
}

void CameraController::_screenScale(const engine::Gesture& gesture) {
    if (!InBattle()) {
        return;
    }
    // p keeps the pinch's sign: a deltaPinch of 50 gives 5 and lowers the camera, a negative one
    // raises it.
    const float p = gesture.deltaPinch * _pinchScale;
    const float theta = (90 - GetTransform().EulerAngles().x) * 0.5f * kDegreesToRadians;
    engine::Vector3 position = GetTransform().Position();
    if (gesture.deltaPinch > 0) {
        _scaleCloser(p, theta, position);
    } else {
        _scaleFarther(p, theta, position);
    }
    _cameraMoved(position);
}

void CameraController::_scaleCloser(float p, float theta, engine::Vector3& position) {
    const float oy = position.y;
    float c = oy - p * engine::portable::Cos(theta);
    float d = p * engine::portable::Sin(theta);
    if (c < _scaleMinY) {
        c = _scaleMinY;
        // The shift is recomputed from the height that was left, so the direction of travel stays
        // the same: from 52 to 50 at 15 degrees it is about 0.54.
        d = (oy - _scaleMinY) * engine::portable::Tan(theta);
    }
    // A lower camera sees less far ahead, so it may go further forward: 10 units down at a tangent
    // of 1.73 adds 17.3 to Top.
    _mapEdge.Top += _tanTapAB * (oy - c);
    _mapEdge.Bottom += d;
    const float side = _getNewSideCalc(oy, c);
    _mapEdge.Left -= side;
    _mapEdge.Right += side;
    position = {position.x, c, position.z + d};
}

void CameraController::_scaleFarther(float p, float theta, engine::Vector3& position) {
    const float oy = position.y;
    float c = oy - p * engine::portable::Cos(theta);
    float d = p * engine::portable::Sin(theta);
    if (c > _scaleMaxY) {
        c = _scaleMaxY;
        d = (oy - _scaleMaxY) * engine::portable::Tan(theta);
    }
    _mapEdge.Top -= _tanTapAB * (c - oy);
    // Top has to be lowered before this clamp: the higher camera sees further, and one near the
    // far edge must be pulled back to the new limit, not the old.
    const float z = std::min(position.z + d, _mapEdge.Top);
    _mapEdge.Bottom += d;
    const float side = _getNewSideCalc(c, oy);
    _mapEdge.Left += side;
    _mapEdge.Right -= side;
    position = {position.x, c, z};
}

float CameraController::_getNewSideCalc(float oy, float ny) const {
    const float aspect = _camera ? _camera->Aspect() : 1.0f;
    // The aspect turns the vertical half-view into a horizontal one: from 100 to 90 with tangent
    // 0.577 and aspect 0.5 the result is about 2.9.
    return _tanSideAB * oy * aspect - _tanSideAB * ny * aspect;
}

void CameraController::_cameraMoved(const engine::Vector3& position) {
    GetTransform().SetPosition(position);
    if (BaseManager::One) {
        BaseManager::One->MoveAllTips();
    }
}
