/*
 * Checks a small HTTP server that hands out .txt tables from one folder, from the bare name check
 * up to the blocking command. The fixture writes the served folder, and a file beside it, into a
 * temporary directory. Requests travel over real loopback connections, and the fixture's client is
 * polled until each one is done. Tests that build a server themselves call Start before they read
 * its port or base address, and the server, being a local, is destroyed before the fixture's
 * client and directory.
 */
#include "platform/http/TableServer.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <future>

#include "engine_interfaces/Log.h"
#include "platform/LocalHttpServer.h"
#include "platform/TempDirectory.h"
#include "platform/http/CurlHttpClient.h"

namespace {

using engine::CurlHttpClient;
using engine::HttpRequest;
using engine::TableServer;
using testing_support::PollUntilDone;
using testing_support::TempDirectory;

// The CR LF pair and the multi-byte name make newline translation or re-encoding show up as a
// different body.
constexpr const char* kTroopTable = "ID,Name,BID\r\n1001,步兵,0\r\n";

// An empty result means the path names no table. The accepted rows have a stem of letters, digits,
// underscore or hyphen and a lower-case .txt.
TEST(TableServerNameTest, OnlyTheLastSegmentNamesATable) {
    struct Case {
        const char* path;
        const char* name;
    };
    const Case cases[] = {
        {"/infos/troop.txt", "troop.txt"},
        {"/troop.txt", "troop.txt"},
        {"/tables/v2/infos/Troop_Produce-2.txt", "Troop_Produce-2.txt"},
        {"/infos/../../troop.txt", "troop.txt"},  // earlier segments never pick the folder
        {"/infos/", ""},
        {"/infos/.txt", ""},
        {"/infos/troop.TXT", ""},
        {"/infos/troop.txt/", ""},
        {"/infos/troop.json", ""},
        {"/infos/..", ""},
        {"/infos/tro op.txt", ""},
        {"/infos/troop.txt.bak", ""},
        {"/infos/步兵.txt", ""},
        {"/infos/a.b.txt", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TableServer::TableFileName(c.path), c.name) << c.path;
    }
    // The length 17 counts the NUL in the middle. Without it the string would end at "/infos/tr"
    // and be refused for lacking .txt, not for the NUL.
    EXPECT_EQ(TableServer::TableFileName(std::string("/infos/tr\0oop.txt", 17)), "");
}

// A served folder with a table, a folder that looks like a table, and a secret one level up
// that traversal attempts aim at.
class TableServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        _files.Write("tables/troop.txt", kTroopTable);
        _files.Write("tables/empty.txt", "");
        // A directory with a valid table name passes the name check, so it has to be turned down
        // for not being a file.
        std::filesystem::create_directories(Directory() / "folder.txt");
        _files.Write("secret.txt", "outside the served folder");
    }

    std::filesystem::path Directory() const { return _files.Path() / "tables"; }

    // Returns the finished request whether or not it succeeded, so callers can examine failures
    // too. It uses EXPECT because gtest's ASSERT macros need a function that returns void.
    std::shared_ptr<HttpRequest> Fetch(const std::string& url) {
        std::shared_ptr<HttpRequest> request = _client.Get(url);
        EXPECT_TRUE(PollUntilDone(_client, *request)) << url;
        return request;
    }

    TempDirectory _files;
    CurlHttpClient _client;
};

TEST_F(TableServerTest, ServesTheTablesOfItsFolderAndNothingElse) {
    TableServer server(Directory());
    ASSERT_TRUE(server.Start());
    ASSERT_GT(server.Port(), 0);
    std::string root = "http://127.0.0.1:" + std::to_string(server.Port());
    EXPECT_EQ(server.BaseUrl(), root + "/infos/");

    struct Case {
        std::string path;
        bool found;
        std::string body;
    };
    // The traversal rows write the slash as %2F, because libcurl can fold a plain ../ away before
    // sending. Encoded, it reaches the server and its decoding is tested.
    const Case cases[] = {
        {"/infos/troop.txt", true, kTroopTable},  // bytes as stored, CR LF and UTF-8 included
        {"/troop.txt", true, kTroopTable},
        {"/infos/empty.txt", true, ""},
        {"/infos/none.txt", false, ""},
        {"/infos/folder.txt", false, ""},
        {"/infos/..%2Fsecret.txt", false, ""},
        {"/infos/%2e%2e%2fsecret.txt", false, ""},
        {"/infos/..%2F..%2Fetc%2Fpasswd", false, ""},
        {"/infos/", false, ""},
        {"/", false, ""},
    };
    for (const Case& c : cases) {
        std::shared_ptr<HttpRequest> request = Fetch(root + c.path);
        EXPECT_EQ(request->Succeeded(), c.found) << c.path;
        if (c.found) {
            EXPECT_EQ(request->Body(), c.body) << c.path;
        } else {
            EXPECT_EQ(request->ErrorText(), "HTTP 404") << c.path;
        }
    }

    // The header is read with a second, plain client. Its result is empty when the connection
    // fails, hence the ASSERT before it is dereferenced.
    httplib::Client plain("127.0.0.1", server.Port());
    httplib::Result answer = plain.Get("/infos/troop.txt");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->get_header_value("Content-Type"), "text/plain; charset=utf-8");
}

