#pragma once
// The window's frame loop on real clocks: poll the input, step the World by the real time the
// last frame took, draw, show, then wait out the rest of the frame the target frame rate allows.
//
// Around that it keeps the World in step with the window: the screen size follows the window
// (resizing, F11 between window and full screen; the game's upright column of a wide window,
// PortraitArea.h), whether the display may sleep follows
// Application::NeverSleep, minimising the window pauses the game (World::NotifyPause: true,
// and no frames run until it is restored: false), losing and regaining the keyboard focus is
// told (World::NotifyFocus), Escape (and a phone's back key), Space and P going down are told
// (World::NotifyKey), and closing it quits (World::NotifyQuit, then the loop ends).
// Application::Quit also ends it after that frame.
//
// A screenshot can be asked for: the first frame drawn once the World's real clock reaches the
// requested time is saved as a PNG, and the loop ends.

#include "platform/sdl/SdlInput.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace engine {

class SdlWindow;
class World;

struct ScreenshotRequest {
    std::filesystem::path file;  ///< empty: no screenshot
    double atSeconds = 0;        ///< [s] of the World's real clock
};

struct FrameCallbacks {
    /// Advances the game by one frame of `seconds` real time (World::StepFrame and whatever the
    /// caller polls with it).
    std::function<void(double seconds)> step;
    /// Draws the World into the drawable of `widthPixels` x `heightPixels` (not yet shown).
    std::function<void(int widthPixels, int heightPixels)> draw;
};

class FrameLoop {
public:
    explicit FrameLoop(SdlWindow& window);

    /// Runs frames until the window closes or the game quits.
    ///  [out] error  why a requested screenshot could not be written
    /// Returns false when a requested screenshot failed, true otherwise.
    bool Run(World& world, const FrameCallbacks& callbacks, const ScreenshotRequest& screenshot,
             std::string& error);

private:
    using Clock = std::chrono::steady_clock;

    void _pollEvents(World& world);
    void _handleWindowEvent(World& world, const union SDL_Event& event);
    /// A key went down (not a repeat): F11 switches full screen, the game's keys are told.
    void _handleKey(World& world, int keyCode);
    void _setPaused(World& world, bool paused);
    void _syncScreen();
    /// Sleeps until the frame that began at `frameStart` has lasted one target frame time.
    void _waitForNextFrame(Clock::time_point frameStart) const;

    SdlWindow& _window;
    SdlInput _input;
    bool _paused = false;
    int _screenWidth = 0;
    int _screenHeight = 0;
};

}  // namespace engine
