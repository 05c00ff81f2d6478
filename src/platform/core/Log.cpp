/*
 * Passes each log line to the registered listeners first, then to a coloured stderr logger if
 * output is switched on. Both steps share one state object, built on first use. LogCapture is
 * itself a listener, registered for as long as it lives, and keeps the lines it hears for later
 * checks.
 */
#include "engine_interfaces/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <map>
#include <memory>

namespace engine {
namespace {

struct LogState {
    bool outputEnabled = false;
    int nextToken = 1;
    std::map<int, Log::Listener> listeners;
    std::shared_ptr<spdlog::logger> output;
};

LogState& State() {
    static LogState state;
    return state;
}

void Write(LogLevel level, std::string_view line) {
    LogState& state = State();
    // Listeners hear lines even while output is off. One must not remove itself during the call:
    // erasing its map entry would invalidate this loop's iterator.
    for (auto& [token, listener] : state.listeners) {
        listener(level, line);
    }
    if (!state.outputEnabled) {
        return;
    }
    if (!state.output) {
        state.output = spdlog::stderr_color_st("armorfront");
        state.output->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
        // spdlog loggers start at info, which would drop the debug lines.
        state.output->set_level(spdlog::level::debug);
    }
    if (level == LogLevel::Error) {
        // Passed as an argument, so braces in the line are not read as format fields.
        state.output->error("{}", line);
    } else {
        state.output->debug("{}", line);
    }
}

}  // namespace

void Log::Debug(std::string_view line) { Write(LogLevel::Debug, line); }
void Log::Error(std::string_view line) { Write(LogLevel::Error, line); }
void Log::SetOutputEnabled(bool enabled) { State().outputEnabled = enabled; }
bool Log::IsOutputEnabled() { return State().outputEnabled; }

int Log::AddListener(Listener listener) {
    LogState& state = State();
    int token = state.nextToken++;
    state.listeners.emplace(token, std::move(listener));
    return token;
}

void Log::RemoveListener(int token) { State().listeners.erase(token); }

LogCapture::LogCapture() {
    _token = Log::AddListener(
        [this](LogLevel level, std::string_view line) { _lines.push_back({level, std::string(line)}); });
}

// The listener writes through this object's address, so it must go before the object does.
LogCapture::~LogCapture() { Log::RemoveListener(_token); }

bool LogCapture::Contains(std::string_view text) const {
    return std::any_of(_lines.begin(), _lines.end(), [&](const Line& line) { return line.text == text; });
}

int LogCapture::CountStartingWith(std::string_view prefix) const {
    return static_cast<int>(std::count_if(_lines.begin(), _lines.end(), [&](const Line& line) {
        return std::string_view(line.text).substr(0, prefix.size()) == prefix;
    }));
}

}  // namespace engine
