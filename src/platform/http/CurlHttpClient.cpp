/*
 * Runs HTTP GET requests side by side on one curl multi handle, moving them forward only when Poll
 * is called. GetWithin creates a request and starts a transfer; Poll lets curl work and hands each
 * finished transfer to _finish, which either completes the request or passes it to _redirect for
 * another transfer. The map of transfers in flight shares ownership of each request, because curl
 * holds raw pointers into it while it runs. Failures are not thrown but end up as the request's
 * error text.
 */
#include "platform/http/CurlHttpClient.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <limits>
#include <mutex>
#include <optional>
#include <string_view>

#include "engine_interfaces/Log.h"

namespace engine {
namespace {

constexpr int kMaxRedirects = 5;
// The largest long stands for "no limit", so std::min with a real limit picks the real one without
// a special case.
constexpr long kNoTimeLimit = std::numeric_limits<long>::max();

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    // tolower is undefined for negative values other than EOF, hence the unsigned char parameter
    // for bytes above 127.
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && Lowered(text.substr(0, prefix.size())) == Lowered(prefix);
}

// The result is a view into the caller's text, which must outlive it. Text of nothing but white
// space gives an empty view; that case is handled first because substr throws when its start is
// npos.
std::string_view Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

// One request as the game sees it, and the buffers curl writes into while it runs. A request
// that is redirected runs as several transfers, one after another.
class CurlRequest : public HttpRequest {
public:
    CurlRequest(std::string url, size_t maxBodyBytes, long timeLimitMs)
        : _url(std::move(url)), _maxBodyBytes(maxBodyBytes), _timeLimitMs(timeLimitMs) {}

    bool IsDone() const override { return _done; }
    // Success means done with no error text, so each call of Fail has to pass a non-empty text, or
    // the failure would read as a success.
    bool Succeeded() const override { return _done && _errorText.empty(); }
    long Status() const override { return _status; }
    const std::string& Body() const override { return _body; }
    const std::string& ErrorText() const override { return _errorText; }
    // Counts up while the request runs and stands still once it is done.
    long ElapsedMs() const override {
        const auto end = _done ? _end : std::chrono::steady_clock::now();
        return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(end - _start).count());
    }

    /// The address of the transfer running now.
    const std::string& Url() const { return _url; }
    /// False when neither the client nor the caller set a time limit.
    bool HasTimeLimit() const { return _timeLimitMs != kNoTimeLimit; }
    /// [ms] left of the request's time limit, for the next transfer.
    long RemainingMs() const { return HasTimeLimit() ? _timeLimitMs - ElapsedMs() : kNoTimeLimit; }
    /// Counts a redirect; false once there were more than kMaxRedirects.
    bool Redirect(std::string url) {
        // The new address must be in place before the next transfer is built, since _newTransfer
        // reads it from Url().
        _url = std::move(url);
        _body.clear();  // the body of a redirect answer is not the answer
        // The count goes up before the comparison, so redirects 1 to 5 pass and the sixth returns
        // false.
        return ++_redirects <= kMaxRedirects;
    }

    // Ends the request but leaves status and body alone, so callers that must not expose a partial
    // body clear it first.
    void Fail(std::string errorText) {
        _stop();
        _errorText = std::move(errorText);
    }

    // Turns curl's result into the request's final state. The encoding is checked first because
    // ReadHeader aborts the transfer, which curl reports as a mere write error; the same holds for
    // the body cap set in AppendBody. Checked in this order, the error text names the real cause.
    void Complete(long status, CURLcode result) {
        _status = status;
        if (!_encoding.empty()) {
            _body.clear();
            Fail("answer encoded as \"" + _encoding + "\"; only unencoded text is taken");
        } else if (result == CURLE_OK && status >= 200 && status < 300) {
            _stop();
        } else if (result == CURLE_OK) {
            // The body of an HTTP error answer is kept, so a caller can still read what the server
            // said.
            Fail("HTTP " + std::to_string(status));
        } else if (_bodyTooLarge || result == CURLE_FILESIZE_EXCEEDED) {
            _body.clear();
            Fail(BodyTooLargeText());
        } else {
            // The buffer holds curl's detailed message for this transfer; when curl wrote none,
            // the general text for the result code is used.
            Fail(_errorBuffer[0] != '\0' ? _errorBuffer : curl_easy_strerror(result));
        }
    }

