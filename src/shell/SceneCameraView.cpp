/*
 * Moves a scene's camera by gestures and lets it glide to a target. The handlers attached in Awake
 * move the transform at once; a pan also leaves a target in lerpMoveTarget, and FrameUpdate
 * approaches it once the end of the swipe sets lerpMove. A glide needs both the flag and a target
 * other than (0, 0, 0). Pans are bounded by rect and zooms by a band of heights, and an accepted
 * zoom carries rect along with the camera. The measured ground distance scales the pans and limits
 * their rays.
 */
#include "shell/SceneCameraView.h"

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Json.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Physics.h"
#include "engine_interfaces/PortableMath.h"
#include "engine_interfaces/Time.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
/// [world units] longest ray that measures the ground distance straight ahead.
constexpr float kGroundRayLength = 1000;
/// [world units] the glide ends this close to its target.
constexpr float kGlideArrival = 0.01f;
/// Late in the frame: the glide comes after the other per-frame work.
constexpr int kGlideSystemOrder = 900;

// An absent key is passed over silently and a bad value is logged; the field keeps its value in
// both cases. The finite test also refuses numbers too large for a float, such as 1e39.
bool ReadFloat(const nlohmann::json& properties, const char* key, float& field) {
    if (!properties.contains(key)) {
        return false;
    }
    const auto& value = properties[key];
    if (!value.is_number() || !std::isfinite(value.get<float>())) {
        engine::Log::Error(std::string("SceneCameraView: \"") + key + "\" must be a number, not " +
                           value.dump());
        return false;
    }
    field = value.get<float>();
    return true;
}

// On failure the point may be half written: [1, 2, "a"] sets x and y before it returns false. The
// caller must then discard it.
bool ReadPoint(const nlohmann::json& value, engine::Vector3& point) {
    if (!value.is_array() || value.size() != 3) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        if (!value[i].is_number() || !std::isfinite(value[i].get<float>())) {
            return false;
        }
        point[i] = value[i].get<float>();
    }
    return true;
}

// The turn about the vertical axis by q = (0, y, 0, 1), written out as the unit-quaternion
// product (the pan is meant for a camera with little or no yaw).
engine::Vector3 TurnAboutVertical(const engine::Vector3& v, float y) {
    // With y = 0 the vector is unchanged. With y = 0.1, keep is 0.98 and (1, 0, 0) becomes (0.98,
    // 0, -0.2).
    const float keep = 1 - 2 * y * y;
    return {keep * v.x + 2 * y * v.z, v.y, -2 * y * v.x + keep * v.z};
}

}  // namespace

void SceneCameraView::Load(const nlohmann::json& properties) {
    ReadFloat(properties, "scaleMaxY", scaleMaxY);
    ReadFloat(properties, "scaleMinY", scaleMinY);
    ReadFloat(properties, "lerpGoOnScale", lerpGoOnScale);
    ReadFloat(properties, "lerpMoveSpeed", lerpMoveSpeed);
    if (!properties.contains("rect")) {
        return;
    }
    const auto& corners = properties["rect"];
    // The corners go into a local array first, so one bad corner leaves the whole default
    // rectangle in place rather than a mixture.
    std::array<engine::Vector3, 4> read;
    bool good = corners.is_array() && corners.size() == 4;
    for (size_t i = 0; good && i < 4; ++i) {
        good = ReadPoint(corners[i], read[i]);
    }
    if (good) {
        rect = read;
    } else {
        engine::Log::Error("SceneCameraView: \"rect\" must be four corners [[x, y, z], ...], not " +
                           corners.dump());
    }
}

void SceneCameraView::Awake() {
    mainCamera = Owner().GetComponent<engine::Camera>();
    if (!mainCamera) {
        engine::Log::Error("SceneCameraView: its object \"" + Owner().Name() +
                           "\" has no Camera; it will not move");
    }
    lerpMove = false;
    lerpMoveTarget = GetTransform().LocalPosition();
    // Measured here so that the first pan already has a real ground distance; if the ray hits
    // nothing, the default stays.
    GetCameraToTargetDistance();
    using engine::GestureEvent;
    _attach(GestureEvent::Pinch, &SceneCameraView::_pinch);
    // Drags and swipes share their handlers, so both pan and glide alike.
    _attach(GestureEvent::DragStart, &SceneCameraView::_swipeStart);
    _attach(GestureEvent::SwipeStart, &SceneCameraView::_swipeStart);
    _attach(GestureEvent::Drag, &SceneCameraView::_swipe);
    _attach(GestureEvent::Swipe, &SceneCameraView::_swipe);
    _attach(GestureEvent::DragEnd, &SceneCameraView::_swipeEnd);
    _attach(GestureEvent::SwipeEnd, &SceneCameraView::_swipeEnd);
    _attach(GestureEvent::TwoFingerTouchUp, &SceneCameraView::_twoFingerTouchUp);
    engine::Application::AddSystem(this, kGlideSystemOrder);
    _systemAdded = true;
}

