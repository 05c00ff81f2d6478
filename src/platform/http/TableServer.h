#pragma once
// A small static server for the game's table files, for designers and tests: GET of any path
// whose last segment is a table file name answers that file of the served directory.
//
//   GET /infos/troop.txt  ->  <dir>/troop.txt, as text/plain; charset=utf-8
//   GET /troop.txt        ->  the same (the segments before the last one are not looked at)
//
// The last segment must match [A-Za-z0-9_-]+\.txt; anything else, and a name with no regular
// file behind it, answers 404. Only a direct child of the directory can ever be named, so no
// path, encoded or not, leads out of it; a table file that is a link is followed only while it
// stays inside the directory, and a link out answers 404 and is reported. Files are read at
// each request: edits show at once.
//
// The server runs on its own threads between Start() and Stop() and writes no log lines while
// it serves (the log is main-thread only); refusals go to the RefusalLog given.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace httplib {
class Server;
}

namespace engine {

class TableServer {
public:
    /// Takes one line for each request refused because its table file is a link that leads out
    /// of the served directory. Called on a serving thread, one call at a time.
    using RefusalLog = std::function<void(const std::string& line)>;

    /// Serves `directory` on `bindAddress` ("127.0.0.1", "0.0.0.0", "::1") at `port`
    /// [0, 65535]; 0 picks any free port. Nothing happens before Start().
    TableServer(std::filesystem::path directory, std::string bindAddress = "127.0.0.1", int port = 0,
                RefusalLog refusals = {});
    /// Stops serving.
    ~TableServer();
    TableServer(const TableServer&) = delete;
    TableServer& operator=(const TableServer&) = delete;

    /// Binds and starts answering on a thread of its own; returns at once. False when the
    /// address cannot be bound or the port is out of range (logged). True when already started.
    bool Start();
    /// Stops answering and joins the serving threads. Harmless when not started.
    void Stop();
    /// The bound port; 0 when not started.
    int Port() const { return _port; }
    /// "http://<bind>:<port>/infos/", the base address the game's table loader is given.
    std::string BaseUrl() const;

    /// Starts, calls `onListening` once the port is bound, then blocks until the process gets
    /// SIGINT or SIGTERM, and stops. False when Start() failed. The signal handlers are those of
    /// this call only (the previous ones are put back); one Serve() per process at a time.
    bool Serve(const std::function<void()>& onListening = {});

    /// The table file named by the last segment of a URL path ("troop.txt" for
    /// "/infos/troop.txt"), or empty when that segment is not a table file name.
    static std::string TableFileName(std::string_view urlPath);

private:
    std::filesystem::path _directory;
    std::string _bindAddress;
    int _requestedPort;
    RefusalLog _refusals;
    int _port = 0;
    std::unique_ptr<httplib::Server> _server;
    std::thread _thread;
    std::atomic<bool> _listenEnded{false};
};

/// The `serve-tables` command: serves `directory` at `bind`:`port` (0 = any free port), prints
/// "serving <dir> at http://<bind>:<port>/infos/" to standard output, writes each refused link
/// ("serve-tables: refused <name>: a link that leads out of <dir>") to standard error, and runs
/// until SIGINT or SIGTERM. Returns the process exit status: 0 after a signal, 1 when the directory is
/// missing or the address cannot be bound (said on standard error).
int RunTableServer(const std::filesystem::path& directory, const std::string& bind, int port);

}  // namespace engine
