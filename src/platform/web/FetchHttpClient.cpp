/*
 * Carries HTTP GETs over the page's fetch functions and hands callers request objects to watch.
 * GetWithin starts a fetch and files its request under the page's id; Poll has to be called again
 * and again, as it copies the result of an ended fetch into its request, releases the id and drops
 * the entry. A request becomes done only through Finish, so a caller sees the result after a Poll,
 * not at the moment the fetch ends. Map and caller share the request, which therefore outlives its
 * entry for as long as the caller keeps it.
 */
#include "platform/web/FetchHttpClient.h"

#include "engine_interfaces/Log.h"
#include "platform/http/HttpClientFactory.h"

#include <chrono>
#include <string_view>
#include <utility>

// The page's side of the requests (library_armorfront.js).
extern "C" {
/// Starts a fetch; returns its id (> 0).
int armorfront_fetch_start(const char* url, int connectMs, int totalMs, int stallMs, double maxBytes);
/// 0 while the fetch runs, 1 once it has ended.
int armorfront_fetch_done(int id);
int armorfront_fetch_status(int id);
/// Bytes of the body, or of the error text.
int armorfront_fetch_body_size(int id);
int armorfront_fetch_error_size(int id);
/// Copies the body (or the error text, as UTF-8) to `out`, which holds the size above.
void armorfront_fetch_copy_body(int id, char* out);
void armorfront_fetch_copy_error(int id, char* out);
/// Forgets the fetch, aborting it when it still runs.
void armorfront_fetch_release(int id);
}

namespace engine {

class FetchRequest : public HttpRequest {
public:
    explicit FetchRequest(std::string url) : _url(std::move(url)), _start(std::chrono::steady_clock::now()) {}

    const std::string& Url() const { return _url; }

    bool IsDone() const override { return _done; }
    bool Succeeded() const override { return _done && _error.empty() && _status >= 200 && _status < 300; }
    long Status() const override { return _status; }
    const std::string& Body() const override { return _body; }
    const std::string& ErrorText() const override { return _error; }
    long ElapsedMs() const override {
        // Grows while the request runs and is frozen by Finish. For a fetch that is when Poll
        // picked it up, so the wait for that Poll is counted too.
        const auto end = _done ? _end : std::chrono::steady_clock::now();
        return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(end - _start).count());
    }

    void Finish(long status, std::string body, std::string error) {
        _status = status;
        _body = std::move(body);
        _error = std::move(error);
        // A status outside 200 to 299 without an error text is given one, so 404 becomes "HTTP
        // 404". An error text passed in is kept, as with status 0 on cancellation.
        if (_error.empty() && (_status < 200 || _status >= 300)) {
            _error = "HTTP " + std::to_string(_status);
        }
        _done = true;
        _end = std::chrono::steady_clock::now();
    }

private:
    std::string _url;
    std::chrono::steady_clock::time_point _start;
    std::chrono::steady_clock::time_point _end;
    bool _done = false;
    long _status = 0;
    std::string _body;
    std::string _error;
};

namespace {

bool IsHttpAddress(std::string_view url) {
    return url.starts_with("http://") || url.starts_with("https://");
}

std::string CopyOut(int size, void (*copy)(int, char*), int id) {
    // Sized before the call because the copy function writes straight into this buffer; `size`
    // must come from the size function that matches `copy`, for the same id.
    std::string text(static_cast<size_t>(size), '\0');
    if (size > 0) {
        copy(id, text.data());
    }
    return text;
}

}  // namespace

FetchHttpClient::FetchHttpClient(HttpSettings settings) : _settings(settings) {}

FetchHttpClient::~FetchHttpClient() {
    for (auto& [id, request] : _inFlight) {
        armorfront_fetch_release(id);
        request->Finish(0, {}, "request cancelled");
    }
}

std::shared_ptr<HttpRequest> FetchHttpClient::GetWithin(const std::string& url, long timeLimitMs) {
    auto request = std::make_shared<FetchRequest>(url);
    if (!IsHttpAddress(url)) {
        // The caller gets a request that is already done. No fetch starts and nothing enters
        // _inFlight, so Poll never sees it.
        request->Finish(0, {}, "unsupported address: " + url);
        return request;
    }
    // The caller's limit can only shorten the total: with a setting of 30000, 5000 gives 5000,
    // while 60000, 0 or a negative limit gives 30000.
    const long total =
        timeLimitMs > 0 && timeLimitMs < _settings.totalTimeoutMs ? timeLimitMs : _settings.totalTimeoutMs;
    const int id = armorfront_fetch_start(
        url.c_str(), static_cast<int>(_settings.connectTimeoutMs), static_cast<int>(total),
        static_cast<int>(_settings.stallSeconds * 1000), static_cast<double>(_settings.maxBodyBytes));
    _inFlight.emplace(id, request);
    return request;
}

void FetchHttpClient::Poll() {
    for (auto it = _inFlight.begin(); it != _inFlight.end();) {
        const int id = it->first;
        if (!armorfront_fetch_done(id)) {
            ++it;
            continue;
        }
        // Error text, status and body are all copied out before the release below, which makes the
        // page forget the id.
        std::string error = CopyOut(armorfront_fetch_error_size(id), armorfront_fetch_copy_error, id);
        constexpr std::string_view kRefused = "redirect refused: ";
        if (error.starts_with(kRefused)) {
            Log::Error("http: refused the redirect from " + it->second->Url() + " to " +
                       error.substr(kRefused.size()) + ": not the same scheme, host and port");
        }
        it->second->Finish(armorfront_fetch_status(id),
                           CopyOut(armorfront_fetch_body_size(id), armorfront_fetch_copy_body, id),
                           std::move(error));
        armorfront_fetch_release(id);
        it = _inFlight.erase(it);
    }
}

std::unique_ptr<HttpClient> MakeHttpClient(const HttpSettings& settings) {
    return std::make_unique<FetchHttpClient>(settings);
}

}  // namespace engine
