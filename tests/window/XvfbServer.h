#pragma once
// A virtual X display for window tests: an Xvfb server started on a display number it picks
// itself (so tests running at once never collide), listening on no TCP port, stopped again when
// the object goes.

#include <sys/types.h>
#include <functional>
#include <memory>
#include <string>

namespace window_test {

class XvfbServer {
public:
    /// Starts Xvfb with one 1080 x 1920 screen of 24-bit colour and waits until it takes clients.
    ///  [out] whyNot  why no server could be started (Xvfb missing, it failed, it hung)
    /// Returns null on failure, with `whyNot` set.
    static std::unique_ptr<XvfbServer> Start(std::string& whyNot);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    /// The display name, such as ":3".
    const std::string& Display() const { return _display; }
    /// Sets DISPLAY (and SDL's choice of the X11 driver) for this process and its children.
    void UseInThisProcess() const;

private:
    XvfbServer(pid_t pid, std::string display) : _pid(pid), _display(std::move(display)) {}

    pid_t _pid;
    std::string _display;
};

/// Runs a shell command on the test display; its exit code (-1 when it could not run).
int RunOnDisplay(const XvfbServer& server, const std::string& command);
/// Runs a shell command on the test display; the first line it prints (empty on failure).
std::string CaptureOnDisplay(const XvfbServer& server, const std::string& command);

/// What xdotool was asked to do and how it ended.
struct XdotoolRun {
    std::string command;  ///< the command line, with the window's id in place of "%1"
    int exitCode = -1;    ///< -1 when the window was not found or xdotool did not run
};
/// Runs `xdotoolArguments` on another thread ("%1" stands for the window titled `windowTitle`)
/// while `frames` runs the window's frame loop on this one; returns once both are over.
/// xdotool finds the window by its title first, so that what follows acts through the X
/// server's test extension, as a real pointer would, and not by events sent to the window.
XdotoolRun DriveWindowWhile(const XvfbServer& server, const std::string& windowTitle,
                            const std::string& xdotoolArguments, const std::function<void()>& frames);

}  // namespace window_test

/// Starts an X server into `server` or skips the test, saying why.
#define START_XVFB_OR_SKIP(server)                                                           \
    do {                                                                                     \
        std::string whyNot;                                                                  \
        server = window_test::XvfbServer::Start(whyNot);                                     \
        if (!server) {                                                                       \
            GTEST_SKIP() << "no X server could be started for the window tests: " << whyNot; \
        }                                                                                    \
        server->UseInThisProcess();                                                          \
    } while (false)
