/*
 * Turns the bytes of a scene file into a navigation graph, one square tile at a time. Bake parses
 * the scene, collects its geometry, then asks TileBuilder for each tile of the grid and keeps
 * those that have polygons. Within a tile, triangles become voxels, carve volumes clear some of
 * them, the rest is eroded and turned into polygons, and those are packed as Detour data. The
 * tiles share the bounds, voxel settings and triangle slopes worked out in the constructor. The
 * first failure ends the bake with its message in the result.
 */
#include "platform/navigation/NavMeshBaker.h"

#include "platform/navigation/SceneGeometry.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <memory>

namespace engine {
namespace {

struct RecastDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RecastPtr = std::unique_ptr<T, RecastDeleter>;

// Counts up to the smallest number of bits whose power of two reaches value: 1 gives 0, 5 gives 3
// and 64 gives 6. That is the width needed to number value items from 0.
int CeilLog2(unsigned value) {
    int bits = 0;
    while ((1u << bits) < value) {
        ++bits;
    }
    return bits;
}

bool OverlapsFromAbove(const float* aMin, const float* aMax, const float* bMin, const float* bMax) {
    return aMin[0] <= bMax[0] && aMax[0] >= bMin[0] && aMin[2] <= bMax[2] && aMax[2] >= bMin[2];
}

// Builds the tiles of one scene; each tile is rasterized with a border of voxels around it so
// that erosion and regions match across tile edges.
class TileBuilder {
public:
    TileBuilder(const NavBuildSettings& settings, const SceneGeometry& geometry)
        : _settings(settings), _geometry(geometry) {
        const int vertexCount = static_cast<int>(geometry.vertices.size() / 3);
        rcCalcBounds(geometry.vertices.data(), vertexCount, _boundsMin, _boundsMax);
        // Recast rounds surface heights up to whole voxels counted from the bottom of the
        // bounds. A bottom a hair above a multiple of the voxel height puts every surface that
        // lies on such a multiple (the usual ground at 0) at its true height, not a voxel above.
        const float voxel = settings.cellHeight;
        // With a voxel of 0.1, a lowest point of -0.25 is floored to -0.3 and ends at -0.2999.
        _boundsMin[1] = std::floor(_boundsMin[1] / voxel) * voxel + voxel * 1e-3f;
        int width = 0, height = 0;
        rcCalcGridSize(_boundsMin, _boundsMax, settings.cellSize, &width, &height);
        // Rounds up, so a partly covered strip still gets a tile: 200 voxels at 64 a tile give 263
        // / 64 = 4 tiles, the last reaching past the bounds.
        _tilesX = (width + settings.tileSize - 1) / settings.tileSize;
        _tilesZ = (height + settings.tileSize - 1) / settings.tileSize;
        // Has to follow the shift of the lower bound above, because _baseConfig copies both
        // vertical bounds.
        _config = _baseConfig();
        // Every triangle starts as unwalkable; the call below changes only those whose slope is
        // gentle enough. Slopes don't depend on the tile, so this is done once for all of them.
        _walkable.assign(geometry.triangles.size() / 3, RC_NULL_AREA);
        rcMarkWalkableTriangles(&_context, settings.agentMaxSlope, geometry.vertices.data(), vertexCount,
                                geometry.triangles.data(), static_cast<int>(_walkable.size()), _walkable.data());
    }

    int TilesX() const { return _tilesX; }
    int TilesZ() const { return _tilesZ; }
    const float* Origin() const { return _boundsMin; }

