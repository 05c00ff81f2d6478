#pragma once
// HTTP GET of a text body that never blocks the frame loop: requests are started at once and
// advanced by Poll(), which the frame loop calls once per frame.

#include <cstddef>
#include <memory>
#include <string>

namespace engine {

struct HttpSettings {
    long connectTimeoutMs = 5000;   ///< [ms] time allowed to connect
    long totalTimeoutMs = 15000;    ///< [ms] time allowed for the whole request
    size_t maxBodyBytes = 8 << 20;  ///< [bytes] longer bodies fail the request
    /// [s] a transfer that delivers under 1 byte/s for this long is cut off (a server that
    /// stalls); 0: only the total time-out ends it
    long stallSeconds = 5;
};

class HttpRequest {
public:
    virtual ~HttpRequest() = default;
    /// True once the request has completed, successfully or not.
    virtual bool IsDone() const = 0;
    /// True when done with a 2xx status and a complete body.
    virtual bool Succeeded() const = 0;
    /// The HTTP status; 0 when no answer arrived.
    virtual long Status() const = 0;
    /// The response body (complete only when Succeeded()).
    virtual const std::string& Body() const = 0;
    /// Why it failed: network error text or "HTTP <status>"; empty on success.
    virtual const std::string& ErrorText() const = 0;
    /// [ms] wall-clock time from the start of the request to its end (to now while it runs).
    virtual long ElapsedMs() const = 0;
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    /// Starts a GET with no body. Never blocks. Only http:// and https:// addresses are
    /// accepted; others complete at once with an error.
    std::shared_ptr<HttpRequest> Get(const std::string& url) { return GetWithin(url, 0); }
    /// Get() that also ends (as timed out) once `timeLimitMs` has passed, when that comes
    /// before the client's own total time-out; `timeLimitMs` <= 0 leaves the client's own.
    virtual std::shared_ptr<HttpRequest> GetWithin(const std::string& url, long timeLimitMs) = 0;
    /// Advances every request in flight without blocking.
    virtual void Poll() = 0;
    /// Number of requests not yet done.
    virtual int PendingCount() const = 0;
};

}  // namespace engine
