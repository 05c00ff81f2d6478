/*
 * Runs HTTP GETs as transfers of one curl multi handle, moved forward by repeated polling. Get()
 * checks the address, builds an easy handle that writes into a CurlRequest, and queues it; the
 * transfer advances only when Poll() is called. Poll() hands each finished transfer to _finish(),
 * which settles the request and frees its handle. A request that cannot be started is returned
 * already failed, so callers get an object to inspect either way. _inFlight owns a share of each
 * running request, because curl holds raw pointers into it.
 */
#include "platform/http/CurlHttpClient.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <string_view>

#include "engine_interfaces/Log.h"

namespace engine {

// One request as the game sees it, and the buffers curl writes into while it runs.
class CurlRequest : public HttpRequest {
public:
    explicit CurlRequest(size_t maxBodyBytes) : _maxBodyBytes(maxBodyBytes) {}

    bool IsDone() const override { return _done; }
    // Success is read from the empty error text, so a text passed to Fail() must not be empty or
    // the request would count as succeeded.
    bool Succeeded() const override { return _done && _errorText.empty(); }
    long Status() const override { return _status; }
    const std::string& Body() const override { return _body; }
    const std::string& ErrorText() const override { return _errorText; }

    void Fail(std::string errorText) {
        _done = true;
        _errorText = std::move(errorText);
    }

    void Complete(long status, CURLcode result) {
        _status = status;
        // A transfer curl calls OK can still carry an HTTP error: status 404 with CURLE_OK ends as
        // failed with "HTTP 404", and the body received stays readable.
        if (result == CURLE_OK && status >= 200 && status < 300) {
            _done = true;
        } else if (result == CURLE_OK) {
            Fail("HTTP " + std::to_string(status));
        } else if (_bodyTooLarge || result == CURLE_FILESIZE_EXCEEDED) {
            // Two routes lead here: AppendBody() refused a chunk, or curl refused the declared
            // length. The partial body is dropped so that it can't pass for a whole one.
            _body.clear();
            Fail(BodyTooLargeText());
        } else {
            // curl may leave the buffer empty for some errors; the generic text for the code then
            // stands in.
            Fail(_errorBuffer[0] != '\0' ? _errorBuffer : curl_easy_strerror(result));
        }
    }

    char* ErrorBuffer() { return _errorBuffer; }

    // curl's write callback: a chunk of body that would pass the cap ends the transfer.
    static size_t AppendBody(char* data, size_t size, size_t count, void* self) {
        auto& request = *static_cast<CurlRequest*>(self);
        size_t bytes = size * count;
        // The stored body never exceeds the cap, so this subtraction cannot wrap below zero. With
        // a cap of 10 and 8 bytes held, a chunk of 2 still fits and a chunk of 3 ends the
        // transfer.
        if (bytes > request._maxBodyBytes - request._body.size()) {
            request._bodyTooLarge = true;
            return CURL_WRITEFUNC_ERROR;
        }
        request._body.append(data, bytes);
        return bytes;
    }

private:
    std::string BodyTooLargeText() const {
        return "body larger than " + std::to_string(_maxBodyBytes) + " bytes";
    }

