/*
 * Converts between world and screen space and picks the main camera of the current world. Enabled
 * cameras sit in one static list, each with the world it was enabled in; the enable and disable
 * callbacks and the destructor maintain it, and Main searches it. The setters refuse bad values
 * and keep the old ones, and Load passes the field of view and clip planes through them. The
 * projection code divides by what they store, so it relies on those checks.
 */
#include "engine_interfaces/Camera.h"

#include "engine_interfaces/Application.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/PortableMath.h"
#include "engine_interfaces/Templates.h"
#include "platform/core/World.h"

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace engine {
namespace {

// Cameras enabled on active objects, in the order they became so, with the world they live
// in: a test may keep an outer world alive while an inner one is current.
std::vector<std::pair<const World*, Camera*>>& EnabledCameras() {
    static std::vector<std::pair<const World*, Camera*>> cameras;
    return cameras;
}

// Finding no entry is fine, so it can run on disable and again on destruction.
void Forget(const Camera* camera) {
    auto& cameras = EnabledCameras();
    std::erase_if(cameras, [camera](const auto& entry) { return entry.second == camera; });
}

constexpr float kDegreesToRadians = 0.017453292f;

bool ReadNumber(const nlohmann::json& properties, const char* key, float& value) {
    // operator[] on a const object needs the key to exist, so this test must come first. A missing
    // key is silent, a bad value is logged, and both leave `value` alone.
    if (!properties.contains(key)) {
        return false;
    }
    const auto& field = properties[key];
    if (!field.is_number() || !std::isfinite(field.get<float>())) {
        Log::Error(std::string("Camera: \"") + key + "\" must be a number, not " + field.dump());
        return false;
    }
    value = field.get<float>();
    return true;
}

}  // namespace

Camera* Camera::Main() {
    const World* world = World::CurrentOrNull();
    Camera* main = nullptr;
    for (const auto& [owner, camera] : EnabledCameras()) {
        // The strict comparison lets the camera enabled earlier win a tie: with depths 0, 1, 1 the
        // second is chosen. Null when no camera of this world is marked main.
        if (owner == world && camera->_main && (!main || camera->_depth > main->_depth)) {
            main = camera;
        }
    }
    return main;
}

void Camera::SetFieldOfView(float degrees) {
    // At 0 the tangent would be zero and later divided by; at 180 the half angle reaches 90
    // degrees, where the tangent has no finite value.
    if (!std::isfinite(degrees) || degrees <= 0 || degrees >= 180) {
        Log::Error("Camera: field of view " + FormatFloat(degrees) +
                   " refused; it must lie between 0 and 180 degrees");
        return;
    }
    _fieldOfView = degrees;
    // Cached for the conversions, so it must change together with the angle.
    _tanHalfFieldOfView = _tanHalf(degrees);
}

void Camera::SetClipPlanes(float nearPlane, float farPlane) {
    // NaN makes every one of these comparisons false and would slip through without the isfinite
    // tests.
    if (!std::isfinite(nearPlane) || !std::isfinite(farPlane) || nearPlane <= 0 || farPlane <= nearPlane) {
        Log::Error("Camera: clip planes " + FormatFloat(nearPlane) + " / " + FormatFloat(farPlane) +
                   " refused; they need 0 < near < far");
        return;
    }
    _near = nearPlane;
    _far = farPlane;
}

int Camera::PixelWidth() const {
    return Application::ScreenWidth();
}
int Camera::PixelHeight() const {
    return Application::ScreenHeight();
}
float Camera::Aspect() const {
    // Both sides are cast first, as whole-number division would turn 1920 / 1080 into 1.
    return static_cast<float>(PixelWidth()) / static_cast<float>(PixelHeight());
}

float Camera::_tanHalf(float fieldOfView) {
    return portable::Tan(fieldOfView * 0.5f * kDegreesToRadians);
}

// The ray starts on the near plane, not at the camera, and points away from the camera's position;
// a near distance above 0 keeps the two points apart.
Ray Camera::ScreenPointToRay(const Vector2& screen) const {
    const Vector3 onNearPlane = ScreenToWorldPoint({screen.x, screen.y, _near});
    return {onNearPlane, glm::normalize(onNearPlane - GetTransform().Position())};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    const Transform& transform = GetTransform();
    const Vector3 local = glm::inverse(transform.Rotation()) * (world - transform.Position());
    const float width = static_cast<float>(PixelWidth());
    const float height = static_cast<float>(PixelHeight());
    // A point in the camera's own plane has no projection; the middle of the screen at depth 0
    // avoids a division by zero.
    if (local.z == 0) {
        return {width * 0.5f, height * 0.5f, 0};
    }
    // With a field of view of 90 degrees the tangent is 1, so at depth 10 the half height is 10;
    // local y 5 then lands at 0.75 of the screen height. Behind the camera the depth is negative
    // and the picture is mirrored, so callers must look at z.
    const float halfHeight = local.z * _tanHalfFieldOfView;
    const float halfWidth = halfHeight * Aspect();
    return {(local.x / halfWidth + 1) * 0.5f * width, (local.y / halfHeight + 1) * 0.5f * height, local.z};
}

// Undoes WorldToScreenPoint: `screen.z` is the depth along the forward axis, not the distance to
// the point. Three quarters of the height at depth 10 and 90 degrees gives local y 5 again.
Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    const float depth = screen.z;
    const float halfHeight = depth * _tanHalfFieldOfView;
    const float halfWidth = halfHeight * Aspect();
    const Vector3 local{(screen.x / static_cast<float>(PixelWidth()) * 2 - 1) * halfWidth,
                        (screen.y / static_cast<float>(PixelHeight()) * 2 - 1) * halfHeight, depth};
    const Transform& transform = GetTransform();
    return transform.Position() + transform.Rotation() * local;
}

