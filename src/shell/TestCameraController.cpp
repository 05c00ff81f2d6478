/*
 * Moves the main camera on a simple tap, listening from Awake until OnDestroy. The stored token
 * ties the two together: it removes the listener, which captures this and must not outlive the
 * component.
 */
#include "shell/TestCameraController.h"

#include "engine_interfaces/Camera.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/PortableMath.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
/// [world units] how much lower each tap puts the camera.
constexpr float kStepDown = 20;
/// [radians] 30 degrees: the tilt from straight down the step is worked out for.
constexpr float kTilt = 0.5235988f;

}  // namespace

void TestCameraController::Awake() {
    _tapToken = engine::Gestures::Add(
        engine::GestureEvent::SimpleTap, [this](const engine::Gesture& gesture) { _tap(gesture); }, this);
}

void TestCameraController::OnDestroy() {
    engine::Gestures::Remove(_tapToken);
}

void TestCameraController::_tap(const engine::Gesture& /*gesture*/) {
    engine::Log::Debug("tap");
    engine::Camera* camera = engine::Camera::Main();
    if (!camera) {
        return;
    }
    const float halfView = camera->FieldOfView() / 2 * kDegreesToRadians;
    // Half the width seen at a depth of 20, which is what the left edge loses by going down. With
    // a field of view of 60 and an aspect of 1.5 it is 20 * 0.577 * 1.5 = 17.3, and the z step
    // below is 20 * tan(60 degrees) = 34.6.
    const float c = kStepDown * engine::portable::Tan(halfView) * camera->Aspect();
    engine::Transform& transform = camera->GetTransform();
    const engine::Vector3 position = transform.Position();
    transform.SetPosition({position.x - c, position.y - kStepDown,
                           position.z + kStepDown * engine::portable::Tan(halfView + kTilt)});
    engine::Log::Debug("cx = " + engine::FormatFloat(c));
}