TEST_F(TableServerTest, LinksOutOfTheFolderAnswer404AndAreReported) {
    // Relative link targets resolve from the link's own folder, so this one stays in tables while
    // ../secret.txt leaves it.
    std::filesystem::create_symlink("troop.txt", Directory() / "alias.txt");
    std::filesystem::create_symlink("../secret.txt", Directory() / "stage.txt");
    std::filesystem::create_symlink(_files.Path() / "secret.txt", Directory() / "text.txt");
    // The callback holds this vector by reference, so it is declared before the server and
    // outlives it. It is read after Stop.
    std::vector<std::string> refusals;
    TableServer server(Directory(), "127.0.0.1", 0,
                       [&](const std::string& line) { refusals.push_back(line); });
    ASSERT_TRUE(server.Start());

    EXPECT_EQ(Fetch(server.BaseUrl() + "alias.txt")->Body(), kTroopTable);  // a link inside is followed
    for (const char* name : {"stage.txt", "text.txt"}) {
        std::shared_ptr<HttpRequest> request = Fetch(server.BaseUrl() + name);
        EXPECT_EQ(request->ErrorText(), "HTTP 404") << name;
        EXPECT_EQ(request->Body().find("outside"), std::string::npos) << name;
    }
    EXPECT_EQ(Fetch(server.BaseUrl() + "none.txt")->ErrorText(), "HTTP 404");  // missing: no report
    server.Stop();
    const std::string outOf = ": a link that leads out of " + Directory().string();
    // Comparing the whole list also proves that alias.txt and none.txt added no line.
    EXPECT_EQ(refusals, (std::vector<std::string>{"serve-tables: refused stage.txt" + outOf,
                                                  "serve-tables: refused text.txt" + outOf}));
}

TEST_F(TableServerTest, EditsShowAtTheNextRequest) {
    TableServer server(Directory());
    ASSERT_TRUE(server.Start());
    EXPECT_EQ(Fetch(server.BaseUrl() + "troop.txt")->Body(), kTroopTable);
    // The file is rewritten while the server runs, so a body kept from the first request would
    // fail the next check.
    _files.Write("tables/troop.txt", "ID\n2\n");
    EXPECT_EQ(Fetch(server.BaseUrl() + "troop.txt")->Body(), "ID\n2\n");
}

TEST_F(TableServerTest, BindFailureIsReportedAndStopEndsServing) {
    TableServer first(Directory());
    ASSERT_TRUE(first.Start());
    engine::LogCapture log;
    // The first server still holds this port, so the second cannot bind it.
    TableServer second(Directory(), "127.0.0.1", first.Port());
    EXPECT_FALSE(second.Start());
    EXPECT_EQ(second.Port(), 0);
    EXPECT_TRUE(log.Contains("table server: could not bind 127.0.0.1:" + std::to_string(first.Port())));
    // 70000 lies above 65535, the highest TCP port.
    EXPECT_FALSE(TableServer(Directory(), "127.0.0.1", 70000).Start());

    // The address is taken while the server runs, since its port reads 0 after Stop.
    std::string url = first.BaseUrl() + "troop.txt";
    first.Stop();
    EXPECT_EQ(first.Port(), 0);
    std::shared_ptr<HttpRequest> afterStop = Fetch(url);
    EXPECT_FALSE(afterStop->Succeeded());
    // Status 0 means no HTTP answer came at all, unlike a 404.
    EXPECT_EQ(afterStop->Status(), 0);
    first.Stop();  // a second stop is harmless
}

// The serve-tables command prints its address, answers, and ends cleanly on either signal.
TEST_F(TableServerTest, CommandServesUntilInterruptedOrTerminated) {
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        int port;
        {
            testing_support::RefusingPort reserved;  // a port free right now
            port = reserved.Port();
        }
        // Capturing starts before the command's thread does, so the address line cannot slip past.
        testing::internal::CaptureStdout();
        // The command blocks until a signal arrives, so it needs a thread of its own. A deferred
        // launch would not run it before get.
        auto status = std::async(std::launch::async,
                                 [&] { return engine::RunTableServer(Directory(), "127.0.0.1", port); });
        std::string url = "http://127.0.0.1:" + std::to_string(port) + "/infos/troop.txt";
        bool answered = false;
        // Nothing announces that the port is open, so the loop retries up to 500 times with 10 ms
        // pauses, at least 5 s in all, and ends at the first answer.
        for (int attempt = 0; attempt < 500 && !answered; ++attempt) {
            answered = Fetch(url)->Succeeded();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(answered);
        ::raise(signal);
        ASSERT_EQ(status.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_EQ(status.get(), 0);
        EXPECT_EQ(
            testing::internal::GetCapturedStdout(),
            "serving " + Directory().string() + " at http://127.0.0.1:" + std::to_string(port) + "/infos/\n");
    }
    // A missing folder makes the command return 1 at once, so it can be called directly on the
    // test's thread.
    testing::internal::CaptureStderr();
    EXPECT_EQ(engine::RunTableServer(_files.Path() / "missing", "127.0.0.1", 0), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "serve-tables: " + (_files.Path() / "missing").string() + " is not a directory\n");
}

}  // namespace
