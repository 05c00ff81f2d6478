#pragma once
// The debug log: every diagnostic line the game writes goes through here.
//
// Lines are always produced and handed to the listeners (tests listen to check exact texts);
// whether they are also written to standard error is a switch that is off at start and turned
// on by `--log` or ARMORFRONT_LOG=debug.

#include "engine_interfaces/NumberText.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Error };

class Log {
public:
    using Listener = std::function<void(LogLevel level, std::string_view line)>;

    /// Writes one diagnostic line.
    static void Debug(std::string_view line);
    /// Writes one line to the error log (record checks, load failures).
    static void Error(std::string_view line);

    /// Switches writing to standard error on or off; listeners are told either way.
    static void SetOutputEnabled(bool enabled);
    static bool IsOutputEnabled();

    /// Adds a listener; returns a token for RemoveListener. Listeners run on the caller's thread.
    static int AddListener(Listener listener);
    static void RemoveListener(int token);
};

/// Collects every line written while it lives (a test helper, also used by `tables validate`).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        LogLevel level;
        std::string text;
    };
    const std::vector<Line>& Lines() const { return _lines; }
    /// True when some line equals `text` exactly.
    bool Contains(std::string_view text) const;
    /// Number of lines that start with `prefix`.
    int CountStartingWith(std::string_view prefix) const;
    void Clear() { _lines.clear(); }

private:
    std::vector<Line> _lines;
    int _token;
};

}  // namespace engine