    /// The Detour data of tile (x, z); empty when no ground lies in it. False on a Recast
    /// failure, with `error` set.
    bool Build(int x, int z, std::vector<unsigned char>& data, int& polygons, std::string& error) {
        rcConfig config = _config;
        const float tileWorld = _settings.tileSize * _settings.cellSize;
        const float border = config.borderSize * config.cs;
        // With the defaults the border is 5 voxels of 0.25, or 1.25 units. Tile 1 covers 16 to 32
        // from the origin and is built from 14.75 to 33.25, which is 18.5 units or 74 voxels, the
        // width _baseConfig set.
        config.bmin[0] = _boundsMin[0] + x * tileWorld - border;
        config.bmin[2] = _boundsMin[2] + z * tileWorld - border;
        config.bmax[0] = _boundsMin[0] + (x + 1) * tileWorld + border;
        config.bmax[2] = _boundsMin[2] + (z + 1) * tileWorld + border;

        RecastPtr<rcCompactHeightfield> compact(rcAllocCompactHeightfield());
        if (!_voxelize(config, *compact)) {
            return _fail(x, z, "voxelizing the ground", error);
        }
        _carve(config, *compact);
        RecastPtr<rcPolyMesh> mesh(rcAllocPolyMesh());
        RecastPtr<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
        if (!_polygonize(config, *compact, *mesh, *detail)) {
            return _fail(x, z, "building polygons", error);
        }
        data.clear();
        polygons = mesh->npolys;
        // No polygons is a success: data stays empty and Bake leaves the tile out of the graph.
        if (mesh->npolys == 0) {
            return true;
        }
        // Detour indexes tile vertices with 16 bits and refuses this many; testing here gives a
        // message that names the cure.
        if (mesh->nverts >= 0xffff) {
            return _fail(x, z, "too many vertices in one tile (lower the tile size)", error);
        }
        return _writeTile(x, z, *mesh, *detail, data) || _fail(x, z, "writing the Detour tile", error);
    }

private:
    rcConfig _baseConfig() const {
        rcConfig config{};
        config.cs = _settings.cellSize;
        config.ch = _settings.cellHeight;
        config.walkableSlopeAngle = _settings.agentMaxSlope;
        // Height and radius round up and climb rounds down, so the voxel agent is never smaller or
        // more agile than the settings say. The defaults give 2.0 / 0.1 = 20 voxels of height, 0.4
        // / 0.1 = 4 of climb and 0.5 / 0.25 = 2 of radius.
        config.walkableHeight = static_cast<int>(std::ceil(_settings.agentHeight / config.ch));
        config.walkableClimb = static_cast<int>(std::floor(_settings.agentMaxClimb / config.ch));
        config.walkableRadius = static_cast<int>(std::ceil(_settings.agentRadius / config.cs));
        config.maxEdgeLen = static_cast<int>(_settings.edgeMaxLength / config.cs);
        config.maxSimplificationError = _settings.edgeMaxError;
        config.minRegionArea = static_cast<int>(_settings.regionMinSize * _settings.regionMinSize);
        config.mergeRegionArea = static_cast<int>(_settings.regionMergeSize * _settings.regionMergeSize);
        config.maxVertsPerPoly = _settings.vertsPerPoly;
        config.tileSize = _settings.tileSize;
        // The border must exceed the erosion radius, or erosion starting at the edge of the
        // rasterized area would eat into the tile itself; the 3 extra voxels are slack. The
        // defaults give 2 + 3 = 5, so width and height are 64 + 10 = 74.
        config.borderSize = config.walkableRadius + 3;
        config.width = config.tileSize + config.borderSize * 2;
        config.height = config.tileSize + config.borderSize * 2;
        // A distance of 0 turns off height sampling in rcBuildPolyMeshDetail, and any setting
        // below 0.9 voxels counts as off. The default of 6 gives 6 * 0.25 = 1.5 units.
        config.detailSampleDist =
            _settings.detailSampleDistance < 0.9f ? 0 : config.cs * _settings.detailSampleDistance;
        config.detailSampleMaxError = config.ch * _settings.detailSampleMaxError;
        // All tiles share one vertical range, so their voxel heights count from the same bottom
        // and match at tile edges.
        config.bmin[1] = _boundsMin[1];
        config.bmax[1] = _boundsMax[1];
        return config;
    }

    bool _voxelize(const rcConfig& config, rcCompactHeightfield& compact) {
        RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
        if (!rcCreateHeightfield(&_context, *solid, config.width, config.height, config.bmin, config.bmax, config.cs,
                                 config.ch)) {
            return false;
        }
        std::vector<int> triangles;
        std::vector<unsigned char> areas;
        const auto& vertices = _geometry.vertices;
        for (size_t t = 0; t < _walkable.size(); ++t) {
            const int* corners = &_geometry.triangles[t * 3];
            float triMin[3], triMax[3];
            rcVcopy(triMin, &vertices[corners[0] * 3]);
            rcVcopy(triMax, triMin);
            for (int c = 1; c < 3; ++c) {
                rcVmin(triMin, &vertices[corners[c] * 3]);
                rcVmax(triMax, &vertices[corners[c] * 3]);
            }
            // Steep triangles are kept too, with their unwalkable area, because they still take up
            // space and block clearance. areas and triangles grow together, one area for every
            // three corner indices.
            if (OverlapsFromAbove(triMin, triMax, config.bmin, config.bmax)) {
                triangles.insert(triangles.end(), corners, corners + 3);
                areas.push_back(_walkable[t]);
            }
        }
        if (!rcRasterizeTriangles(&_context, vertices.data(), static_cast<int>(vertices.size() / 3),
                                  triangles.data(), areas.data(), static_cast<int>(areas.size()), *solid,
                                  config.walkableClimb)) {
            return false;
        }
        // The order matters: the first filter makes low obstacles such as kerbs walkable again and
        // would undo the ledge filter if it ran after it.
        rcFilterLowHangingWalkableObstacles(&_context, config.walkableClimb, *solid);
        rcFilterLedgeSpans(&_context, config.walkableHeight, config.walkableClimb, *solid);
        rcFilterWalkableLowHeightSpans(&_context, config.walkableHeight, *solid);
        return rcBuildCompactHeightfield(&_context, config.walkableHeight, config.walkableClimb, *solid, compact);
    }

