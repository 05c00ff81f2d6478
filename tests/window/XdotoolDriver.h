#pragma once
// Drives a window of the test display with xdotool from a thread of its own, while the test's
// thread runs the window's frames.
//
// xdotool finds the window by its title first, so that what follows acts through the X
// server's test extension, as a real pointer and keyboard would, and not by events sent to
// the window. Each xdotool call is bounded: a search that never finds the window would
// otherwise keep the test waiting on the driver thread until the test runner kills it.

#include "window/XvfbServer.h"

#include <string>
#include <thread>

namespace window_test {

class XdotoolDriver {
public:
    /// Starts `xdotool arguments`, "%1" in them standing for the window titled `windowTitle`.
    XdotoolDriver(const XvfbServer& server, const std::string& windowTitle, std::string arguments);
    /// Waits for xdotool to end.
    ~XdotoolDriver();
    XdotoolDriver(const XdotoolDriver&) = delete;
    XdotoolDriver& operator=(const XdotoolDriver&) = delete;

    /// Waits for xdotool to end; its exit code (-1 when the window was not found).
    int Finish();
    /// The xdotool command as run, for failure messages.
    const std::string& Command() const { return _command; }

private:
    std::string _command;
    int _exit = -1;
    std::thread _thread;
};

}  // namespace window_test
