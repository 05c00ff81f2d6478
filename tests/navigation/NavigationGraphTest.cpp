/*
 * Checks how a baked navigation graph is loaded, refused and dropped. The fixture tests work on a
 * private copy of the arena's scene and graph files, so they can overwrite or delete them and then
 * load through the shared asset root, which points at that copy. The damage tests take one path:
 * build bad bytes, write them over the graph, and hand the failure kind and a piece of the message
 * to a common check. Loading is tried as one call and as its three steps, snap, read and build,
 * which have to come in that order.
 */
#include "NavigationFixture.h"

#include "engine_interfaces/Log.h"
#include "platform/navigation/NavGraphFile.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>

using engine::Navigation;
using engine::Vector3;
using testing_support::ReadFile;
using testing_support::TempDirectory;

namespace {

// An asset root of its own holding the baked arena, to be spoilt by each test.
class NavigationGraphTest : public ::testing::Test {
protected:
    // The old root is read in the initializer list, before the body repoints the shared resources,
    // so the destructor has the right value to put back. The temporary directory is a member built
    // before the body runs, which is why files can be written into it here.
    NavigationGraphTest() : _previousRoot(engine::Resources::Shared().Root()) {
        for (const char* file : {"Scenes/NavArena.scene.json", "Graphs/NavArena.navgraph"}) {
            assets.Write(file, ReadFile(navigation_test::BakedArena().Path() / file));
        }
        engine::Resources::SetShared(assets.Path());
    }
    // The body runs before the members are destroyed, so the shared root has stopped naming the
    // temporary directory by the time that member goes.
    ~NavigationGraphTest() override { engine::Resources::SetShared(_previousRoot); }

    std::string Graph() const { return ReadFile(assets.Path() / "Graphs/NavArena.navgraph"); }
    void SetGraph(const std::string& bytes) const { assets.Write("Graphs/NavArena.navgraph", bytes); }

    /// Loading fails for `failure` with a message that names the scene and contains `reason`,
    /// and leaves the logging to the caller.
    void ExpectLoadFails(engine::NavigationFailure failure, const std::string& reason) {
        engine::LogCapture log;
        const engine::NavigationStatus status = Navigation::LoadGraph("NavArena");
        EXPECT_EQ(status.failure, failure);
        EXPECT_NE(status.message.find("navigation graph of scene \"NavArena\""), std::string::npos) << status.message;
        EXPECT_NE(status.message.find(reason), std::string::npos) << status.message;
        EXPECT_TRUE(log.Lines().empty()) << "the caller logs the failure, once";
        // This holds only when no graph was loaded before the call, because a failed load keeps an
        // earlier graph.
        EXPECT_FALSE(Navigation::IsLoaded());
    }

