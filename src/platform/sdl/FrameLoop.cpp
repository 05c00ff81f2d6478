/*
 * Drives the game in real time from one loop. Each pass drains SDL's event queue, passes window
 * changes to the World and Application, steps and draws the game, then swaps and sleeps. While
 * paused it only polls and waits. The paused flag and the last known window size are kept between
 * passes, so that only changes are passed on.
 */
#include "platform/sdl/FrameLoop.h"

#include "engine_interfaces/Application.h"
#include "platform/core/World.h"
#include "platform/sdl/PortraitArea.h"
#include "platform/sdl/Screenshot.h"
#include "platform/sdl/SdlWindow.h"

#include <SDL.h>

#include <thread>

namespace engine {
namespace {

// While minimised nothing is drawn: wake now and then only to see whether that changed.
constexpr int kPausedWaitMs = 100;

// The rate is read at each call, so a new target applies from the next frame; 60 per second gives
// about 16.7 ms.
std::chrono::steady_clock::duration TargetFrameTime() {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / Application::TargetFrameRate()));
}

// Where the previous frame began for a frame that comes now after none (the first, or the
// first after a pause): one ordinary frame time ago.
std::chrono::steady_clock::time_point OneFrameAgo() {
    return std::chrono::steady_clock::now() - TargetFrameTime();
}

}  // namespace

FrameLoop::FrameLoop(SdlWindow& window)
    : _window(window), _input(window.Id(), window.Width(), window.Height()) {}

bool FrameLoop::Run(World& world, const FrameCallbacks& callbacks, const ScreenshotRequest& screenshot,
                    std::string& error) {
    Clock::time_point previous = OneFrameAgo();
    while (!Application::IsQuitting()) {
        _pollEvents(world);
        // Polling may have just quit the game; leaving here avoids one more step and draw.
        if (Application::IsQuitting()) {
            break;
        }
        if (_paused) {
            // With a null event pointer the waking event stays queued, for _pollEvents to handle
            // on the next pass.
            SDL_WaitEventTimeout(nullptr, kPausedWaitMs);
            // Keeps the time spent paused out of the first step after resuming.
            previous = OneFrameAgo();
            continue;
        }
        const Clock::time_point frameStart = Clock::now();
        // Comes before the step, so the game lays itself out for the size it is about to be drawn
        // at.
        _syncScreen();
        callbacks.step(std::chrono::duration<double>(frameStart - previous).count());
        // Measured from start to start, so the next step also covers this frame's drawing, swap
        // and sleep.
        previous = frameStart;
        callbacks.draw(_window.DrawableWidth(), _window.DrawableHeight());
        // Saved before the swap, because the back buffer's contents are undefined afterwards.
        if (!screenshot.file.empty() && world.GetClock().realTime >= screenshot.atSeconds) {
            Application::Quit();
            return SaveScreenshot(screenshot.file, _window.DrawableWidth(), _window.DrawableHeight(), error);
        }
        _window.Swap();
        _waitForNextFrame(frameStart);
    }
    return true;
}

void FrameLoop::_pollEvents(World& world) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                world.NotifyQuit();
                Application::Quit();
                break;
            case SDL_KEYDOWN:
                if (event.key.repeat == 0) {
                    _handleKey(world, event.key.keysym.sym);
                }
                break;
            case SDL_WINDOWEVENT:
                _handleWindowEvent(world, event);
                break;
            default:
                break;
        }
        // Input sees every event, including those handled above; Flush runs once the queue is
        // empty.
        _input.Handle(event);
    }
    _input.Flush();
}

void FrameLoop::_handleKey(World& world, int keyCode) {
    switch (keyCode) {
        case SDLK_F11:
            _window.ToggleFullscreen();
            break;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            world.NotifyKey(Key::Escape);
            break;
        case SDLK_SPACE:
            world.NotifyKey(Key::Space);
            break;
        case SDLK_p:
            world.NotifyKey(Key::P);
            break;
        default:
            break;
    }
}

void FrameLoop::_handleWindowEvent(World& world, const SDL_Event& event) {
    if (event.window.windowID != _window.Id()) {
        return;
    }
    switch (event.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            _setPaused(world, true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
            _setPaused(world, false);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            world.NotifyFocus(false);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            world.NotifyFocus(true);
            break;
        default:
            break;
    }
}

void FrameLoop::_setPaused(World& world, bool paused) {
    // Hiding and minimising can both be reported for one action; the World hears of the pause
    // once.
    if (paused != _paused) {
        _paused = paused;
        world.NotifyPause(paused);
    }
}

void FrameLoop::_syncScreen() {
    const int width = _window.Width();
    const int height = _window.Height();
    // The stored size starts at 0 x 0, so the first frame sets it. The Application gets the game's
    // column, the input the whole window.
    if (width != _screenWidth || height != _screenHeight) {
        _screenWidth = width;
        _screenHeight = height;
        const PortraitArea game = PortraitArea::Of(width, height);
        Application::SetScreenSize(game.width, game.height);
        _input.SetWindowSize(width, height);
    }
    _window.SetKeepAwake(Application::NeverSleep());
}

void FrameLoop::_waitForNextFrame(Clock::time_point frameStart) const {
    // Counted from the frame's start: at 60 per second, 5 ms of work leaves about 11.7 ms of
    // sleep. A late frame doesn't sleep, and its delay isn't made up later.
    const auto next = frameStart + TargetFrameTime();
    if (Clock::now() < next) {
        std::this_thread::sleep_until(next);
    }
}

}  // namespace engine
