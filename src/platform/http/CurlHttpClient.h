#pragma once
// HttpClient on libcurl's multi interface: every request is a transfer of one multi handle, and
// Poll() advances all of them without waiting (curl_multi_perform), then collects those that
// have finished. Everything happens on the thread that calls Get() and Poll().
//
// Limits come from HttpSettings: connect time-out, total time-out (shortened per request by
// GetWithin), a stall limit (under 1 byte/s for stallSeconds ends the transfer), and a body cap
// enforced while the body arrives (a longer body ends the transfer at once).
//
// Only http and https are spoken. A redirect is followed only to the same scheme, host and port
// (at most 5 in a row); any other is refused and logged ("http: refused the redirect from <a>
// to <b>: ..."), so no answer ever comes from a place the game was not pointed at. Every request
// asks for "Accept-Encoding: identity", and an answer encoded all the same (gzip, ...) is
// refused before its body is taken: a small compressed bomb never unfolds here.
//
// Error texts: curl's own description of a network failure ("Failed to connect to 127.0.0.1
// port 9 after 0 ms: Couldn't connect to server", "Operation timed out after 300 milliseconds ...",
// "Operation too slow. Less than 1 bytes/sec transferred the last 5 seconds"), "HTTP <status>"
// for a non-2xx answer, "body larger than <maxBodyBytes> bytes", "redirect refused: <url>",
// "more than 5 redirects", "answer encoded as "<encoding>"; only unencoded text is taken", and
// "unsupported address: <url>" for an address that is not http:// or https://.

#include <curl/curl.h>

#include <map>
#include <memory>

#include "engine_interfaces/HttpClient.h"

namespace engine {

class CurlRequest;

class CurlHttpClient : public HttpClient {
public:
    explicit CurlHttpClient(HttpSettings settings = {});
    /// Requests still in flight end as failed ("request cancelled"); their objects stay valid.
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    std::shared_ptr<HttpRequest> GetWithin(const std::string& url, long timeLimitMs) override;
    void Poll() override;
    int PendingCount() const override { return static_cast<int>(_inFlight.size()); }

    const HttpSettings& Settings() const { return _settings; }

private:
    /// Adds a transfer of the request's current address; a failure to start ends the request.
    void _startTransfer(const std::shared_ptr<CurlRequest>& request);
    CURL* _newTransfer(CurlRequest& request) const;
    void _finish(CURL* easy, CURLcode result);
    /// Follows a redirect answer to `next`, or ends the request when it may not be followed.
    void _redirect(const std::shared_ptr<CurlRequest>& request, const std::string& next);

    HttpSettings _settings;
    CURLM* _multi = nullptr;
    curl_slist* _headers = nullptr;
    std::map<CURL*, std::shared_ptr<CurlRequest>> _inFlight;
};

}  // namespace engine