    // Carving comes before erosion, so the mesh keeps an agent radius from every carved outline.
    void _carve(const rcConfig& config, rcCompactHeightfield& compact) {
        // The range handed to Recast starts one agent height under the volume, so ground without
        // room for a unit beneath it is carved as well. With a height of 2, a volume with its
        // bottom at 1.5 reaches down to -0.5 and takes ground at 0; one with its bottom at 3
        // reaches down to 1 and leaves it.
        for (const CarveVolume& volume : _geometry.carves) {
            float outlineMin[3] = {volume.outline[0], 0, volume.outline[2]};
            float outlineMax[3] = {volume.outline[0], 0, volume.outline[2]};
            for (size_t i = 0; i < volume.outline.size(); i += 3) {
                rcVmin(outlineMin, &volume.outline[i]);
                rcVmax(outlineMax, &volume.outline[i]);
            }
            if (volume.outline.size() < 9 || !OverlapsFromAbove(outlineMin, outlineMax, config.bmin, config.bmax)) {
                continue;
            }
            // One voxel above the top, so that a collider flush with the ground carves it
            // despite rounding.
            rcMarkConvexPolyArea(&_context, volume.outline.data(), static_cast<int>(volume.outline.size() / 3),
                                 volume.bottom - _settings.agentHeight, volume.top + config.ch, RC_NULL_AREA,
                                 compact);
        }
    }

    bool _polygonize(const rcConfig& config, rcCompactHeightfield& compact, rcPolyMesh& mesh,
                     rcPolyMeshDetail& detail) {
        // Each call needs what the one before left in compact, and || stops at the first failure.
        // Erosion goes first, so that distances and regions are measured on ground where a unit's
        // centre may be.
        if (!rcErodeWalkableArea(&_context, config.walkableRadius, compact) ||
            !rcBuildDistanceField(&_context, compact) ||
            !rcBuildRegions(&_context, compact, config.borderSize, config.minRegionArea, config.mergeRegionArea)) {
            return false;
        }
        RecastPtr<rcContourSet> contours(rcAllocContourSet());
        if (!rcBuildContours(&_context, compact, config.maxSimplificationError, config.maxEdgeLen, *contours)) {
            return false;
        }
        // A tile whose ground has been carved or eroded away has no contours. The mesh then keeps
        // its zero polygons, which Build reports as an empty tile.
        if (contours->nconts == 0) {
            return true;
        }
        return rcBuildPolyMesh(&_context, *contours, config.maxVertsPerPoly, mesh) &&
               rcBuildPolyMeshDetail(&_context, mesh, compact, config.detailSampleDist, config.detailSampleMaxError,
                                     detail);
    }

