/*
 * Opens a real window on a private X display and runs the world's frame loop in it until a test's
 * condition holds or time runs out. RunWhile lets xdotool act from another thread while RunUntil
 * turns the frames on the test's own thread.
 */
#include "window/WindowFixture.h"

#include "engine_interfaces/Application.h"

#include <epoxy/gl.h>
#include <unistd.h>

#include <chrono>

namespace window_test {
namespace {

constexpr double kMaxRunSeconds = 10;

}  // namespace

std::unique_ptr<engine::SdlWindow> OpenTestWindow(int width, int height, const std::string& title,
                                                  std::string& error) {
    engine::WindowSettings settings;
    settings.width = width;
    settings.height = height;
    settings.title = title;
    return engine::SdlWindow::Open(settings, error);
}

void WindowFixture::SetUp() {
    START_XVFB_OR_SKIP(server);
    // The process id keeps titles apart between test processes, since xdotool finds the window by
    // its title.
    windowTitle = "armorfront-window-test-" + std::to_string(getpid());
    std::string error;
    window = OpenTestWindow(kWidth, kHeight, windowTitle, error);
    ASSERT_NE(window, nullptr) << error;
    engine::Application::SetScreenSize(kWidth, kHeight);
}

void WindowFixture::TearDown() {
    // The window is a client of the X server, so it has to close before `server` is destroyed with
    // the fixture.
    window.reset();
}

bool WindowFixture::RunWhile(const std::string& xdotoolArguments, const std::function<bool()>& done) {
    bool held = false;
    const XdotoolRun run =
        DriveWindowWhile(*server, windowTitle, xdotoolArguments, [&] { held = RunUntil(done); });
    EXPECT_EQ(run.exitCode, 0) << run.command;
    return held;
}

bool WindowFixture::RunUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kMaxRunSeconds);
    engine::FrameLoop loop(*window);
    const engine::FrameCallbacks callbacks{
        [&](double seconds) {
            world.StepFrame(seconds);
            // Checked after each step, so at least one frame runs even if `done` holds from the
            // start.
            if (done() || std::chrono::steady_clock::now() > deadline) {
                engine::Application::Quit();
            }
        },
        [](int width, int height) {
            glViewport(0, 0, width, height);
            glClear(GL_COLOR_BUFFER_BIT);
        },
    };
    std::string error;
    loop.Run(world, callbacks, {}, error);
    world.App().quitting = false;  // the next run in the same test starts afresh
    // Asked once more after the loop, so `done` must bear repeated calls; a run ended by the
    // deadline returns false unless it holds by now.
    return done();
}

std::string WindowFixture::Recorded() const {
    std::string text = "gestures:";
    for (const engine::Gesture& gesture : events) {
        text += " " + std::to_string(static_cast<int>(gesture.event)) + "@(" +
                std::to_string(gesture.position.x) + ", " + std::to_string(gesture.position.y) + ")";
    }
    return text;
}

}  // namespace window_test
