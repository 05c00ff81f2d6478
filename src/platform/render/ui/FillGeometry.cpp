#include "platform/render/ui/FillGeometry.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Below this the sweep or the bar is empty: no sliver polygons of rounding size.
constexpr float kEmpty = 1e-6f;

FillPolygon Box(float minX, float minY, float maxX, float maxY) {
    return {{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}};
}

FillPolygon BarPolygon(FillOrigin origin, float amount) {
    switch (origin) {
        case FillOrigin::Right:
            return Box(1 - amount, 0, 1, 1);
        case FillOrigin::Bottom:
            return Box(0, 0, 1, amount);
        case FillOrigin::Top:
            return Box(0, 1 - amount, 1, 1);
        default:  // Left, the horizontal default
            return Box(0, 0, amount, 1);
    }
}

/// A radial fill's centre, the direction it starts from [degrees, counter-clockwise from +x]
/// when it runs clockwise, and its full angle.
struct Sweep {
    Vector2 centre;
    float clockwiseStart;
    float fullAngle;
};

Sweep Radial90Sweep(FillOrigin origin) {
    // Each corner's quadrant starts (counter-clockwise) at `first`; clockwise runs it backwards.
    switch (origin) {
        case FillOrigin::BottomRight:
            return {{1, 0}, 180, 90};
        case FillOrigin::TopRight:
            return {{1, 1}, 270, 90};
        case FillOrigin::TopLeft:
            return {{0, 1}, 360, 90};
        default:  // BottomLeft
            return {{0, 0}, 90, 90};
    }
}

Sweep Radial180Sweep(FillOrigin origin) {
    // Clockwise starts a quarter turn counter-clockwise of the inward direction.
    switch (origin) {
        case FillOrigin::Left:
            return {{0, 0.5f}, 90, 180};
        case FillOrigin::Top:
            return {{0.5f, 1}, 0, 180};
        case FillOrigin::Right:
            return {{1, 0.5f}, 270, 180};
        default:  // Bottom
            return {{0.5f, 0}, 180, 180};
    }
}

Sweep Radial360Sweep(FillOrigin origin) {
    switch (origin) {
        case FillOrigin::Right:
            return {{0.5f, 0.5f}, 0, 360};
        case FillOrigin::Bottom:
            return {{0.5f, 0.5f}, 270, 360};
        case FillOrigin::Left:
            return {{0.5f, 0.5f}, 180, 360};
        default:  // Top
            return {{0.5f, 0.5f}, 90, 360};
    }
}

Vector2 Direction(float degrees) {
    const float radians = glm::radians(degrees);
    return {std::cos(radians), std::sin(radians)};
}

float Cross(const Vector2& a, const Vector2& b) {
    return a.x * b.y - a.y * b.x;
}

/// Keeps the part of convex `polygon` where side(point) >= 0 (side is linear in the point).
template <class Side>
FillPolygon ClipByHalfPlane(const FillPolygon& polygon, Side side) {
    FillPolygon kept;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Vector2& a = polygon[i];
        const Vector2& b = polygon[(i + 1) % polygon.size()];
        const float sideA = side(a);
        const float sideB = side(b);
        if (sideA >= 0) {
            kept.push_back(a);
        }
        if ((sideA >= 0) != (sideB >= 0)) {
            kept.push_back(a + (b - a) * (sideA / (sideA - sideB)));
        }
    }
    return kept;
}

/// The unit square inside the wedge from `fromDegrees` counter-clockwise to `toDegrees`
/// (at most a quarter turn apart, so the wedge is convex).
FillPolygon Wedge(const Vector2& centre, float fromDegrees, float toDegrees) {
    const Vector2 from = Direction(fromDegrees);
    const Vector2 to = Direction(toDegrees);
    FillPolygon polygon = ClipByHalfPlane(Box(0, 0, 1, 1), [&](const Vector2& p) { return Cross(from, p - centre); });
    return ClipByHalfPlane(polygon, [&](const Vector2& p) { return -Cross(to, p - centre); });
}

std::vector<FillPolygon> RadialPolygons(const Sweep& sweep, bool clockwise, float amount) {
    const float total = sweep.fullAngle * amount;
    const float start = clockwise ? sweep.clockwiseStart : sweep.clockwiseStart - sweep.fullAngle;
    // Counter-clockwise fills run from the far end of the clockwise range towards its start.
    const float from = clockwise ? start - total : start;
    std::vector<FillPolygon> polygons;
    for (float swept = 0; total - swept > kEmpty; swept += 90) {
        const float piece = std::min(90.0f, total - swept);
        FillPolygon wedge = Wedge(sweep.centre, from + swept, from + swept + piece);
        if (wedge.size() >= 3) {
            polygons.push_back(std::move(wedge));
        }
    }
    return polygons;
}

}  // namespace

std::vector<FillPolygon> FillPolygons(FillMethod method, FillOrigin origin, bool clockwise, float amount) {
    amount = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
    if (amount <= kEmpty) {
        return {};
    }
    switch (method) {
        case FillMethod::Horizontal:
        case FillMethod::Vertical:
            return {BarPolygon(origin, amount)};
        case FillMethod::Radial90:
            return RadialPolygons(Radial90Sweep(origin), clockwise, amount);
        case FillMethod::Radial180:
            return RadialPolygons(Radial180Sweep(origin), clockwise, amount);
        case FillMethod::Radial360:
            return RadialPolygons(Radial360Sweep(origin), clockwise, amount);
    }
    return {};
}

}  // namespace engine