    char* ErrorBuffer() { return _errorBuffer; }

    // curl's write callback: a chunk of body that would pass the cap ends the transfer.
    static size_t AppendBody(char* data, size_t size, size_t count, void* self) {
        auto& request = *static_cast<CurlRequest*>(self);
        size_t bytes = size * count;
        // Comparing with the room left avoids a sum that could overflow. The body never exceeds
        // the cap, so the subtraction cannot wrap: with a cap of 100 and 90 bytes stored, a chunk
        // of 20 is more than the 10 left and is refused whole.
        if (bytes > request._maxBodyBytes - request._body.size()) {
            request._bodyTooLarge = true;
            return CURL_WRITEFUNC_ERROR;
        }
        request._body.append(data, bytes);
        return bytes;
    }

    // curl's header callback: an encoded answer (asked for none, gzip or worse, a bomb) ends
    // the transfer before its body is taken.
    static size_t ReadHeader(char* data, size_t size, size_t count, void* self) {
        auto& request = *static_cast<CurlRequest*>(self);
        const size_t bytes = size * count;
        // curl passes one header line per call, not NUL-terminated, so the view takes its length
        // from the byte count.
        const std::string_view line(data, bytes);
        constexpr std::string_view kEncoding = "content-encoding:";
        if (StartsWithIgnoringCase(line, kEncoding)) {
            // "Content-Encoding: GZIP" with its line end becomes "gzip" and is refused; "identity"
            // or an empty value passes.
            const std::string encoding = Lowered(Trimmed(line.substr(kEncoding.size())));
            if (!encoding.empty() && encoding != "identity") {
                request._encoding = encoding;
                // Any count other than the bytes received makes curl abort the transfer.
                return 0;
            }
        }
        return bytes;
    }

private:
    void _stop() {
        _done = true;
        _end = std::chrono::steady_clock::now();
    }

    std::string BodyTooLargeText() const {
        return "body larger than " + std::to_string(_maxBodyBytes) + " bytes";
    }

    std::string _url;
    size_t _maxBodyBytes;
    long _timeLimitMs;
    // Set once at construction and not reset by a redirect, so the time limit covers the whole
    // chain of transfers.
    std::chrono::steady_clock::time_point _start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point _end;
    int _redirects = 0;
    bool _done = false;
    bool _bodyTooLarge = false;
    std::string _encoding;
    long _status = 0;
    std::string _body;
    std::string _errorText;
    // curl writes here during a transfer, so the request must outlive the easy handle that was
    // given this address.
    char _errorBuffer[CURL_ERROR_SIZE] = {};
};

namespace {

// A NUL would silently cut the address curl sees, so such an address is refused whole.
bool IsSupportedAddress(const std::string& url) {
    return url.find('\0') == std::string::npos &&
           (StartsWithIgnoringCase(url, "http://") || StartsWithIgnoringCase(url, "https://"));
}

// "scheme://host:port" of an address (port filled in from the scheme), or none.
std::optional<std::string> OriginOf(const std::string& url) {
    CURLU* parsed = curl_url();
    std::optional<std::string> origin;
    // curl_url returns null when memory runs out; the result is then none, and the cleanup below
    // accepts null.
    if (parsed != nullptr && curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* parts[3] = {};
        const CURLUPart names[3] = {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT};
        bool complete = true;
        for (int i = 0; i < 3; ++i) {
            // An address without a port gets its scheme's default, 443 for https, so writing that
            // port out or leaving it off gives the same origin.
            complete = curl_url_get(parsed, names[i], &parts[i], CURLU_DEFAULT_PORT) == CURLUE_OK && complete;
        }
        if (complete) {
            origin = Lowered(parts[0]) + "://" + Lowered(parts[1]) + ":" + parts[2];
        }
        // Parts that could not be read are still null, which curl_free accepts.
        for (char* part : parts) {
            curl_free(part);
        }
    }
    curl_url_cleanup(parsed);
    return origin;
}

// Sets options in order and remembers the first failure.
class OptionSetter {
public:
    explicit OptionSetter(CURL* easy) : _easy(easy) {}
    // curl_easy_setopt is variadic and converts nothing, so the value must already have the type
    // the option expects: long for numbers and switches (hence 1L), curl_off_t for the _LARGE
    // options.
    template <typename Value>
    OptionSetter& Set(CURLoption option, Value value) {
        // After a failure the remaining options are skipped, so Result() reports the first error
        // and not a later one.
        if (_result == CURLE_OK) {
            _result = curl_easy_setopt(_easy, option, value);
        }
        return *this;
    }
    CURLcode Result() const { return _result; }

private:
    CURL* _easy;
    CURLcode _result = CURLE_OK;
};

}  // namespace

