#include "platform/http/TableServer.h"

#include <fcntl.h>
#include <httplib.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <iostream>
#include <mutex>
#include <optional>

#include "engine_interfaces/Log.h"
#include "platform/core/OpenBeneath.h"

namespace engine {
namespace {

bool IsTableNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// What a request for one table file finds.
struct TableFile {
    std::optional<std::string> text;  ///< none: answer 404
    bool leavesDirectory = false;     ///< a link out of the served folder was refused
};

// Opened by a walk that no link can lead out of (links inside the folder are followed).
TableFile ReadTable(const std::filesystem::path& directory, const std::string& name) {
    const int fd = OpenBeneath(directory, name, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return {std::nullopt, errno == EXDEV};
    }
    struct stat status {};
    std::string text;
    const bool read = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && ReadAll(fd, text);
    ::close(fd);
    return {read ? std::optional<std::string>(std::move(text)) : std::nullopt, false};
}

// What every serving thread shares.
struct Served {
    std::filesystem::path directory;
    TableServer::RefusalLog refusals;
    std::mutex refusalsMutex;
};

void AnswerTable(Served& served, const httplib::Request& request, httplib::Response& response) {
    const std::string name = TableServer::TableFileName(request.path);
    TableFile file = name.empty() ? TableFile{} : ReadTable(served.directory, name);
    if (file.leavesDirectory && served.refusals) {
        const std::lock_guard<std::mutex> lock(served.refusalsMutex);
        served.refusals("serve-tables: refused " + name + ": a link that leads out of " +
                        served.directory.string());
    }
    if (!file.text) {
        response.status = 404;
        response.set_content("no such table\n", "text/plain; charset=utf-8");
        return;
    }
    response.set_content(*file.text, "text/plain; charset=utf-8");
}

// Stop() waits for every open connection, so none may linger: each answer closes its
// connection (a table client makes only a couple of dozen requests) and a client that connects
// and then says nothing is dropped after 2 s.
void ConfigureForQuickStop(httplib::Server& server) {
    server.set_keep_alive_max_count(1);
    server.set_read_timeout(std::chrono::seconds(2));
    // SO_REUSEADDR alone: a restarted server may take its port back at once, but a second live
    // server cannot share it (httplib's default, SO_REUSEPORT, would let both bind and split the
    // requests between them).
    server.set_socket_options([](int socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
}

// SIGINT/SIGTERM wake Serve() through a semaphore: sem_post is one of the few calls a signal
// handler may make. Built before main(), so the handler never meets it half made.
struct Semaphore {
    Semaphore() { sem_init(&value, 0, 0); }
    sem_t value;
};
Semaphore terminationSemaphore;

void OnTerminationSignal(int) {
    sem_post(&terminationSemaphore.value);
}

// Installs the termination handlers for its lifetime and puts the previous ones back after.
class TerminationSignals {
public:
    TerminationSignals() {
        while (sem_trywait(&terminationSemaphore.value) == 0) {  // signals of an earlier Serve()
        }
        struct sigaction action {};
        action.sa_handler = OnTerminationSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &_previousInterrupt);
        sigaction(SIGTERM, &action, &_previousTerminate);
    }
    ~TerminationSignals() {
        sigaction(SIGINT, &_previousInterrupt, nullptr);
        sigaction(SIGTERM, &_previousTerminate, nullptr);
    }
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    void Wait() {
        while (sem_wait(&terminationSemaphore.value) != 0 && errno == EINTR) {
        }
    }

private:
    struct sigaction _previousInterrupt {};
    struct sigaction _previousTerminate {};
};

}  // namespace

TableServer::TableServer(std::filesystem::path directory, std::string bindAddress, int port,
                         RefusalLog refusals)
    : _directory(std::move(directory)),
      _bindAddress(std::move(bindAddress)),
      _requestedPort(port),
      _refusals(std::move(refusals)) {}

TableServer::~TableServer() {
    Stop();
}

std::string TableServer::TableFileName(std::string_view urlPath) {
    std::string_view name = urlPath.substr(urlPath.rfind('/') + 1);  // npos + 1 = 0: whole path
    constexpr std::string_view kExtension = ".txt";
    if (name.size() <= kExtension.size() || name.substr(name.size() - kExtension.size()) != kExtension) {
        return {};
    }
    std::string_view stem = name.substr(0, name.size() - kExtension.size());
    for (char c : stem) {
        if (!IsTableNameCharacter(c)) {
            return {};
        }
    }
    return std::string(name);
}

std::string TableServer::BaseUrl() const {
    bool ipv6 = _bindAddress.find(':') != std::string::npos;
    std::string host = ipv6 ? "[" + _bindAddress + "]" : _bindAddress;
    return "http://" + host + ":" + std::to_string(_port) + "/infos/";
}

bool TableServer::Start() {
    if (_server) {
        return true;
    }
    std::string address = _bindAddress + ":" + std::to_string(_requestedPort);
    if (_requestedPort < 0 || _requestedPort > 65535) {
        Log::Error("table server: port out of range in " + address);
        return false;
    }
    auto server = std::make_unique<httplib::Server>();
    ConfigureForQuickStop(*server);
    auto served = std::make_shared<Served>();
    served->directory = _directory;
    served->refusals = _refusals;
    server->Get(".*", [served](const httplib::Request& request, httplib::Response& response) {
        AnswerTable(*served, request, response);
    });
    int port = _requestedPort == 0
                   ? server->bind_to_any_port(_bindAddress)
                   : (server->bind_to_port(_bindAddress, _requestedPort) ? _requestedPort : -1);
    if (port <= 0) {
        Log::Error("table server: could not bind " + address);
        return false;
    }
    _server = std::move(server);
    _port = port;
    _listenEnded = false;
    _thread = std::thread([this] {
        _server->listen_after_bind();
        _listenEnded = true;
    });
    // stop() only reaches a server that is already listening; wait for that before returning.
    while (!_server->is_running() && !_listenEnded) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!_server->is_running()) {
        Log::Error("table server: could not listen on " + address);
        Stop();
        return false;
    }
    Log::Debug("table server: serving " + _directory.string() + " at " + BaseUrl());
    return true;
}

void TableServer::Stop() {
    if (!_server) {
        return;
    }
    _server->stop();
    _thread.join();
    _server.reset();
    _port = 0;
}

bool TableServer::Serve(const std::function<void()>& onListening) {
    TerminationSignals signals;
    if (!Start()) {
        return false;
    }
    if (onListening) {
        onListening();
    }
    signals.Wait();
    Stop();
    return true;
}

int RunTableServer(const std::filesystem::path& directory, const std::string& bind, int port) {
    std::error_code error;
    if (!std::filesystem::is_directory(directory, error)) {
        std::cerr << "serve-tables: " << directory.string() << " is not a directory\n";
        return 1;
    }
    TableServer server(directory, bind, port,
                       [](const std::string& line) { std::cerr << line << std::endl; });
    bool served = server.Serve(
        [&] { std::cout << "serving " << directory.string() << " at " << server.BaseUrl() << std::endl; });
    if (!served) {
        std::cerr << "serve-tables: could not listen on " << bind << ":" << port << "\n";
        return 1;
    }
    return 0;
}

}  // namespace engine