void SceneCameraView::OnDestroy() {
    // The handlers capture this and must not outlive it. Clearing the list and the flag makes a
    // second call do nothing.
    for (int token : _gestureTokens) {
        engine::Gestures::Remove(token);
    }
    _gestureTokens.clear();
    if (_systemAdded) {
        engine::Application::RemoveSystem(this);
        _systemAdded = false;
    }
}

void SceneCameraView::_attach(engine::GestureEvent event,
                              void (SceneCameraView::*handler)(const engine::Gesture&)) {
    _gestureTokens.push_back(engine::Gestures::Add(
        event, [this, handler](const engine::Gesture& gesture) { (this->*handler)(gesture); }, this));
}

float SceneCameraView::GetCameraToTargetDistance() {
    engine::RaycastHit hit;
    const engine::Transform& transform = GetTransform();
    if (engine::Physics::Raycast(transform.Position(), transform.Forward(), kGroundRayLength,
                                 engine::Physics::kDefaultRaycastLayers, hit)) {
        distance = hit.distance;
    }
    return distance;
}

// Corner 2 is not read: the area is treated as an upright box whatever the slant of the four
// corners. With the default corners, (60, 130, -50) becomes (54.20001, 130, -44.22001).
engine::Vector3 SceneCameraView::WrapPosInRect(const engine::Vector3& pos) const {
    engine::Vector3 wrapped = pos;
    if (wrapped.x < rect[0].x) {
        wrapped.x = rect[0].x;
    } else if (wrapped.x > rect[1].x) {
        wrapped.x = rect[1].x;
    }
    if (wrapped.z < rect[3].z) {
        wrapped.z = rect[3].z;
    } else if (wrapped.z > rect[0].z) {
        wrapped.z = rect[0].z;
    }
    return wrapped;
}

void SceneCameraView::LookAt(const engine::Vector3& tagV3) {
    lerpMove = false;
    lerpMoveTarget = {0, 0, 0};
    const engine::Transform& transform = GetTransform();
    // Places the camera so that the point lies `distance` ahead of it, and one unit to the right
    // and up.
    const engine::Vector3 goal =
        tagV3 - (transform.Forward() * distance + transform.Right() + transform.Up());
    if (glm::length(transform.LocalPosition() - goal) < kGlideArrival) {
        return;
    }
    // The goal is clamped, so for a point near the border the glide can stop short of it.
    lerpMoveTarget = WrapPosInRect(goal);
    lerpMove = true;
}

bool SceneCameraView::PolygonIsContainPoint(const engine::Vector3& point,
                                            const std::vector<engine::Vector3>& vertexs) {
    int crossingsLeft = 0;
    int crossingsRight = 0;
    for (size_t i = 0; i < vertexs.size(); ++i) {
        const engine::Vector3& a = vertexs[i];
        const engine::Vector3& b = vertexs[(i + 1) % vertexs.size()];
        // Each edge includes its lower end and excludes its upper one, so a vertex passed by the
        // line is not counted twice. Level edges never straddle, which keeps direction.z below
        // from being zero.
        const bool straddles = (a.z <= point.z && point.z < b.z) || (b.z <= point.z && point.z < a.z);
        if (!straddles) {
            continue;
        }
        float x = a.x;
        if (b.x - a.x != 0) {
            const engine::Vector3 direction = glm::normalize(b - a);
            // The edge's x at the point's z: from (0, 0, 0) to (4, 0, 4) with point.z = 1 it is 1.
            x = a.x + (point.z - a.z) * direction.x / direction.z;
        }
        if (x < point.x) {
            ++crossingsLeft;
        } else if (x > point.x) {
            ++crossingsRight;
        }
    }
    // In a square from 0 to 4, the point x = 1, z = 2 has one crossing on each side and is inside;
    // x = 5 has two on the left and none on the right, so it is outside.
    return crossingsLeft % 2 == 1 || crossingsRight % 2 == 1;
}

void SceneCameraView::_pinch(const engine::Gesture& gesture) {
    isPinching = true;
    if (mainCamera) {
        const float s = gesture.deltaPinch * engine::Time::DeltaTime() * 3;
        // Height of the view at depth s; with the width below, it turns the finger position into a
        // sideways shift. At the screen's centre a and b are 0 and the camera moves straight
        // ahead; at the right edge a is half of w.
        const float h = s * engine::portable::Tan(mainCamera->FieldOfView() / 2 * kDegreesToRadians) * 2;
        const float w = h * mainCamera->Aspect();
        const float a = w * (gesture.position.x / static_cast<float>(mainCamera->PixelWidth()) - 0.5f);
        const float b = h * (gesture.position.y / static_cast<float>(mainCamera->PixelHeight()) - 0.5f);
        engine::Transform& transform = GetTransform();
        const engine::Vector3 shift = transform.Right() * a + transform.Up() * b + transform.Forward() * s;
        const engine::Vector3 candidate = transform.LocalPosition() + shift;
        // A step that would leave the height band is dropped whole, not shortened, so the camera,
        // rect and target stay in step.
        if (candidate.y >= scaleMinY && candidate.y <= scaleMaxY) {
            transform.SetLocalPosition(candidate);
            for (engine::Vector3& corner : rect) {
                corner += shift;
            }
            // A glide still under way (the second finger came down just after a pan) goes on
            // from the zoomed view; aimed where it was, it would take the zoom back.
            if (lerpMoveTarget != engine::Vector3(0, 0, 0)) {
                lerpMoveTarget += shift;
            }
        }
    }
    GetCameraToTargetDistance();
}

