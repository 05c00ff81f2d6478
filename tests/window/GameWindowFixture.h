#pragma once
// The whole game in a real window on a private Xvfb display, as the binary plays it: the main
// scene built by GameApp, drawn by the window's renderers each frame, driven by xdotool. One
// game per test, in this process, so the test can read the game's state as it plays.
//
// Data: a scratch data directory; the tables are the shipped ones, or a copy the test edits
// before the game starts (EditTable). The logo and the start-up load pass on the headless
// clock; after that the game's clocks may be made to run faster than the wall clock (`pace`),
// so that the battle's loading screen, which the tests do not watch, passes quickly.

#include "app/GameApp.h"
#include "platform/TempDirectory.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/sdl/WorldDrawer.h"
#include "window/XvfbServer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace window_test {

class GameWindowFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 540;
    static constexpr int kHeight = 960;
    /// The pace of the game's clocks through screens the tests do not watch.
    static constexpr double kFastPace = 10;

    void SetUp() override;
    void TearDown() override;

    /// Sets cell `column` (counted from 0) of the row whose first cell is `id` in the game's
    /// table `table`, in a copy of the shipped tables that the game then reads.
    void EditTable(const std::string& table, int id, int column, const std::string& value);
    /// Builds the game (with `options`) and runs it on the headless clock to the home screen.
    void StartGame();
    /// Runs frames, the game's clocks at `pace` times the wall clock, until `done` holds or
    /// 20 s of wall clock passed; returns whether `done` held.
    bool RunUntil(const std::function<bool()>& done, double pace = 1);
    /// The same while `xdotoolArguments` act on the window ("%1" is the window).
    bool RunWhile(const std::string& xdotoolArguments, const std::function<bool()>& done, double pace = 1);
    /// Runs frames for `seconds` of the game's real clock at the wall clock's pace.
    void RunFor(double seconds);
    /// Taps the way from the home screen or the stage selection into the battle of the stored
    /// stage and runs until it has started (or, won at once, already ended).
    void EnterBattle();

    /// The widget object at `path` under the main canvas; null (a test failure) when missing.
    static engine::GameObject* Widget(std::string_view path);
    static bool Shown(std::string_view path);
    /// xdotool arguments that click the middle of the widget at `path`, or of `widget`.
    static std::string ClickOn(std::string_view path);
    static std::string ClickOn(const engine::GameObject* widget);
    /// [s] the game's real clock.
    double RealTime();

    /// The frame drawn last, read back before it was shown: RGB, top row first.
    std::vector<uint8_t> lastFrame;
    bool captureFrames = false;  ///< read each frame back into lastFrame

    std::unique_ptr<XvfbServer> server;
    std::unique_ptr<engine::SdlWindow> window;
    std::unique_ptr<engine::WorldDrawer> drawer;
    std::unique_ptr<GameApp> game;
    std::string windowTitle;
    testing_support::TempDirectory scratch;
    GameOptions options;
};

}  // namespace window_test