    TempDirectory assets;
    engine::World world;

private:
    std::filesystem::path _previousRoot;
};

TEST_F(NavigationGraphTest, LoadsInThreeStepsAndUnloads) {
    // The status a step returns also converts to bool, with true for success, so a test reads its
    // failure field only when it wants the kind of error.
    EXPECT_TRUE(Navigation::SnapToScene("NavArena"));
    EXPECT_TRUE(Navigation::LoadCachedData("Graphs/NavArena"));
    EXPECT_FALSE(Navigation::IsLoaded()) << "nothing is built before the third step";
    EXPECT_TRUE(Navigation::BuildFromCachedData());
    EXPECT_TRUE(Navigation::IsLoaded());
    EXPECT_EQ(Navigation::LoadedScene(), "NavArena");
    EXPECT_TRUE(Navigation::CheckPointInNode({0, 0, 10}));

    Navigation::Unload();
    EXPECT_FALSE(Navigation::IsLoaded());
    EXPECT_FALSE(Navigation::CheckPointInNode({0, 0, 10}));
    // Without a graph the query still answers, with an invalid node.
    EXPECT_FALSE(Navigation::NearestNode({0, 0, 10}, {2, 2, 2}).IsValid());
}

TEST_F(NavigationGraphTest, MissingGraphOrSceneIsALoadErrorNamingTheScene) {
    std::filesystem::remove(assets.Path() / "Graphs/NavArena.navgraph");
    ExpectLoadFails(engine::NavigationFailure::GraphMissing,
                    "\"Graphs/NavArena\" is missing; bake it with \"armorfront bake-navmesh NavArena\"");
    // The graph is still gone at this point, yet the missing scene is what must be reported, so
    // the scene file comes first in the checks.
    std::filesystem::remove(assets.Path() / "Scenes/NavArena.scene.json");
    ExpectLoadFails(engine::NavigationFailure::SceneMissing, "the scene file \"Scenes/NavArena\" is missing");
}

TEST_F(NavigationGraphTest, GraphOfAnEarlierSceneFileIsStale) {
    // A trailing newline leaves the meaning of the JSON alone and changes only its bytes, which is
    // already enough to make the graph stale.
    assets.Write("Scenes/NavArena.scene.json", ReadFile(assets.Path() / "Scenes/NavArena.scene.json") + "\n");
    ExpectLoadFails(engine::NavigationFailure::Stale,
                    "is stale: it was baked from another version of \"Scenes/NavArena\"");
}

TEST_F(NavigationGraphTest, DamagedGraphsAreRefused) {
    const std::string good = Graph();
    std::string flipped = good;
    // One bit of the middle byte changes and the length stays the same, so the checksum is what
    // has to notice it.
    flipped[flipped.size() / 2] ^= 0x20;
    // The other bytes stay as they were baked, and the load must still complain of the version
    // rather than of the checksum.
    std::string olderFormat = good;
    olderFormat[4] = 7;  // the version field follows the four magic bytes
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "not a navigation graph"},
        {"another file", "{\"objects\": []}", "not a navigation graph"},
        {"cut short", good.substr(0, good.size() - 100), "checksum mismatch"},
        {"a flipped byte", flipped, "checksum mismatch"},
        {"another format version", olderFormat, "format version 7, expected 1"},
    };
    for (const auto& damaged : cases) {
        SCOPED_TRACE(damaged.what);
        SetGraph(damaged.bytes);
        // The open bracket is part of the expected text, so the reason has to stand at the very
        // start of the parenthesis.
        ExpectLoadFails(engine::NavigationFailure::Damaged, std::string("is damaged (") + damaged.reason);
    }
}

