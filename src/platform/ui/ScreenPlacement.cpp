#include "engine_interfaces/ui/ScreenPlacement.h"

#include "engine_interfaces/ui/LayoutRect.h"

#include <cmath>

namespace engine {

bool PlaceAtWorldPoint(LayoutRect& rect, const Vector3& world, const WorldToScreenFunction& worldToScreen,
                       const Vector2& screenOffset) {
    if (!worldToScreen) {
        return false;
    }
    const Vector3 projected = worldToScreen(world);
    // A point behind the camera projects mirrored; NaN or infinity come from a degenerate camera.
    if (!(projected.z >= 0) || !std::isfinite(projected.x) || !std::isfinite(projected.y)) {
        return false;
    }
    rect.SetScreenPosition(Vector2(projected) + screenOffset);
    return true;
}

}  // namespace engine
