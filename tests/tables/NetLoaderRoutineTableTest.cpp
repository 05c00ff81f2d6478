/*
 * Drives the table loader's frame-by-frame routine over 23 small files and checks what reaches the
 * registry, the log and the problem list. A test picks the source first (resources, a local
 * folder, an HTTP server, or a URL without a client), calls LoadInfos, then steps the world until
 * the routine ends. The source is chosen through static NetLoader members and the shared resource
 * root, so the fixture sets a known start and puts the values back afterwards.
 */
#include "TablesFixture.h"

#include "platform/TempDirectory.h"
#include "engine_interfaces/Resources.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/http/TableServer.h"

#include <string>
#include <vector>

namespace {

/// A set of 23 table files: a few rows in the tables the tests look at, headers elsewhere.
class NetLoaderRoutineTableTest : public TablesFixture {
protected:
    NetLoaderRoutineTableTest() {
        // The loader's switches are process-wide and a game run sets them from its options;
        // these tests start from the server mode without a local folder.
        NetLoader::Release = false;
        NetLoader::LocalDirectory.clear();
        // Every listed table gets a file first, so a missing-table message comes from a file the
        // test removed or a source it cannot reach. The three writes below then give rows to
        // tables that had only a header.
        for (const NetLoader::Table& table : NetLoader::Tables()) {
            files.Write("Infos/" + *table.Name + ".txt", "header\n");
        }
        // The row has 72 cells, all "0" except column 30 and column 0, whose 11 is the key the
        // tests look up in AllTroopDic.
        files.Write("Infos/troop.txt", "header\n" + MakeRow(72, {{0, "11"}, {30, "3"}}) + "\n");
        files.Write("Infos/effect.txt", "header\n1,Flag,1000\n");
        files.Write("Infos/endless.txt", "header\n1,70,1,2,10,20,6,10\n");
    }
    /// The messages of the tables that did not load, in load order.
    std::vector<std::string> MissingTables() const {
        std::vector<std::string> messages;
        for (const TableProblem& problem : loader->LoadProblems()) {
            if (problem.Type == TableProblem::Kind::MissingTable) {
                messages.push_back(problem.Message);
            }
        }
        return messages;
    }

    // This body runs before the members are destroyed, so the shared resources stop pointing at
    // the temporary folder while it still exists, and _url can still be read for the restore.
    ~NetLoaderRoutineTableTest() override {
        engine::Resources::SetShared(ARMORFRONT_SOURCE_ASSETS);
        NetLoader::Release = false;
        NetLoader::LocalDirectory.clear();
        NetLoader::URL = _url;
    }
    /// Runs frames until the loading routine has ended (Process / Total reached 1).
    bool RunLoading() {
        // Both signs are needed: a server run stops at Process 23 and is recognised by its log
        // line, while a resource run goes on to 24. The bound makes a stalled routine return false
        // instead of hanging the test.
        return world.RunUntil([&] { return log.Contains("info size = 23") || loader->Process == 24; }, 2000);
    }

    testing_support::TempDirectory files;

private:
    // Copied while the fixture is built, before a test can point the static URL at its own server.
    const std::string _url = NetLoader::URL;
};

TEST_F(NetLoaderRoutineTableTest, ResourcesAreReadOneTablePerFrameAndEndAt24) {
    // Has to come before LoadInfos, which reads the first table inside the call.
    engine::Resources::SetShared(files.Path());
    NetLoader::Release = true;
    loader->LoadInfos();
    EXPECT_EQ(loader->Process, 1);  // the troop table is read at once
    EXPECT_TRUE(registry->AllTroopDic.Contains(11));
    EXPECT_FALSE(registry->EffectDic.Contains(1));
    world.StepFrame(1.0 / 60);
    EXPECT_EQ(loader->Process, 2);
    ASSERT_TRUE(RunLoading());
    EXPECT_EQ(loader->Process, 24);
    EXPECT_EQ(loader->Total, 23);
    EXPECT_TRUE(log.Contains("_loadFromLocal"));
    EXPECT_TRUE(registry->EffectDic.Contains(1));
    EXPECT_EQ(registry->EndlessExpanDic.At(70).size(), 3u);
}

TEST_F(NetLoaderRoutineTableTest, MissingResourceIsLoggedAndSkipped) {
    std::filesystem::remove(files.Path() / "Infos/effect.txt");
    engine::Resources::SetShared(files.Path());
    NetLoader::Release = true;
    loader->LoadInfos();
    ASSERT_TRUE(RunLoading());
    EXPECT_TRUE(registry->EffectDic.Empty());
    EXPECT_TRUE(log.Contains("no table resource Infos/effect; the table is skipped"));
    EXPECT_EQ(MissingTables(),
              std::vector<std::string>{
                  "effect.txt did not load from the resource Infos/effect: there is no such file"});
    // The endless table is last in load order, so its row shows that the routine went on past the
    // gap.
    EXPECT_TRUE(registry->EndlessDic.Contains(1));
}

TEST_F(NetLoaderRoutineTableTest, LocalDirectoryReplacesTheResources) {
    NetLoader::Release = true;
    // This is the folder with the .txt files themselves, while SetShared takes the root above
    // Infos.
    NetLoader::LocalDirectory = files.Path() / "Infos";
    loader->LoadInfos();
    ASSERT_TRUE(RunLoading());
    EXPECT_TRUE(registry->AllTroopDic.Contains(11));
}

TEST_F(NetLoaderRoutineTableTest, ServerTablesAreFetchedOneAfterAnotherAndEndAt23) {
    std::filesystem::remove(files.Path() / "Infos/effect.txt");  // answers 404
    engine::TableServer server(files.Path() / "Infos");
    ASSERT_TRUE(server.Start());
    engine::CurlHttpClient http;
    NetLoader::URL = server.BaseUrl();
    // The loader gets only an address, so the client has to live until the wait below has seen
    // loading end.
    loader->SetHttpClient(&http);
    loader->LoadInfos();
    // Replies arrive over real HTTP and not at the pace of the stepped frames, hence the far
    // larger bound.
    ASSERT_TRUE(world.RunUntil([&] { return log.Contains("info size = 23"); }, 5000000));
    EXPECT_EQ(loader->Process, 23);
    EXPECT_TRUE(log.Contains("_loadFromServer"));
    EXPECT_TRUE(log.Contains(server.BaseUrl() + "troop.txt"));
    EXPECT_TRUE(log.Contains("HTTP 404"));
    EXPECT_EQ(MissingTables(), std::vector<std::string>{"effect.txt did not load from " + server.BaseUrl() +
                                                        "effect.txt: HTTP 404"});
    EXPECT_TRUE(registry->EffectDic.Empty());  // not even the default record
    EXPECT_TRUE(registry->AllTroopDic.Contains(11));
    EXPECT_TRUE(registry->EndlessDic.Contains(1));
}

TEST_F(NetLoaderRoutineTableTest, WithoutHttpClientEveryTableIsSkippedAndLoadingEnds) {
    loader->LoadInfos();
    ASSERT_TRUE(world.RunUntil([&] { return log.Contains("info size = 23"); }, 100));
    EXPECT_EQ(loader->Process, 23);
    EXPECT_TRUE(registry->AllTroopDic.Empty());
    const std::vector<std::string> missing = MissingTables();
    // Asserted rather than expected, because back() on an empty vector is undefined.
    ASSERT_EQ(missing.size(), 23u);
    EXPECT_EQ(missing.back(), "endless.txt did not load from " + NetLoader::URL +
                                  "endless.txt: no HTTP client to fetch it with");
}

}  // namespace
