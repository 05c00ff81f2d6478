// Navigation graph files: read, built into a mesh, and asked what a battle asks of it (nearest
// polygons, point-in-polygon, a path) across the area its layout covers.

#include "FuzzTarget.h"
#include "platform/navigation/NavGraph.h"
#include "platform/navigation/NavGraphFile.h"

#include <cstring>

namespace {

constexpr int kPathPolygons = 256;

/// The checksum is the last 8 bytes: put it right after a mutation, so mutations reach the
/// header and the tiles behind it.
void MendChecksum(uint8_t* data, size_t size) {
    constexpr size_t kChecksum = sizeof(uint64_t);
    if (size < kChecksum) {
        return;
    }
    const uint64_t checksum =
        engine::HashSourceBytes(std::string_view(reinterpret_cast<const char*>(data), size - kChecksum));
    std::memcpy(data + size - kChecksum, &checksum, kChecksum);
}

void AskTheMesh(const engine::NavGraph& graph, const engine::NavMeshLayout& layout) {
    const engine::Vector3 origin(layout.origin[0], layout.origin[1], layout.origin[2]);
    const engine::Vector3 across(layout.tileWidth, 0, layout.tileHeight);
    const engine::Vector3 reach(8, 8, 8);
    engine::Vector3 start;
    engine::Vector3 end;
    const dtPolyRef from = graph.NearestPolygon(origin + across * 0.5f, reach, start);
    const dtPolyRef to = graph.NearestPolygon(origin + across * 1.5f, reach, end);
    graph.PolygonContains(from, start);
    graph.PolygonContains(to, end);
    if (from != 0 && to != 0) {
        dtPolyRef path[kPathPolygons];
        int count = 0;
        graph.Query().findPath(from, to, &start.x, &end.x, &graph.Filter(), path, &count, kPathPolygons);
    }
}

class NavGraphTarget : public FuzzTarget {
public:
    void Run(std::string_view input) override {
        engine::NavGraphData data;
        std::string error;
        if (!engine::ReadNavGraph(input, data, error)) {
            return;
        }
        const engine::NavMeshLayout layout = data.layout;
        if (std::unique_ptr<engine::NavGraph> graph = engine::NavGraph::Create(std::move(data), error)) {
            AskTheMesh(*graph, layout);
        }
    }
};

const bool added = AddFuzzTarget({"navgraph", [] { return std::make_unique<NavGraphTarget>(); },
                                  [] { return ReadAssetFiles("Graphs", ".navgraph"); }, MendChecksum});

}  // namespace
