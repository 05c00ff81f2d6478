/*
 * Runs the HTTP client against servers on the local machine and checks how each request ends: with
 * a body, or with a status and an error text. Get only starts a request; PollUntilDone then drives
 * the client until that request is done, so a test that never polls sees no answer. The fixture's
 * tests share one set of plain routes and a short total time-out. The last test builds its own
 * server and client, where a stall limit has to act long before the total time-out.
 */
#include "platform/http/CurlHttpClient.h"

#include <gtest/gtest.h>

#include "engine_interfaces/Log.h"
#include "platform/LocalHttpServer.h"
#include "platform/Misbehaviour.h"

namespace {

using engine::CurlHttpClient;
using engine::HttpRequest;
using testing_support::LocalHttpServer;
using testing_support::PollUntilDone;

// Small enough that one answer can sit exactly on the cap and another one byte above it. The
// expected error texts spell out the 1000, so they have to change along with it.
constexpr size_t kBodyCap = 1000;

// Handlers run on the server's threads, which is why `stopping` is atomic. The slow one keeps a
// reference to it, so the flag must outlive the server's handlers.
void Routes(httplib::Server& server, const std::atomic<bool>& stopping) {
    server.Get("/ok", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("ID,Name\n1,步兵\n", "text/plain; charset=utf-8");
    });
    server.Get("/fail", [](const httplib::Request&, httplib::Response& response) { response.status = 500; });
    server.Get("/slow", [&stopping](const httplib::Request&, httplib::Response& response) {
        // Waits up to 300 x 10 ms = 3 s, ten times the fixture's total time-out, so the client
        // gives up first. Looking at `stopping` on each round keeps the server's shutdown from
        // waiting out the rest.
        for (int i = 0; i < 300 && !stopping; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        response.set_content("too late", "text/plain");
    });
    server.Get("/exact", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(kBodyCap, 'x'), "text/plain");
    });
    server.Get("/big", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(kBodyCap + 1, 'x'), "text/plain");
    });
    // No length announced: the cap must hold while the body streams in.
    server.Get("/big-chunked", [](const httplib::Request&, httplib::Response& response) {
        // Called again and again with the number of bytes sent so far. Chunks of 100 pass the cap
        // with the eleventh, while the stream would run on to 4000. Returning the result of write
        // ends the stream once the client has hung up.
        response.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
            if (offset >= 4 * kBodyCap) {
                sink.done();
                return true;
            }
            std::string chunk(100, 'y');
            return sink.write(chunk.data(), chunk.size());
        });
    });
    server.Get("/to-ok",
               [](const httplib::Request&, httplib::Response& response) { response.set_redirect("/ok"); });
    server.Get("/to-file", [](const httplib::Request&, httplib::Response& response) {
        // This only names the target in the answer's header; whether to go there is the client's
        // decision, and that is what the test looks at.
        response.set_redirect("file:///etc/passwd");
    });
}

class CurlHttpClientTest : public ::testing::Test {
protected:
    engine::HttpSettings Settings() const {
        engine::HttpSettings settings;
        settings.connectTimeoutMs = 2000;
        // Short, so that the slow route fails quickly; every other route used with this client has
        // to answer within the same 300 ms.
        settings.totalTimeoutMs = 300;
        settings.maxBodyBytes = kBodyCap;
        return settings;
    }

    std::shared_ptr<HttpRequest> Fetch(const std::string& url) {
        std::shared_ptr<HttpRequest> request = _client.Get(url);
        // A fatal ASSERT cannot be used in a function that returns a value, so a wait that runs
        // out is noted here and the unfinished request is still returned.
        EXPECT_TRUE(PollUntilDone(_client, *request)) << url;
        return request;
    }

    // Members are destroyed in reverse order, so the client goes first and its open transfers
    // never outlive the server they talk to.
    LocalHttpServer _server{Routes};
    CurlHttpClient _client{Settings()};
};

