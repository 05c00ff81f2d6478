#include "platform/render/ViewFrustum.h"

#include <glm/geometric.hpp>

namespace engine {

ViewFrustum::ViewFrustum(const glm::mat4& viewProjection) {
    // Each clip plane is the fourth row of the matrix plus or minus one of the first three rows
    // (a point is inside when -w <= x, y, z <= w).
    const glm::mat4 rows = glm::transpose(viewProjection);
    for (int axis = 0; axis < 3; ++axis) {
        _planes[2 * axis] = rows[3] + rows[axis];
        _planes[2 * axis + 1] = rows[3] - rows[axis];
    }
    for (Vector4& plane : _planes) {
        const float length = glm::length(Vector3(plane));
        plane = length > 0 ? plane / length : Vector4(0, 0, 0, 1);
    }
}

bool ViewFrustum::MayContain(const Vector3& centre, float radius) const {
    for (const Vector4& plane : _planes) {
        if (glm::dot(Vector3(plane), centre) + plane.w < -radius) {
            return false;
        }
    }
    return true;
}

}  // namespace engine
