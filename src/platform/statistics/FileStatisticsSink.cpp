#include "platform/statistics/FileStatisticsSink.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "engine_interfaces/Log.h"

namespace engine {
namespace {

// Keys in the order written, so a line reads "event" first.
using Line = nlohmann::ordered_json;

// An indent of -1 keeps the object on one line, and JSON escapes line breaks inside strings, so
// the only raw newline is the one added at the end.
std::string Serialize(const Line& line) {
    // User ids and versions come from outside; bytes that are not UTF-8 must not throw here.
    return line.dump(-1, ' ', false, Line::error_handler_t::replace) + "\n";
}

}  // namespace

FileStatisticsSink::FileStatisticsSink(const std::filesystem::path& dataDirectory)
    : _file(dataDirectory / "statistics.jsonl") {}

FileStatisticsSink::~FileStatisticsSink() {
    if (_fd >= 0) {
        ::close(_fd);
    }
}

void FileStatisticsSink::Start(const std::string& appId, const std::string& channel,
                               const std::string& version) {
    // A brace list made up of pairs that start with a string becomes a JSON object, not an array.
    _append(Serialize({{"event", "start"}, {"appId", appId}, {"channel", channel}, {"version", version}}));
}

void FileStatisticsSink::SetUser(const std::string& user) {
    _append(Serialize({{"event", "setUser"}, {"user", user}}));
}

void FileStatisticsSink::SetLevel(int level) {
    _append(Serialize({{"event", "setLevel"}, {"level", level}}));
}

void FileStatisticsSink::Stop() {
    _append(Serialize({{"event", "stop"}}));
}

void FileStatisticsSink::Resume() {
    _append(Serialize({{"event", "resume"}}));
}

void FileStatisticsSink::_append(const std::string& line) {
    if (_fd < 0) {
        // O_NOFOLLOW: a link planted at the name is not appended through to its target.
        _fd = ::open(_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (_fd < 0) {
            _reportFailure(std::string("open: ") + std::strerror(errno));
            return;
        }
    }
    // O_APPEND with a single write keeps each line whole at the end of the file.
    ssize_t written;
    do {
        written = ::write(_fd, line.data(), line.size());
    } while (written < 0 && errno == EINTR);
    if (written < 0) {
        _reportFailure(std::string("write: ") + std::strerror(errno));
    } else if (static_cast<size_t>(written) != line.size()) {
        _reportFailure("write: only " + std::to_string(written) + " of " + std::to_string(line.size()) +
                       " bytes written");
    }
}

// The flag is not cleared by a later success, so a sink logs at most one failure in its lifetime.
void FileStatisticsSink::_reportFailure(const std::string& reason) {
    if (_failureReported) {
        return;
    }
    _failureReported = true;
    Log::Error("statistics: could not append to " + _file.string() + " (" + reason +
               "); notices are dropped while this lasts");
}

}  // namespace engine
