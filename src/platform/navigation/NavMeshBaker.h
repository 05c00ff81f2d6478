#pragma once
// Bakes the navigation mesh of a map with Recast: the walkable ground of the scene file minus
// its walls and obstacles (SceneGeometry.h), cut into square tiles, as a serialized graph
// (NavGraphFile.h). Baking is a build step; the game only loads its result.

#include "platform/navigation/NavGraphFile.h"

#include <string>
#include <string_view>

namespace engine {

struct NavBakeResult {
    bool ok = false;
    std::string error;  ///< what was wrong with the scene, when not ok
    NavGraphData graph;
    int polygons = 0;  ///< over all tiles
};

class NavMeshBaker {
public:
    explicit NavMeshBaker(NavBuildSettings settings = {}) : _settings(settings) {}

    /// Bakes from the bytes of a scene file; the graph remembers their hash.
    NavBakeResult Bake(std::string_view sceneFileBytes) const;

private:
    NavBuildSettings _settings;
};

}  // namespace engine