WorldToScreenFunction Camera::ScreenProjection() const {
    // Holds a handle, not a pointer, because the function may outlive the camera; the depth of -1
    // then reads as behind it.
    return [camera = Handle<Camera>(this)](const Vector3& world) {
        const Camera* live = camera.Get();
        return live ? live->WorldToScreenPoint(world) : Vector3(0, 0, -1);
    };
}

glm::mat4 Camera::ViewMatrix() const {
    const Transform& transform = GetTransform();
    // The rightmost factor acts first: move the camera to the origin, then undo its rotation.
    return glm::mat4_cast(glm::inverse(transform.Rotation())) *
           glm::translate(glm::mat4(1.0f), -transform.Position());
}

glm::mat4 Camera::ProjectionMatrix() const {
    const float tanHalf = _tanHalfFieldOfView;
    glm::mat4 projection(0.0f);
    projection[0][0] = 1 / (tanHalf * Aspect());
    projection[1][1] = 1 / tanHalf;
    // After the division by w, depth `_near` becomes -1 and depth `_far` becomes 1. The first
    // index is the column, as glm stores matrices.
    projection[2][2] = (_far + _near) / (_far - _near);
    projection[2][3] = 1;  // w = depth along the forward axis
    projection[3][2] = -2 * _far * _near / (_far - _near);
    return projection;
}

void Camera::Load(const nlohmann::json& properties) {
    if (properties.contains("main")) {
        if (properties["main"].is_boolean()) {
            _main = properties["main"].get<bool>();
        } else {
            Log::Error("Camera: \"main\" must be true or false, not " + properties["main"].dump());
        }
    }
    ReadNumber(properties, "depth", _depth);
    float fieldOfView = _fieldOfView;
    if (ReadNumber(properties, "fieldOfView", fieldOfView)) {
        SetFieldOfView(fieldOfView);
    }
    float nearPlane = _near;
    float farPlane = _far;
    const bool nearGiven = ReadNumber(properties, "near", nearPlane);
    // The far plane is read on the left of ||, so that a given near plane cannot skip it. When
    // just one is given, it is checked against the current other one.
    if (ReadNumber(properties, "far", farPlane) || nearGiven) {
        SetClipPlanes(nearPlane, farPlane);
    }
}

void Camera::OnEnable() {
    // Prevents a second entry and moves the camera to the end of the order.
    Forget(this);
    EnabledCameras().emplace_back(World::CurrentOrNull(), this);
}

void Camera::OnDisable() {
    Forget(this);
}

Camera::~Camera() {
    // Without this the static list could keep a pointer to a deleted camera.
    Forget(this);
}

void RegisterCameraComponents() {
    ComponentRegistry::Register<Camera>("Camera");
}

}  // namespace engine