// A graph whose checksum holds but whose layout or tile data would send Detour past its
// buffers, or into a query over millions of tile places.
TEST_F(NavigationGraphTest, GraphsThatDetourCannotUseSafelyAreRefused) {
    engine::NavGraphData good;
    std::string error;
    ASSERT_TRUE(engine::ReadNavGraph(Graph(), good, error)) << error;
    // The header is copied out because the tile is a plain byte buffer, which need not be aligned
    // for a dtMeshHeader.
    dtMeshHeader header;
    std::memcpy(&header, good.tiles[0].data(), sizeof(header));
    // Where Detour lays out the first tile's polygons, detail meshes and tree nodes.
    const size_t polys = dtAlign4(sizeof(dtMeshHeader)) + dtAlign4(sizeof(float) * 3 * header.vertCount);
    // Detour stores a tile as header, vertices, polygons, links, detail meshes, detail vertices,
    // detail triangles and then the tree, each block padded to 4 bytes. Every offset is the one
    // before it plus the padded sizes in between, so a block left out here would shift all later
    // edits onto the wrong data.
    const size_t detailMeshes =
        polys + dtAlign4(sizeof(dtPoly) * header.polyCount) + dtAlign4(sizeof(dtLink) * header.maxLinkCount);
    const size_t bvNodes = detailMeshes + dtAlign4(sizeof(dtPolyDetail) * header.detailMeshCount) +
                           dtAlign4(sizeof(float) * 3 * header.detailVertCount) +
                           dtAlign4(4 * header.detailTriCount);
    // The tree case below writes into node 0, so the tile must have one.
    ASSERT_GT(header.bvNodeCount, 0);
    // Each case edits its own copy and writes it out afresh, so the checksum fits the bad content
    // and the load gets as far as the checks on layout and tiles. No case sees the edit of
    // another.
    const auto changed = [&](const std::function<void(engine::NavGraphData&, unsigned char*)>& change) {
        engine::NavGraphData graph = good;
        change(graph, graph.tiles[0].data());
        return engine::WriteNavGraph(graph);
    };
    const struct {
        const char* what;
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"a corner past the tile's vertices", changed([&](auto&, unsigned char* tile) {
             // Two bytes of 0xff turn the first entry of the polygon's 16-bit vertex list into
             // 65535, the number the message must name.
             std::memset(tile + polys + offsetof(dtPoly, verts), 0xff, 2);
         }),
         "tile 0 is not valid Detour tile data: polygon 0 names vertex 65535"},
        {"a detail mesh without triangles", changed([&](auto&, unsigned char* tile) {
             // The triangle count is one byte wide, so this assignment through the byte pointer
             // sets the whole field.
             tile[detailMeshes + offsetof(dtPolyDetail, triCount)] = 0;
         }),
         "polygon 0 has an empty detail mesh"},
        {"detail triangles without a boundary edge", changed([&](auto&, unsigned char* tile) {
             // The triangles are the last block before the tree, so their start is found by
             // stepping back from the tree by their padded size. Each takes 4 bytes, three corners
             // and then the flags.
             unsigned char* triangles = tile + bvNodes - dtAlign4(4 * header.detailTriCount);
             for (int i = 0; i < header.detailTriCount; ++i) {
                 triangles[4 * i + 3] = 0;  // the edge flags
             }
         }),
         "polygon 0 has a detail mesh with no edge on its boundary"},
        {"a tree leaf past the polygons", changed([&](auto&, unsigned char* tile) {
             // A leaf holds a polygon index, and the count is the first value too large: with 10
             // polygons the valid ones are 0 to 9.
             std::memcpy(tile + bvNodes + offsetof(dtBVNode, i), &header.polyCount, sizeof(int));
         }),
         "tree node 0 leads to " + std::to_string(header.polyCount)},
        {"room for a million tiles", changed([](auto& graph, auto*) { graph.layout.maxTiles = 1 << 20; }),
         "a layout of 1048576 tiles"},
        {"tiles without width", changed([](auto& graph, auto*) { graph.layout.tileWidth = 0; }),
         "a layout of tiles 0.000000 x"},
        {"tiles far away", changed([](auto& graph, auto*) { graph.layout.origin[0] = 1e30f; }),
         "world units from (1000000015047466219876688855040.000000, "},
        {"a vertex far away", changed([&](auto&, unsigned char* tile) {
             const float far = 1e30f;
             // The vertices begin right behind the padded header, so this replaces the x of the
             // first one.
             std::memcpy(tile + dtAlign4(sizeof(dtMeshHeader)), &far, sizeof(far));
         }),
         "tile 0 is not valid Detour tile data: with a coordinate beyond a million world units"},
    };
    for (const auto& damaged : cases) {
        SCOPED_TRACE(damaged.what);
        SetGraph(damaged.bytes);
        // The reason goes in without an opening bracket here, since some of these texts come from
        // the middle of the message.
        ExpectLoadFails(engine::NavigationFailure::Damaged, damaged.reason);
    }
}

TEST_F(NavigationGraphTest, AFailedLoadKeepsTheGraphThatWasLoaded) {
    ASSERT_TRUE(Navigation::LoadGraph("NavArena"));
    SetGraph("garbage");
    EXPECT_FALSE(Navigation::LoadGraph("NavArena"));
    EXPECT_TRUE(Navigation::CheckPointInNode({0, 0, 10}));
}

TEST_F(NavigationGraphTest, StepsOutOfOrderFail) {
    using engine::NavigationFailure;
    EXPECT_EQ(Navigation::BuildFromCachedData().failure, NavigationFailure::NoGraphData);
    // The rejected name snaps nothing, which is why the next step still finds no scene to go with
    // the graph.
    EXPECT_EQ(Navigation::SnapToScene("../NavArena").failure, NavigationFailure::NotASceneName);
    EXPECT_EQ(Navigation::LoadCachedData("Graphs/NavArena").failure, NavigationFailure::NotSnapped)
        << "the scene of the graph is not known";
}

// The graph lives only as long as the world it was loaded in. The inner block ends the first world
// before the second begins, which a fixture with a world member for the whole test could not show.
TEST(NavigationGraphWorld, TheGraphGoesWithItsWorld) {
    const std::filesystem::path previous = engine::Resources::Shared().Root();
    engine::Resources::SetShared(navigation_test::BakedArena().Path());
    {
        engine::World world;
        ASSERT_TRUE(Navigation::LoadGraph("NavArena"));
    }
    engine::World next;
    EXPECT_FALSE(Navigation::IsLoaded());
    engine::Resources::SetShared(previous);
}

}  // namespace
