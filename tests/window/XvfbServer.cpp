/*
 * Starts Xvfb as a child process, learns its display number through a pipe, and runs shell
 * commands against that display. Start returns once the number has arrived; the destructor ends
 * the child and reaps it. DriveWindowWhile pairs an xdotool thread with the caller's frame loop.
 */
#include "window/XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace window_test {
namespace {

constexpr int kStartTimeoutMs = 15000;

// Becomes Xvfb in the forked child. With -displayfd the server picks a free display and writes its
// number to the pipe; -noreset keeps it from resetting when its last client leaves, as happens
// between xdotool calls.
[[noreturn]] void ExecXvfb(int displayFd) {
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, STDIN_FILENO);
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    const std::string fd = std::to_string(displayFd);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1080x1920x24",
           "-noreset", static_cast<char*>(nullptr));
    // Reached when exec fails; Start reads 127 as "not installed". _exit skips the exit handlers
    // and stdio buffers copied from the test process.
    _exit(127);
}

// Reads the display number Xvfb writes once it is ready; empty on time-out or exit.
std::string ReadDisplayNumber(int fd) {
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd ready{fd, POLLIN, 0};
        // Waits 100 ms at a time so the deadline is looked at again even if nothing arrives.
        if (poll(&ready, 1, 100) <= 0) {
            continue;
        }
        char c = 0;
        if (read(fd, &c, 1) != 1) {
            return "";
        }
        // Only the line break completes the number; without it, "1" could be taken for a display
        // that is really 12.
        if (c == '\n') {
            return number;
        }
        number += c;
    }
    return "";
}

}  // namespace

std::unique_ptr<XvfbServer> XvfbServer::Start(std::string& whyNot) {
    int fds[2];
    if (pipe(fds) != 0) {
        whyNot = std::string("pipe: ") + std::strerror(errno);
        return nullptr;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        whyNot = std::string("fork: ") + std::strerror(errno);
        close(fds[0]);
        close(fds[1]);
        return nullptr;
    }
    if (pid == 0) {
        close(fds[0]);
        ExecXvfb(fds[1]);
    }
    // The parent's write end must be closed, or read would not see the end of the pipe when Xvfb
    // exits early.
    close(fds[1]);
    const std::string number = ReadDisplayNumber(fds[0]);
    close(fds[0]);
    if (number.empty()) {
        // A child that has already exited keeps its status despite the kill, so 127 can still be
        // told from a hang.
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        whyNot = WIFEXITED(status) && WEXITSTATUS(status) == 127 ? "Xvfb is not installed (package xvfb)"
                                                                 : "Xvfb did not start";
        return nullptr;
    }
    return std::unique_ptr<XvfbServer>(new XvfbServer(pid, ":" + number));
}

XvfbServer::~XvfbServer() {
    kill(_pid, SIGTERM);
    int status = 0;
    waitpid(_pid, &status, 0);
}

void XvfbServer::UseInThisProcess() const {
    setenv("DISPLAY", _display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    unsetenv("WAYLAND_DISPLAY");
}

namespace {

std::string OnDisplay(const XvfbServer& server, const std::string& command) {
    // An exported variable reaches each command of a list such as "a; b"; an assignment in front
    // would reach just the first.
    return "export DISPLAY=" + server.Display() + "; " + command;
}

}  // namespace

int RunOnDisplay(const XvfbServer& server, const std::string& command) {
    const int status = std::system(OnDisplay(server, command).c_str());
    return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string CaptureOnDisplay(const XvfbServer& server, const std::string& command) {
    FILE* pipe = popen(OnDisplay(server, command).c_str(), "r");
    if (!pipe) {
        return "";
    }
    std::string line;
    for (int c = fgetc(pipe); c != EOF && c != '\n'; c = fgetc(pipe)) {
        line += static_cast<char>(c);
    }
    // Reads the rest away so the command can finish writing before pclose waits for it.
    while (fgetc(pipe) != EOF) {
    }
    pclose(pipe);
    return line;
}

XdotoolRun DriveWindowWhile(const XvfbServer& server, const std::string& windowTitle,
                            const std::string& xdotoolArguments, const std::function<void()>& frames) {
    // Each xdotool call is bounded: a search that never finds the window would otherwise keep
    // the test waiting on the driver thread until the test runner kills it.
    XdotoolRun run;
    std::thread driver([&] {
        const std::string id =
            CaptureOnDisplay(server, "timeout 30 xdotool search --sync --name '^" + windowTitle + "$'");
        run.command = "timeout 30 xdotool " + xdotoolArguments;
        for (size_t at = run.command.find("%1"); at != std::string::npos; at = run.command.find("%1", at)) {
            run.command.replace(at, 2, id);
        }
        run.exitCode = id.empty() ? -1 : RunOnDisplay(server, run.command);
    });
    frames();
    // The thread fills `run` by reference, so it is read only after the join.
    driver.join();
    return run;
}

}  // namespace window_test
