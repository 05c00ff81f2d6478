#pragma once
// Vector and rotation types of the engine interfaces and their functions (GLM, header-only:
// glm::length, glm::distance, glm::dot, glm::normalize, ...). GLM's rotation functions that
// take or give angles (glm::angleAxis, glm::slerp, the Euler extractions) round through the C
// library's sine and arc tangent, which differ between builds: use the ones below, made of
// PortableMath.
//
// World axes: y up, z forward, x right. A rotation of +a degrees about y turns the forward
// axis toward +x (clockwise seen from above). Euler angles are degrees, applied z, then x,
// then y.

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;

/// The "no destination / no ground hit" sentinel: every component +infinity.
inline Vector3 InfinityVector() {
    float inf = std::numeric_limits<float>::infinity();
    return {inf, inf, inf};
}
inline bool IsInfinity(const Vector3& v) { return v.x == std::numeric_limits<float>::infinity(); }

/// True when `a` and `b` hold the same bits, unlike ==: a value moved to -0 or to another NaN
/// counts as changed. Word by word, so it stays inline (compilers hand a memcmp of these sizes
/// to the library), as caches keyed by placements ask it every step.
template <class T>
bool SameBits(const T& a, const T& b) {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % sizeof(uint32_t) == 0);
    constexpr size_t kWords = sizeof(T) / sizeof(uint32_t);
    uint32_t wordsA[kWords];
    uint32_t wordsB[kWords];
    std::memcpy(wordsA, &a, sizeof(T));
    std::memcpy(wordsB, &b, sizeof(T));
    uint32_t difference = 0;
    for (size_t i = 0; i < kWords; ++i) {
        difference |= wordsA[i] ^ wordsB[i];
    }
    return difference == 0;
}

/// Rotation by `radians` about the unit vector `axis`, turning as FromEuler does.
Quaternion AngleAxis(float radians, const Vector3& axis);
/// Rotation from Euler angles in degrees (z, then x, then y).
Quaternion FromEuler(const Vector3& degrees);
/// Euler angles in degrees, each in [0, 360), of a rotation.
Vector3 ToEuler(const Quaternion& rotation);
/// Rotation that turns the forward axis (0, 0, 1) to `forward`, keeping `up` up.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = {0, 1, 0});
/// Rotation from `from` toward `to` by at most `maxDegrees`.
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
/// Angle between two rotations, degrees in [0, 180].
float AngleBetween(const Quaternion& a, const Quaternion& b);
/// Angle between two vectors, degrees in [0, 180]; 0 when either is zero.
float AngleBetween(const Vector3& a, const Vector3& b);

}  // namespace engine
