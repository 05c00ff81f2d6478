/*
 * Turns the tile data of a graph into a live Detour mesh and answers point lookups on it. Create
 * takes over the tile buffers, sets up the mesh, adds the tiles and then makes the shared query,
 * so its caller gets a complete graph or null with a message. NearestPolygon and PolygonContains
 * go through that query and turn a Detour failure into 0 or false.
 */
#include "platform/navigation/NavGraph.h"

#include "engine_interfaces/Log.h"

#include <DetourCommon.h>

namespace engine {
namespace {

constexpr float kBorderTolerance = 1e-3f;  // [world] a point this close to a polygon is on it

}  // namespace

std::unique_ptr<NavGraph> NavGraph::Create(NavGraphData data, std::string& error) {
    // Owned from the start, so each early return below frees what was allocated so far.
    std::unique_ptr<NavGraph> graph(new NavGraph());
    graph->_settings = data.settings;
    graph->_tiles = std::move(data.tiles);
    dtNavMeshParams params{};
    dtVcopy(params.orig, data.layout.origin.data());
    params.tileWidth = data.layout.tileWidth;
    params.tileHeight = data.layout.tileHeight;
    params.maxTiles = data.layout.maxTiles;
    params.maxPolys = data.layout.maxPolys;
    graph->_mesh = dtAllocNavMesh();
    if (!graph->_mesh || dtStatusFailed(graph->_mesh->init(&params))) {
        error = "Detour refused the mesh layout (" + std::to_string(params.maxTiles) + " tiles of " +
                std::to_string(params.maxPolys) + " polygons)";
        return nullptr;
    }
    for (size_t i = 0; i < graph->_tiles.size(); ++i) {
        auto& tile = graph->_tiles[i];
        // No DT_TILE_FREE_DATA: the buffers stay ours and outlive the mesh.
        if (dtStatusFailed(graph->_mesh->addTile(tile.data(), static_cast<int>(tile.size()), 0, 0, nullptr))) {
            error = "Detour refused tile " + std::to_string(i);
            return nullptr;
        }
    }
    graph->_query = graph->NewQuery();
    if (!graph->_query) {
        error = "out of memory for the navigation query";
        return nullptr;
    }
    graph->_filter.setIncludeFlags(kNavWalkableFlag);
    graph->_filter.setExcludeFlags(0);
    return graph;
}

NavGraph::~NavGraph() {
    // The query points into the mesh, so it goes first; the tile buffers are members and outlast
    // both calls.
    dtFreeNavMeshQuery(_query);
    dtFreeNavMesh(_mesh);
}

dtNavMeshQuery* NavGraph::NewQuery() const {
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    if (query && dtStatusFailed(query->init(_mesh, kQueryNodes))) {
        dtFreeNavMeshQuery(query);
        return nullptr;
    }
    return query;
}

dtPolyRef NavGraph::NearestPolygon(const Vector3& point, const Vector3& halfExtents, Vector3& nearest) const {
    dtPolyRef ref = 0;
    // When the box holds no polygon, Detour succeeds with ref 0 and leaves the output point alone,
    // so it has to hold something by now.
    nearest = point;
    if (dtStatusFailed(_query->findNearestPoly(&point.x, &halfExtents.x, &_filter, &ref, &nearest.x))) {
        return 0;
    }
    return ref;
}

bool NavGraph::PolygonContains(dtPolyRef ref, const Vector3& point) const {
    if (!ref || !_mesh->isValidPolyRef(ref)) {
        return false;
    }
    Vector3 closest;
    bool over = false;
    if (dtStatusFailed(_query->closestPointOnPoly(ref, &point.x, &closest.x, &over))) {
        return false;
    }
    const float dx = closest.x - point.x;
    const float dz = closest.z - point.z;
    // Height is ignored. A point 0.0005 outside an edge gives 2.5e-7, under the limit of 1e-6; one
    // 0.002 outside gives 4e-6 and fails.
    return over || dx * dx + dz * dz <= kBorderTolerance * kBorderTolerance;
}

std::string DescribePoint(const Vector3& point) {
    return "(" + FormatFloat(point.x) + ", " + FormatFloat(point.y) + ", " + FormatFloat(point.z) + ")";
}

}  // namespace engine