    bool _writeTile(int x, int z, rcPolyMesh& mesh, const rcPolyMeshDetail& detail, std::vector<unsigned char>& out) {
        for (int i = 0; i < mesh.npolys; ++i) {
            // The flag is derived from the area, so it has to be set before the area is
            // overwritten with 0.
            mesh.flags[i] = mesh.areas[i] == RC_WALKABLE_AREA ? kNavWalkableFlag : 0;
            mesh.areas[i] = 0;
        }
        dtNavMeshCreateParams params{};
        params.verts = mesh.verts;
        params.vertCount = mesh.nverts;
        params.polys = mesh.polys;
        params.polyAreas = mesh.areas;
        params.polyFlags = mesh.flags;
        params.polyCount = mesh.npolys;
        params.nvp = mesh.nvp;
        params.detailMeshes = detail.meshes;
        params.detailVerts = detail.verts;
        params.detailVertsCount = detail.nverts;
        params.detailTris = detail.tris;
        params.detailTriCount = detail.ntris;
        // These three are in world units, unlike the voxel counts of the same names in rcConfig.
        params.walkableHeight = _settings.agentHeight;
        params.walkableRadius = _settings.agentRadius;
        params.walkableClimb = _settings.agentMaxClimb;
        params.tileX = x;
        params.tileY = z;
        params.tileLayer = 0;
        // rcBuildContours has already taken the border off these bounds, so they are those of the
        // bare tile.
        rcVcopy(params.bmin, mesh.bmin);
        rcVcopy(params.bmax, mesh.bmax);
        params.cs = _config.cs;
        params.ch = _config.ch;
        params.buildBvTree = true;
        unsigned char* data = nullptr;
        int size = 0;
        if (!dtCreateNavMeshData(&params, &data, &size)) {
            return false;
        }
        // The buffer comes from Detour's allocator, hence the copy followed by dtFree.
        out.assign(data, data + size);
        dtFree(data);
        return true;
    }

    bool _fail(int x, int z, const std::string& step, std::string& error) const {
        error = "Recast failed " + step + " of tile (" + std::to_string(x) + ", " + std::to_string(z) + ")";
        return false;
    }

    const NavBuildSettings& _settings;
    const SceneGeometry& _geometry;
    rcContext _context{false};
    float _boundsMin[3];
    float _boundsMax[3];
    int _tilesX = 0;
    int _tilesZ = 0;
    rcConfig _config;
    std::vector<unsigned char> _walkable;
};

bool ParseScene(std::string_view bytes, nlohmann::json& scene, std::string& error) {
    try {
        scene = nlohmann::json::parse(bytes);
        return true;
    } catch (const nlohmann::json::exception& failure) {  // a syntax error, or a number out of range
        error = std::string("not valid JSON: ") + failure.what();
        return false;
    }
}

}  // namespace

// Each early return leaves ok false, and graph may already hold some tiles by then, so callers
// have to test ok before using it.
NavBakeResult NavMeshBaker::Bake(std::string_view sceneFileBytes) const {
    NavBakeResult result;
    nlohmann::json scene;
    SceneGeometry geometry;
    if (!ParseScene(sceneFileBytes, scene, result.error) || !ReadSceneGeometry(scene, geometry, result.error)) {
        return result;
    }
    TileBuilder builder(_settings, geometry);
    int fullestTile = 1;
    for (int z = 0; z < builder.TilesZ(); ++z) {
        for (int x = 0; x < builder.TilesX(); ++x) {
            std::vector<unsigned char> tile;
            int polygons = 0;
            if (!builder.Build(x, z, tile, polygons, result.error)) {
                return result;
            }
            if (!tile.empty()) {
                result.graph.tiles.push_back(std::move(tile));
                result.polygons += polygons;
                fullestTile = std::max(fullestTile, polygons);
            }
        }
    }
    if (result.graph.tiles.empty()) {
        result.error = "the ground leaves no walkable area once walls, obstacles and the agent radius are taken off";
        return result;
    }
    // Counts every cell of the grid, empty ones included. For 300 tiles of up to 5000 polygons the
    // sum below is 9 + 13 = 22 bits, which just fits; 600 tiles need 10 bits and are refused.
    const int tileCount = builder.TilesX() * builder.TilesZ();
    // Detour packs tile, polygon and a salt of at least 10 bits into a 32-bit polygon id.
    if (CeilLog2(static_cast<unsigned>(tileCount)) + CeilLog2(static_cast<unsigned>(fullestTile)) > 22) {
        result.error = "the map is too large for one navigation mesh: " + std::to_string(tileCount) + " tiles of up to " +
                       std::to_string(fullestTile) + " polygons";
        return result;
    }
    NavGraphData& graph = result.graph;
    // Taken over the raw bytes rather than the parsed JSON, so even a changed space makes
    // NavigationService treat the graph as stale.
    graph.sourceHash = HashSourceBytes(sceneFileBytes);
    graph.settings = _settings;
    graph.layout.origin = {builder.Origin()[0], builder.Origin()[1], builder.Origin()[2]};
    graph.layout.tileWidth = _settings.tileSize * _settings.cellSize;
    graph.layout.tileHeight = graph.layout.tileWidth;
    graph.layout.maxTiles = tileCount;
    graph.layout.maxPolys = fullestTile;
    result.ok = true;
    return result;
}

}  // namespace engine
