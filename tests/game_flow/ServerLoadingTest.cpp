// Start-up against a real table server on 127.0.0.1: a missing table, a failing one, a refused
// connection and a server slower than the time-out are each logged and skipped, and the home
// screen opens.

#include "app/GameApp.h"
#include "engine_interfaces/Log.h"
#include "platform/LocalHttpServer.h"
#include "platform/TempDirectory.h"
#include "shell/AudioController.h"
#include "shell/UIController.h"
#include "tables/InfoManager.h"
#include "tables/NetLoader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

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
