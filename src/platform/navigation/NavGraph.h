#pragma once
// A loaded navigation graph: the Detour mesh built from a serialized graph, with the query
// object and filter every immediate query shares. Owned by the navigation service from the
// graph's load to its unload; nothing else keeps it.

#include "engine_interfaces/Math.h"
#include "platform/navigation/NavGraphFile.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <memory>
#include <string>
#include <vector>

namespace engine {

class NavGraph {
public:
    /// Search nodes of one query: enough for a path across the largest map we plan for.
    static constexpr int kQueryNodes = 8192;

    /// The mesh of `data`; null with `error` set when Detour refuses it.
    static std::unique_ptr<NavGraph> Create(NavGraphData data, std::string& error);
    ~NavGraph();
    NavGraph(const NavGraph&) = delete;
    NavGraph& operator=(const NavGraph&) = delete;

    const dtNavMesh& Mesh() const { return *_mesh; }
    /// A new query object on this mesh (the path queue keeps its own for sliced searches).
    dtNavMeshQuery* NewQuery() const;
    /// The query for immediate work (nearest polygons, following, avoidance). Main thread only.
    dtNavMeshQuery& Query() const { return *_query; }
    /// Walkable polygons only.
    const dtQueryFilter& Filter() const { return _filter; }
    const NavBuildSettings& Settings() const { return _settings; }

    /// The polygon nearest to `point` within the box `point` ± `halfExtents` [world], or 0.
    /// `nearest` gets the closest point on it.
    dtPolyRef NearestPolygon(const Vector3& point, const Vector3& halfExtents, Vector3& nearest) const;
    /// True when `point` lies inside polygon `ref` seen from above, its border included (within
    /// 1 mm, so a point on the edge shared by two polygons is inside both).
    bool PolygonContains(dtPolyRef ref, const Vector3& point) const;

private:
    NavGraph() = default;

    std::vector<std::vector<unsigned char>> _tiles;  // the mesh points into these buffers
    dtNavMesh* _mesh = nullptr;
    dtNavMeshQuery* _query = nullptr;
    dtQueryFilter _filter;
    NavBuildSettings _settings;
};

/// "(x, y, z)" for messages, each number as short as it reads back.
std::string DescribePoint(const Vector3& point);

}  // namespace engine
