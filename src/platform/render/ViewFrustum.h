#pragma once
// The six planes of a camera's view volume, for skipping what cannot be seen before it is sent
// to the GPU.

#include "engine_interfaces/Math.h"

#include <glm/mat4x4.hpp>

namespace engine {

class ViewFrustum {
public:
    /// From a world → clip matrix whose clip volume is -w..w on each axis (GL convention).
    explicit ViewFrustum(const glm::mat4& viewProjection);

    /// False only when the sphere lies wholly outside one of the planes.
    ///  [in] centre  [world (x, y, z)]
    ///  [in] radius  [world units] >= 0
    bool MayContain(const Vector3& centre, float radius) const;

private:
    Vector4 _planes[6];  ///< (normal, distance), normal pointing in, unit length
};

}  // namespace engine
