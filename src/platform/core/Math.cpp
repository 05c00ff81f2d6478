#include "engine_interfaces/Math.h"

#include "engine_interfaces/PortableMath.h"

#include <glm/common.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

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

/// Spherical interpolation from `from` (amount 0) to `to` (amount 1) the short way round; nearly
/// equal rotations are mixed linearly, where the sine of their angle would divide by almost 0.
Quaternion Slerp(const Quaternion& from, Quaternion to, float amount) {
    float cosine = glm::dot(from, to);
    if (cosine < 0) {
        to = -to;
        cosine = -cosine;
    }
    if (cosine > 1 - std::numeric_limits<float>::epsilon()) {
        return Quaternion(glm::mix(from.w, to.w, amount), glm::mix(from.x, to.x, amount),
                          glm::mix(from.y, to.y, amount), glm::mix(from.z, to.z, amount));
    }
    const float angle = portable::Acos(cosine);
    return (portable::Sin((1 - amount) * angle) * from + portable::Sin(amount * angle) * to) /
           portable::Sin(angle);
}

}  // namespace

Quaternion AngleAxis(float radians, const Vector3& axis) {
    float sine = 0;
    float cosine = 1;
    portable::SinCos(radians * 0.5f, sine, cosine);
    return Quaternion(cosine, axis * sine);
}

Quaternion FromEuler(const Vector3& degrees) {
    const Vector3 radians = glm::radians(degrees);
    return AngleAxis(radians.y, Vector3(0, 1, 0)) * AngleAxis(radians.x, Vector3(1, 0, 0)) *
           AngleAxis(radians.z, Vector3(0, 0, 1));
}

Vector3 ToEuler(const Quaternion& rotation) {
    // The rotation matrix is Ry(yaw) * Rx(pitch) * Rz(roll); its third column gives yaw and
    // pitch, and the first two rows, turned back by yaw, give roll.
    const glm::mat3 m = glm::mat3_cast(rotation);
    const float yaw = portable::Atan2(m[2][0], m[2][2]);
    const float pitch = portable::Atan2(-m[2][1], std::sqrt(m[0][1] * m[0][1] + m[1][1] * m[1][1]));
    float sine = 0;
    float cosine = 1;
    portable::SinCos(yaw, sine, cosine);
    const float roll = portable::Atan2(sine * m[1][2] - cosine * m[1][0], cosine * m[0][0] - sine * m[0][2]);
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
    const float dot = std::min(std::abs(glm::dot(a, b)), 1.0f);
    return glm::degrees(2.0f * portable::Acos(dot));
}

float AngleBetween(const Vector3& a, const Vector3& b) {
    const float lengths = glm::length(a) * glm::length(b);
    if (lengths < 1e-12f) {
        return 0;
    }
    return glm::degrees(portable::Acos(std::clamp(glm::dot(a, b) / lengths, -1.0f, 1.0f)));
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    const float angle = AngleBetween(from, to);
    if (angle <= maxDegrees || angle < 1e-4f) {
        return to;
    }
    return Slerp(from, to, std::max(0.0f, maxDegrees) / angle);
}

}  // namespace engine