CurlHttpClient::CurlHttpClient(HttpSettings settings) : _settings(settings) {
    // curl's global setup belongs to the process, so it runs once however many clients are
    // created.
    static std::once_flag globalInit;
    std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    _multi = curl_multi_init();
    if (_multi == nullptr) {
        Log::Error("http: curl_multi_init failed; every request will fail");
    }
    // Tables are plain text: an encoded answer is refused, so none is asked for either.
    _headers = curl_slist_append(nullptr, "Accept-Encoding: identity");
}

// Each transfer leaves the multi handle before being cleaned up, and the header list goes last
// because curl refers to it without copying. Callers may still hold requests; failing them here
// keeps those from waiting for an end that no Poll would bring.
CurlHttpClient::~CurlHttpClient() {
    for (auto& [easy, request] : _inFlight) {
        curl_multi_remove_handle(_multi, easy);
        curl_easy_cleanup(easy);
        request->Fail("request cancelled");
    }
    if (_multi != nullptr) {
        curl_multi_cleanup(_multi);
    }
    curl_slist_free_all(_headers);
}

// The shorter of the client's and the caller's limits counts, and 0 or less means none from that
// side: 10000 ms and 3000 ms give 3000, 0 and 0 give no limit. The result is never null; a request
// that cannot start comes back already done, with its error text set.
std::shared_ptr<HttpRequest> CurlHttpClient::GetWithin(const std::string& url, long timeLimitMs) {
    long limit = _settings.totalTimeoutMs > 0 ? _settings.totalTimeoutMs : kNoTimeLimit;
    if (timeLimitMs > 0) {
        limit = std::min(limit, timeLimitMs);
    }
    auto request = std::make_shared<CurlRequest>(url, _settings.maxBodyBytes, limit);
    if (!IsSupportedAddress(url)) {
        // The text is cut at the first NUL, if there is one, so the message shows only the part
        // before it.
        request->Fail("unsupported address: " + url.substr(0, url.find('\0')));
        return request;
    }
    if (_multi == nullptr) {
        request->Fail("HTTP client not available");
        return request;
    }
    _startTransfer(request);
    return request;
}

// On success the easy handle belongs to _inFlight until _finish or the destructor releases it. On
// failure the request has been ended and no handle remains.
void CurlHttpClient::_startTransfer(const std::shared_ptr<CurlRequest>& request) {
    CURL* easy = _newTransfer(*request);
    if (easy == nullptr) {
        return;
    }
    CURLMcode added = curl_multi_add_handle(_multi, easy);
    if (added != CURLM_OK) {
        // The multi handle did not take the transfer, so no later step would free it.
        curl_easy_cleanup(easy);
        request->Fail(curl_multi_strerror(added));
        return;
    }
    _inFlight.emplace(easy, request);
}