TEST_F(CurlHttpClientTest, AnswersBecomeBodyOrErrorText) {
    struct Case {
        const char* path;
        bool succeeded;
        long status;
        std::string body;  // checked on success
        std::string errorText;
    };
    // The cap is inclusive: 1000 bytes succeed and 1001 fail. An answer over the cap still shows
    // status 200, because the status line arrives before the body is judged; success therefore
    // cannot be read from the status alone.
    const Case cases[] = {
        {"/ok", true, 200, "ID,Name\n1,步兵\n", ""},
        {"/to-ok", true, 200, "ID,Name\n1,步兵\n", ""},  // redirects within http are followed
        {"/exact", true, 200, std::string(kBodyCap, 'x'), ""},
        {"/missing", false, 404, "", "HTTP 404"},
        {"/fail", false, 500, "", "HTTP 500"},
        {"/big", false, 200, "", "body larger than 1000 bytes"},
        {"/big-chunked", false, 200, "", "body larger than 1000 bytes"},
    };
    for (const Case& c : cases) {
        std::shared_ptr<HttpRequest> request = Fetch(_server.Url(c.path));
        EXPECT_EQ(request->Succeeded(), c.succeeded) << c.path;
        EXPECT_EQ(request->Status(), c.status) << c.path;
        EXPECT_EQ(request->ErrorText(), c.errorText) << c.path;
        if (c.succeeded) {
            EXPECT_EQ(request->Body(), c.body) << c.path;
        }
    }
    EXPECT_EQ(_client.PendingCount(), 0);
}

TEST_F(CurlHttpClientTest, RefusedConnectionReportsCurlsErrorText) {
    testing_support::RefusingPort nobody;
    std::shared_ptr<HttpRequest> request =
        Fetch("http://127.0.0.1:" + std::to_string(nobody.Port()) + "/troop.txt");
    EXPECT_FALSE(request->Succeeded());
    EXPECT_EQ(request->Status(), 0);
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with". The
    // remainder of curl's wording is left open; the same check is used further down.
    EXPECT_EQ(
        request->ErrorText().rfind("Failed to connect to 127.0.0.1 port " + std::to_string(nobody.Port()), 0),
        0u)
        << request->ErrorText();
}

TEST_F(CurlHttpClientTest, SlowServerRunsIntoTheTotalTimeOut) {
    // Calls Get directly and not Fetch, because the state before the first poll is checked too.
    // The status stays 0 since no answer has begun when the 300 ms are over.
    std::shared_ptr<HttpRequest> request = _client.Get(_server.Url("/slow"));
    EXPECT_FALSE(request->IsDone());  // Get only starts the request
    EXPECT_EQ(_client.PendingCount(), 1);
    ASSERT_TRUE(PollUntilDone(_client, *request));
    EXPECT_FALSE(request->Succeeded());
    EXPECT_EQ(request->Status(), 0);
    EXPECT_EQ(request->ErrorText().rfind("Operation timed out after", 0), 0u) << request->ErrorText();
}

TEST_F(CurlHttpClientTest, OnlyHttpAndHttpsAreSpoken) {
    // The last address holds a zero byte after its 17th character. The explicit length of 22 keeps
    // it and the "file" behind it; without the length the string would end early and be an
    // ordinary http address.
    const std::string urls[] = {"file:///etc/passwd", "ftp://127.0.0.1/troop.txt", "gopher://127.0.0.1/",
                                "troop.txt", std::string("http://127.0.0.1/\0file", 22)};
    for (const std::string& url : urls) {
        std::shared_ptr<HttpRequest> request = _client.Get(url);
        EXPECT_TRUE(request->IsDone()) << url;  // at once, nothing was sent
        EXPECT_FALSE(request->Succeeded()) << url;
        EXPECT_EQ(request->ErrorText().rfind("unsupported address: ", 0), 0u) << url;
    }
    EXPECT_EQ(_client.PendingCount(), 0);

    // The first address is plain http, so this request does start and can be refused only at the
    // redirect. No line of the local file may turn up in the body.
    std::shared_ptr<HttpRequest> redirected = Fetch(_server.Url("/to-file"));
    EXPECT_FALSE(redirected->Succeeded());
    EXPECT_EQ(redirected->Body().find("root:"), std::string::npos);
    EXPECT_FALSE(redirected->ErrorText().empty());
}

TEST_F(CurlHttpClientTest, RequestsRunSideBySideAndOutliveTheirClient) {
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (int i = 0; i < 4; ++i) {
        requests.push_back(_client.Get(_server.Url(i % 2 == 0 ? "/ok" : "/missing")));
    }
    EXPECT_EQ(_client.PendingCount(), 4);
    // The requests share one client, so waiting for the first moves the others along too; a later
    // wait may find its request already done.
    for (const auto& request : requests) {
        ASSERT_TRUE(PollUntilDone(_client, *request));
    }
    EXPECT_EQ(_client.PendingCount(), 0);
    EXPECT_TRUE(requests[0]->Succeeded());
    EXPECT_EQ(requests[1]->ErrorText(), "HTTP 404");

    std::shared_ptr<HttpRequest> abandoned;
    {
        // The client is destroyed with its request still running. The destructor has to finish
        // that request with a reason, or a holder of the shared pointer would wait for ever.
        CurlHttpClient shortLived(Settings());
        abandoned = shortLived.Get(_server.Url("/slow"));
    }
    EXPECT_TRUE(abandoned->IsDone());
    EXPECT_EQ(abandoned->ErrorText(), "request cancelled");
}

