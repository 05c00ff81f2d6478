/*
 * Looks up the window's id by title on a thread of its own, puts it in place of "%1" and runs
 * xdotool. The thread keeps a reference to the server, which must outlive it, and writes the
 * command and exit code, so read them after Finish.
 */
#include "window/XdotoolDriver.h"

namespace window_test {

XdotoolDriver::XdotoolDriver(const XvfbServer& server, const std::string& windowTitle,
                             std::string arguments) {
    _thread = std::thread([this, &server, windowTitle, arguments = std::move(arguments)] {
        const std::string id =
            CaptureOnDisplay(server, "timeout 30 xdotool search --sync --name '^" + windowTitle + "$'");
        std::string command = "timeout 30 xdotool " + arguments;
        for (size_t at = command.find("%1"); at != std::string::npos; at = command.find("%1", at)) {
            command.replace(at, 2, id);
        }
        _command = command;
        _exit = id.empty() ? -1 : RunOnDisplay(server, command);
    });
}

XdotoolDriver::~XdotoolDriver() {
    Finish();
}

int XdotoolDriver::Finish() {
    if (_thread.joinable()) {
        _thread.join();
    }
    return _exit;
}

}  // namespace window_test