// Returns a configured handle that the caller owns, or null with the request already failed. curl
// copies the address, but keeps plain pointers to the request and its error buffer, so the request
// must not move or die before the handle is cleaned up.
CURL* CurlHttpClient::_newTransfer(CurlRequest& request) const {
    CURL* easy = curl_easy_init();
    if (easy == nullptr) {
        request.Fail("curl_easy_init failed");
        return nullptr;
    }
    OptionSetter options(easy);
    // Redirects are followed here, not by curl, so that each one is checked (_redirect).
    options.Set(CURLOPT_ERRORBUFFER, request.ErrorBuffer())
        .Set(CURLOPT_URL, request.Url().c_str())
        .Set(CURLOPT_HTTPGET, 1L)
        .Set(CURLOPT_PROTOCOLS_STR, "http,https")
        .Set(CURLOPT_FOLLOWLOCATION, 0L)
        .Set(CURLOPT_HTTPHEADER, _headers)
        .Set(CURLOPT_CONNECTTIMEOUT_MS, _settings.connectTimeoutMs)
        .Set(CURLOPT_NOSIGNAL, 1L)
        .Set(CURLOPT_WRITEFUNCTION, &CurlRequest::AppendBody)
        .Set(CURLOPT_WRITEDATA, static_cast<void*>(&request))
        .Set(CURLOPT_HEADERFUNCTION, &CurlRequest::ReadHeader)
        .Set(CURLOPT_HEADERDATA, static_cast<void*>(&request));
    if (request.HasTimeLimit()) {
        // To curl a timeout of 0 means none, so a limit that has just run out becomes 1 ms instead
        // of lifting the limit.
        options.Set(CURLOPT_TIMEOUT_MS, std::max(request.RemainingMs(), 1L));
    }
    if (_settings.stallSeconds > 0) {
        // Gives up when the speed stays below 1 byte per second for stallSeconds, which ends a
        // stalled transfer even if no total limit is set.
        options.Set(CURLOPT_LOW_SPEED_LIMIT, 1L).Set(CURLOPT_LOW_SPEED_TIME, _settings.stallSeconds);
    }
    // A declared length over the cap fails before any body arrives (0 would mean "no limit").
    if (_settings.maxBodyBytes > 0) {
        // AppendBody still enforces the cap for answers that declare no length. With a cap of 0
        // this option is left out, and AppendBody refuses the first byte.
        options.Set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(_settings.maxBodyBytes));
    }
    if (options.Result() != CURLE_OK) {
        request.Fail(curl_easy_strerror(options.Result()));
        curl_easy_cleanup(easy);
        return nullptr;
    }
    return easy;
}

// Must be called repeatedly, since transfers advance nowhere else. A failed curl_multi_perform is
// logged, and transfers that have already finished are still collected.
void CurlHttpClient::Poll() {
    if (_inFlight.empty()) {
        return;
    }
    int running = 0;
    CURLMcode performed = curl_multi_perform(_multi, &running);
    if (performed != CURLM_OK) {
        Log::Error(std::string("http: curl_multi_perform failed: ") + curl_multi_strerror(performed));
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(_multi, &queued)) {
        if (message->msg == CURLMSG_DONE) {
            // The handle and result are passed by value because the message becomes invalid once
            // _finish removes the handle. A redirect may add a new transfer during this loop; it
            // moves on at the next Poll.
            _finish(message->easy_handle, message->data.result);
        }
    }
}

void CurlHttpClient::_finish(CURL* easy, CURLcode result) {
    auto found = _inFlight.find(easy);
    if (found == _inFlight.end()) {
        return;
    }
    // This copy keeps the request alive after the map entry is erased, even if the caller has
    // dropped its own pointer.
    const std::shared_ptr<CurlRequest> request = found->second;
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    const char* location = nullptr;
    curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
    // The address belongs to the easy handle, so it is copied before the cleanup below frees it.
    const std::string next = location != nullptr ? location : "";
    curl_multi_remove_handle(_multi, easy);
    curl_easy_cleanup(easy);
    _inFlight.erase(found);
    // A 3xx answer without a target, such as 304, is not followed; Complete then reports it as an
    // HTTP error.
    if (result == CURLE_OK && status >= 300 && status < 400 && !next.empty()) {
        _redirect(request, next);
        return;
    }
    request->Complete(status, result);
}

void CurlHttpClient::_redirect(const std::shared_ptr<CurlRequest>& request, const std::string& next) {
    const std::optional<std::string> from = OriginOf(request->Url());
    // `from` is tested by itself because two addresses that cannot be parsed would both give none
    // and compare equal. A step from https to http on the same host is refused too, as scheme and
    // port differ.
    if (!from || OriginOf(next) != from) {
        Log::Error("http: refused the redirect from " + request->Url() + " to " + next +
                   ": only the same scheme, host and port are followed");
        request->Fail("redirect refused: " + next);
        return;
    }
    if (!request->Redirect(next)) {
        request->Fail("more than " + std::to_string(kMaxRedirects) + " redirects");
        return;
    }
    // Checked before the next transfer starts, because _newTransfer would raise a used-up limit to
    // 1 ms. Without a limit RemainingMs returns kNoTimeLimit and the check passes.
    if (request->RemainingMs() <= 0) {
        request->Fail("time limit reached after a redirect to " + next);
        return;
    }
    _startTransfer(request);
}

}  // namespace engine
