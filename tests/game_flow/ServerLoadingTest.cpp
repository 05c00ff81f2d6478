// Start-up against a real table server on 127.0.0.1: a missing table, a failing one, a refused
// connection, a server slower than the time-out and every other way a server can misbehave are
// each logged and skipped, the whole load keeps to its deadline, and the home screen opens.

#include "app/GameApp.h"
#include "engine_interfaces/Log.h"
#include "platform/LocalHttpServer.h"
#include "platform/Misbehaviour.h"
#include "platform/TempDirectory.h"
#include "shell/AudioController.h"
#include "shell/UIController.h"
#include "tables/InfoManager.h"
#include "tables/NetLoader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// Starts the whole game headless against a local HTTP server or a port that refuses connections,
// and checks what start-up leaves behind. The route handler answers with text read from the source
// assets, the options point the game at that address with a short request limit, and each test
// steps the game until the home screen shows. Results are read through the singletons, so the
// checks run while the game object is still alive.
std::string ShippedTable(const std::string& name) {
    std::ifstream in(std::filesystem::path(ARMORFRONT_SOURCE_ASSETS) / "Infos" / (name + ".txt"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Serves the shipped tables; "effect" answers 404, "sound" answers 500 (with the table as its
// body, which must not be read) and "rank" answers after `slowSeconds`.
void TableRoutes(httplib::Server& server, const std::atomic<bool>& stopping, double slowSeconds) {
    server.Get(R"(/infos/(\w+)\.txt)", [&stopping, slowSeconds](const httplib::Request& request,
                                                                 httplib::Response& response) {
        const std::string name = request.matches[1];
        if (name == "effect") {
            response.status = 404;
            return;
        }
        if (name == "sound") {
            response.status = 500;
        }
        if (name == "rank") {
            const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(slowSeconds);
            while (!stopping && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        response.set_content(ShippedTable(name), "text/plain; charset=utf-8");
    });
}

// The null test lets this be polled from the first frame, before the controller exists.
bool HomeShown() { return UIController::One && UIController::One->LoadBattle->ActiveSelf(); }

GameOptions ServerOptions(const testing_support::TempDirectory& data, const std::string& url) {
    GameOptions options;
    options.dataDirectory = data.Path();
    options.tableServer = url;
    options.http = engine::HttpSettings{1000, 500, 8 << 20};  // a 0.5 s request limit
    return options;
}

}  // namespace

TEST(ServerLoading, MissingAndSlowTablesAreSkippedAndHomeOpens) {
    testing_support::LocalHttpServer server(
        [](httplib::Server& s, const std::atomic<bool>& stopping) { TableRoutes(s, stopping, 3.0); });
    testing_support::TempDirectory data;
    engine::LogCapture log;
    GameApp game(ServerOptions(data, server.Url("/infos/")));
    ASSERT_TRUE(game.BuildMainScene());
    ASSERT_TRUE(game.RunHeadlessUntil(HomeShown, 60));

    EXPECT_EQ(NetLoader::One->Process, 23);
    EXPECT_TRUE(log.Contains("info size = 23"));
    EXPECT_TRUE(log.Contains(server.Url("/infos/effect.txt")));
    EXPECT_EQ(InfoManager::One->EffectDic.Count(), 0) << "a failed table gets no default record either";
    EXPECT_EQ(InfoManager::One->RankDic.Count(), 0) << "the slow table timed out";
    EXPECT_EQ(InfoManager::One->SoundDic.Count(), 0) << "an error answer is not a table";
    EXPECT_FALSE(AudioController::One->ShortSounds().HasPool()) << "no sound table, no short sound loaded";
    EXPECT_TRUE(AudioController::One->_shotDic.empty());
    EXPECT_GT(InfoManager::One->TroopDic.Count(), 0);
    EXPECT_GE(InfoManager::One->NormalStageList.size(), 10u);
}

TEST(ServerLoading, ARefusedConnectionSkipsEveryTableAndHomeStillOpens) {
    testing_support::RefusingPort refusing;
    testing_support::TempDirectory data;
    GameApp game(ServerOptions(data, "http://127.0.0.1:" + std::to_string(refusing.Port()) + "/infos/"));
    ASSERT_TRUE(game.BuildMainScene());
    ASSERT_TRUE(game.RunHeadlessUntil(HomeShown, 60));
    EXPECT_EQ(NetLoader::One->Process, 23);
    EXPECT_EQ(InfoManager::One->StageDic.Count(), 0);
}

namespace {

using testing_support::Misbehaviour;

constexpr size_t kTableCap = 64 << 10;  // [bytes] above every shipped table

// Serves the shipped tables, except that each table named in `misbehaving` misbehaves its way;
// "/real/<name>.txt" always serves the shipped one.
void MisbehavingRoutes(httplib::Server& server, const std::atomic<bool>& stopping,
                       const std::map<std::string, Misbehaviour>& misbehaving) {
    server.Get(R"(/(infos|real)/(\w+)\.txt)",
               [&stopping, misbehaving](const httplib::Request& request, httplib::Response& response) {
                   const std::string name = request.matches[2];
                   const auto found = misbehaving.find(name);
                   if (request.matches[1] == "real" || found == misbehaving.end()) {
                       response.set_content(ShippedTable(name), "text/plain; charset=utf-8");
                       return;
                   }
                   testing_support::Misbehave(found->second, request, response, stopping, kTableCap);
               });
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

TEST(ServerLoading, EveryMisbehaviourCostsOnlyItsOwnTableAndHomeOpens) {
    // Tables whose loss the others survive; a stall stands for all of its kind here (each one
    // is shown to end in time in the HTTP client's tests, side by side).
    const std::map<std::string, Misbehaviour> misbehaving = {
        {"priority", Misbehaviour::Status500},           {"repair", Misbehaviour::Status404},
        {"skill", Misbehaviour::HeadersThenSilence},     {"troopeffect", Misbehaviour::TruncatedBody},
        {"troopsound", Misbehaviour::OverCapWithLength}, {"troopphonetic", Misbehaviour::OverCapChunked},
        {"clips", Misbehaviour::RedirectLoop},           {"troopclips", Misbehaviour::RedirectToOtherHost},
        {"support", Misbehaviour::RedirectToFile},       {"story", Misbehaviour::GzipBomb},
    };
    testing_support::LocalHttpServer server([&](httplib::Server& s, const std::atomic<bool>& stopping) {
        // A redirect on the same server is followed; a text cell that is not UTF-8 is read as it is.
        s.Get("/infos/effect.txt", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/real/effect.txt");
        });
        s.Get("/infos/text.txt", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(ShippedTable("text") + "99999,\xff\xfe\n", "text/plain");
        });
        MisbehavingRoutes(s, stopping, misbehaving);
    });
    testing_support::TempDirectory data;
    GameOptions options = ServerOptions(data, server.Url("/infos/"));
    options.http = engine::HttpSettings{2000, 10000, kTableCap, 1};  // a stall ends after 1 s
    engine::LogCapture log;
    const auto start = std::chrono::steady_clock::now();
    GameApp game(options);
    ASSERT_TRUE(game.BuildMainScene());
    ASSERT_TRUE(game.RunHeadlessUntil(HomeShown, 60));
    EXPECT_LT(SecondsSince(start), 6) << "nothing waited for the 10 s request time-out";

    EXPECT_EQ(NetLoader::One->Process, 23);
    const InfoManager& infos = *InfoManager::One;
    const std::map<std::string, int> lost = {
        {"troopeffect", infos.TroopEffectDic.Count()},
        {"troopsound", infos.TroopSoundDic.Count()},
        {"troopphonetic", infos.TroopVoiceDic.Count()},
        {"clips", infos.ClipsDic.Count()},
        {"troopclips", infos.TroopClipsDic.Count()},
        {"support", infos.SupportDic.Count()},
        {"story", infos.StoryDic.Count()},
    };
    for (const auto& [table, count] : lost) {
        EXPECT_EQ(count, 0) << table;
    }
    EXPECT_GT(InfoManager::One->EffectDic.Count(), 1) << "the redirect on the same server was followed";
    ASSERT_NE(InfoManager::One->TextDic.Find(99999), nullptr);
    EXPECT_GT(InfoManager::One->TroopDic.Count(), 0);
    EXPECT_EQ(log.CountStartingWith("http: refused the redirect from "), 2);
}

TEST(ServerLoading, TheWholeLoadKeepsToItsDeadlineAndTheRestFailFast) {
    // The first table never answers and nothing but the deadline ends it: no stall limit, a
    // request time-out far off. The deadline is the settings store's, a second here.
    testing_support::LocalHttpServer server([](httplib::Server& s, const std::atomic<bool>& stopping) {
        MisbehavingRoutes(s, stopping, {{"troop", Misbehaviour::NoAnswer}});
    });
    testing_support::TempDirectory data;
    data.Write("settings.json", R"({"TableLoadTimeoutMs": 1000})");
    GameOptions options = ServerOptions(data, server.Url("/infos/"));
    options.http = engine::HttpSettings{2000, 10000, kTableCap, 0};
    engine::LogCapture log;
    const auto start = std::chrono::steady_clock::now();
    GameApp game(options);
    ASSERT_TRUE(game.BuildMainScene());
    ASSERT_TRUE(game.RunHeadlessUntil(HomeShown, 60));
    EXPECT_LT(SecondsSince(start), 5);

    EXPECT_EQ(NetLoader::One->Process, 23);
    EXPECT_TRUE(log.Contains("info size = 23"));
    EXPECT_EQ(log.CountStartingWith("Operation timed out after"), 1)
        << "the troop request, cut at the deadline";
    for (const NetLoader::Table& table : NetLoader::Tables()) {
        const int skipped =
            log.CountStartingWith("table " + *table.Name + " is skipped: the table load has taken its 1 s");
        EXPECT_EQ(skipped, *table.Name == "troop" ? 0 : 1) << *table.Name;
    }
    EXPECT_EQ(InfoManager::One->StageDic.Count(), 0);
}