    size_t _maxBodyBytes;
    bool _done = false;
    bool _bodyTooLarge = false;
    long _status = 0;
    std::string _body;
    std::string _errorText;
    char _errorBuffer[CURL_ERROR_SIZE] = {};
};

namespace {

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    // The length check comes first because std::equal reads as many characters of the text as the
    // prefix has.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               // tolower is undefined for negative values other than EOF, which a plain char above
               // 127 may become; hence the casts.
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// A NUL would silently cut the address curl sees, so such an address is refused whole.
bool IsSupportedAddress(const std::string& url) {
    return url.find('\0') == std::string::npos &&
           (StartsWithIgnoringCase(url, "http://") || StartsWithIgnoringCase(url, "https://"));
}

// Sets options in order and remembers the first failure.
class OptionSetter {
public:
    explicit OptionSetter(CURL* easy) : _easy(easy) {}
    template <typename Value>
    OptionSetter& Set(CURLoption option, Value value) {
        // Once an option has failed, later calls in the chain do nothing, so Result() reports the
        // first error.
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
    static std::once_flag globalInit;
    // curl's global setup runs once per process, however many clients are created.
    std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    _multi = curl_multi_init();
    if (_multi == nullptr) {
        Log::Error("http: curl_multi_init failed; every request will fail");
    }
}

CurlHttpClient::~CurlHttpClient() {
    for (auto& [easy, request] : _inFlight) {
        // A handle must leave the multi handle before it is cleaned up, and the multi handle goes
        // last.
        curl_multi_remove_handle(_multi, easy);
        curl_easy_cleanup(easy);
        request->Fail("request cancelled");
    }
    if (_multi != nullptr) {
        curl_multi_cleanup(_multi);
    }
}

std::shared_ptr<HttpRequest> CurlHttpClient::Get(const std::string& url) {
    auto request = std::make_shared<CurlRequest>(_settings.maxBodyBytes);
    if (!IsSupportedAddress(url)) {
        request->Fail("unsupported address: " + url.substr(0, url.find('\0')));
        return request;
    }
    if (_multi == nullptr) {
        request->Fail("HTTP client not available");
        return request;
    }
    CURL* easy = _newTransfer(url, *request);
    if (easy == nullptr) {
        return request;
    }
    CURLMcode added = curl_multi_add_handle(_multi, easy);
    if (added != CURLM_OK) {
        curl_easy_cleanup(easy);
        request->Fail(curl_multi_strerror(added));
        return request;
    }
    // This share keeps the error buffer and write target alive even if the caller drops the
    // returned pointer mid-transfer.
    _inFlight.emplace(easy, request);
    return request;
}

CURL* CurlHttpClient::_newTransfer(const std::string& url, CurlRequest& request) const {
    CURL* easy = curl_easy_init();
    if (easy == nullptr) {
        request.Fail("curl_easy_init failed");
        return nullptr;
    }
    OptionSetter options(easy);
    // Values go through a C variadic call, so their types must be exactly what curl expects: 1L
    // rather than 1. curl copies the URL, but keeps the pointers to the error buffer and the
    // request.
    options.Set(CURLOPT_ERRORBUFFER, request.ErrorBuffer())
        .Set(CURLOPT_URL, url.c_str())
        .Set(CURLOPT_HTTPGET, 1L)
        .Set(CURLOPT_PROTOCOLS_STR, "http,https")
        .Set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https")
        .Set(CURLOPT_FOLLOWLOCATION, 1L)
        .Set(CURLOPT_MAXREDIRS, 5L)
        .Set(CURLOPT_CONNECTTIMEOUT_MS, _settings.connectTimeoutMs)
        .Set(CURLOPT_TIMEOUT_MS, _settings.totalTimeoutMs)
        .Set(CURLOPT_NOSIGNAL, 1L)
        .Set(CURLOPT_WRITEFUNCTION, &CurlRequest::AppendBody)
        .Set(CURLOPT_WRITEDATA, static_cast<void*>(&request));
    // A declared length over the cap fails before any body arrives (0 would mean "no limit").
    if (_settings.maxBodyBytes > 0) {
        options.Set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(_settings.maxBodyBytes));
    }
    if (options.Result() != CURLE_OK) {
        request.Fail(curl_easy_strerror(options.Result()));
        curl_easy_cleanup(easy);
        return nullptr;
    }
    return easy;
}

void CurlHttpClient::Poll() {
    // Without a multi handle nothing is ever added to _inFlight, so this also keeps a null handle
    // from reaching curl.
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
            _finish(message->easy_handle, message->data.result);
        }
    }
}

void CurlHttpClient::_finish(CURL* easy, CURLcode result) {
    auto found = _inFlight.find(easy);
    if (found == _inFlight.end()) {
        return;
    }
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    // Complete() reads the error buffer and the status before the handle is released. The erase
    // comes last, as it may destroy the request.
    found->second->Complete(status, result);
    curl_multi_remove_handle(_multi, easy);
    curl_easy_cleanup(easy);
    _inFlight.erase(found);
}

}  // namespace engine
