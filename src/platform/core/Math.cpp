/*
 * Rotation helpers for a left-handed space with +z forward and +y up. Angles go in and out in
 * degrees, and degenerate input yields a defined result instead of NaN where it is checked for.
 */
#include "engine_interfaces/Math.h"

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

float WrapDegrees(float degrees) {
    // fmod keeps the sign: 725 gives 5, while -90 stays -90 and becomes 270.
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0) {
        wrapped += 360.0f;
    }
    // fmod of a tiny negative value can land exactly on 360
    return wrapped >= 360.0f ? 0.0f : wrapped;
}

}  // namespace

Quaternion FromEuler(const Vector3& degrees) {
    const Vector3 radians = glm::radians(degrees);
    // Applied right to left: roll about z, pitch about x, then yaw about y. ToEuler extracts in
    // the same order, so the two must change together.
    return glm::angleAxis(radians.y, Vector3(0, 1, 0)) * glm::angleAxis(radians.x, Vector3(1, 0, 0)) *
           glm::angleAxis(radians.z, Vector3(0, 0, 1));
}

Vector3 ToEuler(const Quaternion& rotation) {
    float yaw = 0, pitch = 0, roll = 0;
    glm::extractEulerAngleYXZ(glm::mat4_cast(rotation), yaw, pitch, roll);
    return {WrapDegrees(glm::degrees(pitch)), WrapDegrees(glm::degrees(yaw)), WrapDegrees(glm::degrees(roll))};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    const float length = glm::length(forward);
    if (length < 1e-6f) {
        return Quaternion(1, 0, 0, 0);
    }
    Vector3 direction = forward / length;
    Vector3 safeUp = up;
    // An up vector within about a degree of the view line gives no usable sideways axis, so
    // another world axis replaces it.
    if (std::abs(glm::dot(direction, glm::normalize(up))) > 0.9999f) {
        safeUp = std::abs(direction.z) < 0.9f ? Vector3(0, 0, 1) : Vector3(1, 0, 0);
    }
    return glm::quatLookAtLH(direction, safeUp);
}

float AngleBetween(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, hence the absolute value; the cap keeps rounding from
    // pushing acos out of range.
    const float dot = std::min(std::abs(glm::dot(a, b)), 1.0f);
    return glm::degrees(2.0f * std::acos(dot));
}

float AngleBetween(const Vector3& a, const Vector3& b) {
    const float lengths = glm::length(a) * glm::length(b);
    if (lengths < 1e-12f) {
        return 0;
    }
    return glm::degrees(std::acos(std::clamp(glm::dot(a, b) / lengths, -1.0f, 1.0f)));
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    const float angle = AngleBetween(from, to);
    if (angle <= maxDegrees || angle < 1e-4f) {
        return to;
    }
    // With 90 degrees between them and a limit of 30, this goes a third of the way. A negative
    // limit stays at `from`.
    return glm::slerp(from, to, std::max(0.0f, maxDegrees) / angle);
}

}  // namespace engine
