#include "NavigationFixture.h"

#include "engine_interfaces/Log.h"

#include <gtest/gtest.h>

using engine::Navigation;
using engine::Vector3;
using testing_support::ReadFile;
using testing_support::TempDirectory;

namespace {

// An asset root of its own holding the baked arena, to be spoilt by each test.
class NavigationGraphTest : public ::testing::Test {
protected:
    NavigationGraphTest() : _previousRoot(engine::Resources::Shared().Root()) {
        for (const char* file : {"Scenes/NavArena.scene.json", "Graphs/NavArena.navgraph"}) {
            assets.Write(file, ReadFile(navigation_test::BakedArena().Path() / file));
        }
        engine::Resources::SetShared(assets.Path());
    }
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
        EXPECT_FALSE(Navigation::IsLoaded());
    }

    TempDirectory assets;
    engine::World world;

private:
    std::filesystem::path _previousRoot;
};

TEST_F(NavigationGraphTest, LoadsInThreeStepsAndUnloads) {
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
    EXPECT_FALSE(Navigation::NearestNode({0, 0, 10}, {2, 2, 2}).IsValid());
}

TEST_F(NavigationGraphTest, MissingGraphOrSceneIsALoadErrorNamingTheScene) {
    std::filesystem::remove(assets.Path() / "Graphs/NavArena.navgraph");
    ExpectLoadFails(engine::NavigationFailure::GraphMissing,
                    "\"Graphs/NavArena\" is missing; bake it with \"armorfront bake-navmesh NavArena\"");
    std::filesystem::remove(assets.Path() / "Scenes/NavArena.scene.json");
    ExpectLoadFails(engine::NavigationFailure::SceneMissing, "the scene file \"Scenes/NavArena\" is missing");
}

TEST_F(NavigationGraphTest, GraphOfAnEarlierSceneFileIsStale) {
    assets.Write("Scenes/NavArena.scene.json", ReadFile(assets.Path() / "Scenes/NavArena.scene.json") + "\n");
    ExpectLoadFails(engine::NavigationFailure::Stale,
                    "is stale: it was baked from another version of \"Scenes/NavArena\"");
}

TEST_F(NavigationGraphTest, DamagedGraphsAreRefused) {
    const std::string good = Graph();
    std::string flipped = good;
    flipped[flipped.size() / 2] ^= 0x20;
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
        ExpectLoadFails(engine::NavigationFailure::Damaged, std::string("is damaged (") + damaged.reason);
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
    EXPECT_EQ(Navigation::SnapToScene("../NavArena").failure, NavigationFailure::NotASceneName);
    EXPECT_EQ(Navigation::LoadCachedData("Graphs/NavArena").failure, NavigationFailure::NotSnapped)
        << "the scene of the graph is not known";
}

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