// Every way a table server can go wrong ends its request with a reason, each within its bound.
// The total time-out is far off, so only the client's own guards can end a stall in time; the
// requests run side by side, so the whole table takes about the stall limit of 1 s.
TEST(CurlHttpClientMisbehavingServerTest, EveryCaseEndsWithinItsBoundWithAReason) {
    using testing_support::Misbehaviour;
    constexpr double kQuick = 2;      // [s] nothing here waits on a clock
    constexpr double kStalled = 3.5;  // [s] the 1 s stall limit, with room for a loaded machine
    struct Case {
        std::string path;
        Misbehaviour how;
        std::string error;  // the start of the error text
        double boundSeconds;
    };
    const Case cases[] = {
        {"/500", Misbehaviour::Status500, "HTTP 500", kQuick},
        {"/404", Misbehaviour::Status404, "HTTP 404", kQuick},
        {"/no-answer", Misbehaviour::NoAnswer, "Operation too slow", kStalled},
        {"/headers-then-silence", Misbehaviour::HeadersThenSilence, "Operation too slow", kStalled},
        {"/drip", Misbehaviour::SlowDrip, "Operation too slow", kStalled},
        {"/truncated", Misbehaviour::TruncatedBody, "transfer closed with 90 bytes remaining", kQuick},
        {"/over-cap", Misbehaviour::OverCapWithLength, "body larger than 1000 bytes", kQuick},
        {"/over-cap-chunked", Misbehaviour::OverCapChunked, "body larger than 1000 bytes", kQuick},
        {"/loop", Misbehaviour::RedirectLoop, "more than 5 redirects", kQuick},
        {"/other-host", Misbehaviour::RedirectToOtherHost, "redirect refused: http://localhost:", kQuick},
        {"/to-file", Misbehaviour::RedirectToFile, "redirect refused: file:///etc/passwd", kQuick},
        {"/gzip-bomb", Misbehaviour::GzipBomb, R"(answer encoded as "gzip"; only unencoded text is taken)",
         kQuick},
        {"/not-utf8", Misbehaviour::NotUtf8, "", kQuick},  // bytes are the loader's to judge
    };
    // The handlers refer to `cases` from the server's threads, so the table is declared before the
    // server and destroyed after it.
    LocalHttpServer server([&cases](httplib::Server& routes, const std::atomic<bool>& stopping) {
        // One pattern takes every path and the table picks the behaviour. The loop does not stop
        // at a match, so paths must be unique or an answer would be written twice.
        routes.Get(".*", [&cases, &stopping](const httplib::Request& request, httplib::Response& response) {
            for (const Case& c : cases) {
                if (c.path == request.path) {
                    testing_support::Misbehave(c.how, request, response, stopping, kBodyCap);
                }
            }
        });
    });
    // The 10 s total time-out lies well beyond the 3.5 s bound, so a stalled case passes only if
    // the 1 s stall limit ends it.
    CurlHttpClient client(engine::HttpSettings{2000, 10000, kBodyCap, 1});
    engine::LogCapture log;
    std::vector<std::shared_ptr<HttpRequest>> requests;
    // All requests are started before the first poll, so the stalled ones wait out their second
    // together and not one after another.
    for (const Case& c : cases) {
        requests.push_back(client.Get(server.Url(c.path)));
    }
    for (size_t i = 0; i < requests.size(); ++i) {
        const Case& c = cases[i];
        // Longer than the 10 s total time-out, so this wait fails only for a request that never
        // ends at all.
        ASSERT_TRUE(PollUntilDone(client, *requests[i], std::chrono::seconds(15))) << c.path;
        // An empty error marks a case that must succeed. The prefix check on the next line then
        // compares two empty strings, so this line is the one that decides.
        EXPECT_EQ(requests[i]->Succeeded(), c.error.empty()) << c.path;
        EXPECT_EQ(requests[i]->ErrorText().substr(0, c.error.size()), c.error) << c.path;
        EXPECT_LT(requests[i]->ElapsedMs(), c.boundSeconds * 1000) << c.path;
    }
    // Relies on the case with the odd bytes being the last row of the table.
    EXPECT_EQ(requests.back()->Body(), testing_support::kNotUtf8Body);
    // The two are the redirects to another host and to a file. The loop is stopped by its count of
    // redirects and logs no refusal.
    EXPECT_EQ(log.CountStartingWith("http: refused the redirect from " + server.Url("/")), 2);
}

}  // namespace
