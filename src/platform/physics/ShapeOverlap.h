#pragma once
// Exact touch tests between two placed collider shapes (box, sphere, capsule in any pairing).
// Shapes that just touch count as overlapping.

#include "platform/physics/ColliderGeometry.h"

namespace engine {

/// True when `a` and `b` share at least one point.
bool Overlaps(const ColliderGeometry& a, const ColliderGeometry& b);

}  // namespace engine
