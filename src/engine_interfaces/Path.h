#pragma once
// A path on the navigation mesh, as a path request delivers it.

#include "engine_interfaces/Math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct Path {
    /// [world] the points where the path turns, start first and end last; the start and end
    /// are the requested points moved onto the mesh. Empty when `error`.
    std::vector<Vector3> corners;
    /// Ids of the mesh nodes (polygons) the path crosses, start first. Valid for the graph that
    /// was loaded when the path was delivered.
    std::vector<uint64_t> nodes;
    /// No path: no graph loaded, or the start or the end is nowhere near the mesh.
    bool error = false;
    /// The requested end cannot be reached (outside the mesh, or walled off): the path ends at
    /// the reachable point nearest to it.
    bool partial = false;
    /// Why there is no path, when `error`; empty otherwise.
    std::string errorText;

    /// [world] the last corner, or the "none" sentinel InfinityVector() when there is none.
    Vector3 End() const { return corners.empty() ? InfinityVector() : corners.back(); }
    /// [world units] length along the corners, 0 when there are fewer than two.
    float Length() const;
};

}  // namespace engine
