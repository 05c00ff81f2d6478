#pragma once
// The serialized navigation graph "Graphs/<scene>" (file assets/Graphs/<scene>.navgraph), written
// by the baker and read when a battle loads its map.
//
// Layout, every number little-endian:
//   magic "AFNG" | u32 format version | u64 hash of the scene file the graph was baked from |
//   build settings (NavBuildSettings, field by field) | mesh parameters (origin, tile size,
//   tile and polygon capacity) | u32 tile count | per tile: u32 byte size, Detour tile data |
//   u64 checksum of every byte before it.
// The Detour tile data itself is in the host's byte order (little-endian on every platform we
// ship). A graph is a build output, not an interchange format: the checksum catches damage,
// the version catches an older baker, the source hash catches a map edited after baking.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Settings of one bake. Cell sizes fix the precision of the mesh; the agent values fix where
/// a unit's centre may go. Units are world units unless marked as cells.
struct NavBuildSettings {
    float cellSize = 0.25f;      ///< horizontal voxel size: the mesh edges lie on this grid
    float cellHeight = 0.1f;     ///< vertical voxel size
    float agentHeight = 2.0f;    ///< clearance a unit needs under an overhang
    float agentRadius = 0.5f;    ///< the mesh keeps this far from walls, obstacles and drops
    float agentMaxClimb = 0.4f;  ///< highest step a unit drives over
    float agentMaxSlope = 45.0f;  ///< [degrees] steepest walkable ground
    int32_t tileSize = 64;        ///< [cells] side of one mesh tile (16 world units)
    float regionMinSize = 8;      ///< [cells] islands smaller than this squared are dropped
    float regionMergeSize = 20;   ///< [cells] regions smaller than this squared are merged
    float edgeMaxLength = 12;     ///< longest polygon edge along a wall
    float edgeMaxError = 1.3f;    ///< [cells] how far a simplified wall may leave the voxels
    int32_t vertsPerPoly = 6;     ///< most corners of one mesh polygon
    float detailSampleDistance = 6;  ///< [cells] spacing of the height samples
    float detailSampleMaxError = 1;  ///< [cell heights] allowed height error of the detail mesh
};

/// Where the tiles lie and how many there may be (Detour's mesh parameters).
struct NavMeshLayout {
    std::array<float, 3> origin{0, 0, 0};  ///< [world] corner of tile (0, 0)
    float tileWidth = 0;                   ///< along x
    float tileHeight = 0;                  ///< along z
    int32_t maxTiles = 0;
    int32_t maxPolys = 0;  ///< polygons of the fullest tile
};

/// Detour polygon flag of walkable ground: every baked polygon carries it, queries require it.
constexpr unsigned short kNavWalkableFlag = 1;

struct NavGraphData {
    static constexpr uint32_t kVersion = 1;
    uint64_t sourceHash = 0;
    NavBuildSettings settings;
    NavMeshLayout layout;
    std::vector<std::vector<unsigned char>> tiles;  ///< Detour tile data, one entry per tile
};

/// FNV-1a 64 of `bytes`: the hash a graph keeps of its source scene file.
uint64_t HashSourceBytes(std::string_view bytes);

/// The file bytes of `graph`.
std::string WriteNavGraph(const NavGraphData& graph);

/// Reads file bytes. On failure returns false and sets `error` to what is wrong ("not a
/// navigation graph", "format version 3, expected 1", "truncated", "checksum mismatch", a tile
/// whose sizes do not add up).
bool ReadNavGraph(std::string_view bytes, NavGraphData& graph, std::string& error);

}  // namespace engine
