#pragma once
// A World with the gesture fixture's camera and ground, shown in a real SDL window on a
// private Xvfb display, with the frame loop to run it and xdotool to drive the X pointer.

#include "platform/GestureFixture.h"
#include "platform/sdl/FrameLoop.h"
#include "platform/sdl/SdlWindow.h"
#include "window/XvfbServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace window_test {

/// Opens a shown window of `width` x `height` screen points titled `title`, by which xdotool
/// finds it. Null on failure, with `error` set.
std::unique_ptr<engine::SdlWindow> OpenTestWindow(int width, int height, const std::string& title,
                                                  std::string& error);

class WindowFixture : public gesture_test::GestureFixture {
protected:
    static constexpr int kWidth = 540;
    static constexpr int kHeight = 960;

    void SetUp() override;
    void TearDown() override;

    /// Runs the frame loop while `xdotoolArguments` act on the window (from another thread),
    /// until `done` holds or 10 s passed; returns whether `done` held. "%1" in the arguments
    /// stands for the window.
    bool RunWhile(const std::string& xdotoolArguments, const std::function<bool()>& done);
    /// Runs the frame loop until `done` holds or 10 s passed; returns whether `done` held.
    bool RunUntil(const std::function<bool()>& done);
    /// The gestures recorded so far, for failure messages.
    std::string Recorded() const;

    std::unique_ptr<XvfbServer> server;
    std::unique_ptr<engine::SdlWindow> window;
    std::string windowTitle;
};

}  // namespace window_test
