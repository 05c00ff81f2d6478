#pragma once
// HttpClient on libcurl's multi interface: every request is a transfer of one multi handle, and
// Poll() advances all of them without waiting (curl_multi_perform), then collects those that
// have finished. Everything happens on the thread that calls Get() and Poll().
//
// Limits come from HttpSettings: connect time-out, total time-out, and a body cap enforced
// while the body arrives (a longer body ends the transfer at once). Only http and https are
// spoken, redirects included (at most 5 redirects, never to another scheme).
//
// Error texts: curl's own description of a network failure ("Failed to connect to 127.0.0.1
// port 9 after 0 ms: Couldn't connect to server", "Operation timed out after 300 milliseconds ..."),
// "HTTP <status>" for a non-2xx answer, "body larger than <maxBodyBytes> bytes", and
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

    std::shared_ptr<HttpRequest> Get(const std::string& url) override;
    void Poll() override;
    int PendingCount() const override { return static_cast<int>(_inFlight.size()); }

    const HttpSettings& Settings() const { return _settings; }

private:
    CURL* _newTransfer(const std::string& url, CurlRequest& request) const;
    void _finish(CURL* easy, CURLcode result);

    HttpSettings _settings;
    CURLM* _multi = nullptr;
    std::map<CURL*, std::shared_ptr<CurlRequest>> _inFlight;
};

}  // namespace engine
