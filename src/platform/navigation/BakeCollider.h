#pragma once
// A collider as the navigation baker sees it: the shape from its component JSON, placed by
// the world matrix of its node, as triangles (ground) or as an outline seen from above (carved).

#include "engine_interfaces/Math.h"
#include "platform/navigation/SceneGeometry.h"

#include <glm/mat4x4.hpp>
#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

namespace engine {

struct BakeCollider {
    enum class Kind { Box, Sphere, Capsule };
    Kind kind = Kind::Box;
    Vector3 center{0, 0, 0};  ///< [local]
    Vector3 size{1, 1, 1};    ///< box edges [local]
    float radius = 0.5f;      ///< sphere and capsule [local]
    float height = 2;         ///< capsule, end to end [local]
    int direction = 1;        ///< capsule axis: 0 x, 1 y, 2 z
    bool isTrigger = false;

    /// True when `typeName` names a collider component.
    static bool IsColliderType(const std::string& typeName);
    /// The shape of a collider component entry; none with `error` set when a field is malformed.
    static std::optional<BakeCollider> FromJson(const nlohmann::json& component, std::string& error);

    /// Appends the surface in world space to `vertices`/`triangles`, every triangle facing outward.
    void AppendSurface(const glm::mat4& world, std::vector<float>& vertices, std::vector<int>& triangles) const;
    /// The outline seen from above and the height range, in world space.
    CarveVolume Outline(const glm::mat4& world) const;

private:
    /// World points on (or, for round shapes, just outside) the surface.
    std::vector<Vector3> _outlinePoints(const glm::mat4& world) const;
    void _appendRoundSurface(const glm::mat4& world, std::vector<float>& vertices, std::vector<int>& triangles) const;
    /// Centre, axis and scaled sizes of a sphere or capsule in world space.
    struct Round {
        Vector3 center;
        Vector3 axis;      ///< unit vector
        float radius;      ///< [world]
        float halfSpine;   ///< [world] distance from the centre to each end sphere's centre
    };
    Round _round(const glm::mat4& world) const;
};

}  // namespace engine
