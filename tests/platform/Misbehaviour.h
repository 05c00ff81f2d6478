#pragma once
// The ways a table server can go wrong, for a LocalHttpServer's handlers to play: error
// statuses, silence before or after the headers, a body that drips or stops short, bodies over
// the client's cap, redirects that loop or lead elsewhere, bytes that are not UTF-8, and a
// small gzip answer that unfolds into a huge one.

#include <httplib.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace testing_support {

enum class Misbehaviour {
    Status500,
    Status404,
    NoAnswer,             ///< reads the request and never answers
    HeadersThenSilence,   ///< sends the headers of a chunked answer, then nothing
    SlowDrip,             ///< one byte every 1.5 s, forever
    TruncatedBody,        ///< announces 100 bytes, sends 10 and closes
    OverCapWithLength,    ///< a declared length one byte over the cap
    OverCapChunked,       ///< no length, and bytes well past the cap
    RedirectLoop,         ///< to the same address, again and again
    RedirectToOtherHost,  ///< to "localhost" on the same port (the same server, by another name)
    RedirectToFile,       ///< to file:///etc/passwd
    NotUtf8,              ///< a table whose cell holds bytes that are not UTF-8
    GzipBomb,             ///< "Content-Encoding: gzip", 8 MB of zeros in some 8 KB
};

/// The body of the NotUtf8 answer.
inline const std::string kNotUtf8Body = "ID,Name\n1,\xff\xfe\xc3\n";

/// `bytes` zeros, gzip-compressed.
inline std::string GzipOfZeros(size_t bytes) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    const std::string zeros(bytes, '\0');
    std::string packed(deflateBound(&stream, bytes), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    stream.avail_in = static_cast<uInt>(zeros.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    deflate(&stream, Z_FINISH);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return packed;
}

/// Waits until `seconds` have passed or the server is stopping; false when it is stopping.
inline bool Linger(const std::atomic<bool>& stopping, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!stopping && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return !stopping;
}

/// Answers `request` as `how` says, for a client whose body cap is `capBytes`.
inline void Misbehave(Misbehaviour how, const httplib::Request& request, httplib::Response& response,
                      const std::atomic<bool>& stopping, size_t capBytes) {
    const auto stall = [&stopping](size_t, httplib::DataSink&) { return Linger(stopping, 30); };
    switch (how) {
        case Misbehaviour::Status500:
            response.status = 500;
            return;
        case Misbehaviour::Status404:
            response.status = 404;
            return;
        case Misbehaviour::NoAnswer:
            Linger(stopping, 30);
            return;
        case Misbehaviour::HeadersThenSilence:
            response.set_chunked_content_provider("text/plain", stall);
            return;
        case Misbehaviour::SlowDrip:
            response.set_chunked_content_provider("text/plain", [&stopping](size_t, httplib::DataSink& sink) {
                return Linger(stopping, 1.5) && sink.write("x", 1);
            });
            return;
        case Misbehaviour::TruncatedBody:
            response.set_content_provider(100, "text/plain", [](size_t, size_t, httplib::DataSink& sink) {
                sink.write("ID,Name\n1,", 10);
                return false;  // the connection closes 90 bytes short
            });
            return;
        case Misbehaviour::OverCapWithLength:
            response.set_content(std::string(capBytes + 1, 'x'), "text/plain");
            return;
        case Misbehaviour::OverCapChunked:
            response.set_chunked_content_provider("text/plain",
                                                  [capBytes](size_t offset, httplib::DataSink& sink) {
                                                      if (offset > 4 * capBytes) {
                                                          sink.done();
                                                          return true;
                                                      }
                                                      const std::string chunk(100, 'y');
                                                      return sink.write(chunk.data(), chunk.size());
                                                  });
            return;
        case Misbehaviour::RedirectLoop:
            response.set_redirect(request.path);
            return;
        case Misbehaviour::RedirectToOtherHost:
            response.set_redirect("http://localhost:" + std::to_string(request.local_port) + request.path);
            return;
        case Misbehaviour::RedirectToFile:
            response.set_redirect("file:///etc/passwd");
            return;
        case Misbehaviour::NotUtf8:
            response.set_content(kNotUtf8Body, "text/plain; charset=utf-8");
            return;
        case Misbehaviour::GzipBomb:
            static const std::string bomb = GzipOfZeros(8 << 20);
            response.set_header("Content-Encoding", "gzip");
            response.set_content(bomb, "text/plain");
            return;
    }
}

}  // namespace testing_support