void SceneCameraView::_twoFingerTouchUp(const engine::Gesture& /*gesture*/) {
    isPinching = false;
}

void SceneCameraView::_swipeStart(const engine::Gesture& /*gesture*/) {
    // A new touch stops a running glide at once.
    lerpMoveTarget = {0, 0, 0};
    lerpMove = false;
}

void SceneCameraView::_swipeEnd(const engine::Gesture& /*gesture*/) {
    // Only starts the glide; if no pan has set a target, FrameUpdate stays idle.
    lerpMove = true;
}

float SceneCameraView::_panDistance(const engine::Vector2& screen) const {
    const engine::Ray ray = mainCamera->ScreenPointToRay(screen);
    engine::RaycastHit hit;
    // The ray is no longer than `distance`, so a finger over farther ground, or over none, pans at
    // the straight-ahead rate. The caller must have checked mainCamera.
    if (engine::Physics::Raycast(ray.origin, ray.direction, distance, engine::Physics::kDefaultRaycastLayers,
                                 hit)) {
        return hit.distance;
    }
    return distance;
}

void SceneCameraView::_swipe(const engine::Gesture& gesture) {
    if (isPinching || !mainCamera) {
        return;
    }
    lerpMoveTarget = {0, 0, 0};
    lerpMove = false;
    const float r = _panDistance(gesture.position);
    const float t = engine::portable::Tan(mainCamera->FieldOfView() / 2 * kDegreesToRadians);
    // The minus sign moves the camera against the finger, so the ground follows it. A drag of a
    // tenth of the screen width to the right gives x = -0.3 * aspect * r * t.
    const engine::Vector3 pan{
        mainCamera->Aspect() * r * t *
            (gesture.deltaPosition.x * -3 / static_cast<float>(mainCamera->PixelWidth())),
        0, r * t * (gesture.deltaPosition.y * -3 / static_cast<float>(mainCamera->PixelHeight()))};
    engine::Transform& transform = GetTransform();
    // This is the quaternion's y component, not an angle.
    const float yaw = transform.Rotation().y;
    engine::Vector3 step = TurnAboutVertical(pan, yaw);
    engine::Vector3 p = transform.LocalPosition() + step;
    // At a border the step on that axis is dropped while the other axis goes on, so the view
    // slides along the edge. With default corners, x = 54 and a step of 1 leave the camera at 54,
    // and the glide target starts from 54.20001.
    if (p.x < rect[0].x) {
        step.x = 0;
        p.x = rect[0].x;
    } else if (p.x > rect[1].x) {
        step.x = 0;
        p.x = rect[1].x;
    }
    if (p.z < rect[3].z) {
        step.z = 0;
        p.z = rect[3].z;
    } else if (p.z > rect[0].z) {
        step.z = 0;
        p.z = rect[0].z;
    }
    transform.SetPosition(transform.Position() + step);
    // With no yaw, a step of 2 and a scale of 3 aim 6 units past p, before clamping. lerpMove is
    // still false, so the glide waits for the finger to lift.
    lerpMoveTarget = WrapPosInRect(p + TurnAboutVertical(step * lerpGoOnScale, yaw));
}

void SceneCameraView::FrameUpdate(float deltaTime) {
    // The system stays registered from Awake to OnDestroy, so a disabled component has to be
    // skipped here.
    if (!IsActiveAndEnabled() || !lerpMove || lerpMoveTarget == engine::Vector3(0, 0, 0)) {
        return;
    }
    engine::Transform& transform = GetTransform();
    const engine::Vector3 position = transform.LocalPosition();
    if (glm::length(position - lerpMoveTarget) < kGlideArrival) {
        lerpMove = false;
        return;
    }
    // Covering a share of the remaining way slows the glide as it nears its target: speed 2 at
    // 0.016 s covers 0.032 of it. The clamp makes a long frame land on the target instead of
    // passing it.
    const float fraction = std::clamp(deltaTime * lerpMoveSpeed, 0.0f, 1.0f);
    transform.SetLocalPosition(position + (lerpMoveTarget - position) * fraction);
}
