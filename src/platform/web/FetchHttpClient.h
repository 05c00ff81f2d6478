#pragma once
// HttpClient on the browser's fetch: each request is a fetch of the page's own JavaScript
// (library_armorfront.js) that runs while the game goes on; Poll() collects those that ended.
//
// The limits are the desktop client's (CurlHttpClient), as far as a page can see them:
// - the total time-out (shortened per request by GetWithin) aborts the fetch;
// - the connect time-out bounds the wait for the answer's headers: a page cannot tell the
//   connection apart from the answer;
// - the stall limit cuts off a fetch that has delivered nothing for stallSeconds;
// - the body cap ends a fetch at once when a longer body is announced or arrives.
// Redirects are followed by the browser; an answer whose final address is not on the scheme,
// host and port asked for is refused ("redirect refused: <url>") and logged. The browser
// decodes compressed answers itself; one that says it was encoded (as far as the page may
// read its headers) is refused as on the desktop, and the cap counts the decoded bytes, so
// nothing larger than the cap ever unfolds.
//
// Error texts: "HTTP <status>", "body larger than <maxBodyBytes> bytes", "redirect refused:
// <url>", "answer encoded as "<encoding>"; only unencoded text is taken", "unsupported address:
// <url>", "Operation timed out after <n> milliseconds", "no answer within <n> milliseconds",
// "Operation too slow: nothing arrived in the last <n> seconds", and the browser's own text for
// a network failure (a refused connection, a blocked cross-origin answer).

#include "engine_interfaces/HttpClient.h"

#include <map>
#include <memory>

namespace engine {

class FetchRequest;

class FetchHttpClient : public HttpClient {
public:
    explicit FetchHttpClient(HttpSettings settings = {});
    /// Requests still in flight end as failed ("request cancelled"); their objects stay valid.
    ~FetchHttpClient() override;
    FetchHttpClient(const FetchHttpClient&) = delete;
    FetchHttpClient& operator=(const FetchHttpClient&) = delete;

    std::shared_ptr<HttpRequest> GetWithin(const std::string& url, long timeLimitMs) override;
    void Poll() override;
    int PendingCount() const override { return static_cast<int>(_inFlight.size()); }

private:
    HttpSettings _settings;
    std::map<int, std::shared_ptr<FetchRequest>> _inFlight;  ///< by the page's fetch id
};

}  // namespace engine
