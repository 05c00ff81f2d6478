#pragma once
// The windowed run of the game: what `armorfront` does with no command.

#include "app/GameApp.h"
#include "platform/sdl/FrameLoop.h"
#include "platform/sdl/SdlWindow.h"

#include <filesystem>

struct WindowOptions {
    engine::WindowSettings window;
    engine::ScreenshotRequest screenshot;  ///< a file: save that frame and exit
    bool showFps = false;                  ///< the frame-rate counter's text on, whatever the setting
    /// Where the replay of each finished battle is written (the last one stays); empty: nowhere.
    /// Every battle is recorded either way, for the result screen's save button.
    std::filesystem::path record;
};

/// Opens the window, plays the game in it until it is closed, and returns the exit code:
/// 0; 1 when the game could not start or a screenshot could not be written; 2 when no window
/// can be opened (no display), after one line on standard error pointing to --headless.
int RunWindow(const GameOptions& options, const WindowOptions& window);
