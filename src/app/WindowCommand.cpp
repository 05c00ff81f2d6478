#include "app/WindowCommand.h"

#include "app/SoundDevice.h"
#include "app/WindowedGame.h"

#include <iostream>

namespace {

int PlayInWindow(const GameOptions& options, const WindowOptions& settings, engine::SdlWindow& window,
                 engine::WorldDrawer& drawer) {
    WindowedGame game(options);
    if (!game.Start(settings, window.Width(), window.Height())) {
        return 1;
    }
    engine::FrameLoop loop(window);
    std::string error;
    if (!loop.Run(game.Game().World(), game.Callbacks(drawer), settings.screenshot, error)) {
        std::cerr << "armorfront: " << error << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int RunWindow(const GameOptions& options, const WindowOptions& settings) {
    std::string error;
    std::unique_ptr<engine::SdlWindow> window = engine::SdlWindow::Open(settings.window, error);
    if (!window) {
        std::cerr << "armorfront: " << error << "; run it with --headless to play without a window\n";
        return 2;
    }
    std::unique_ptr<engine::WorldDrawer> drawer = engine::WorldDrawer::Create(error);
    if (!drawer) {
        std::cerr << "armorfront: " << error << "\n";
        return 1;
    }
    SoundDevice sound;
    return PlayInWindow(options, settings, *window, *drawer);
}
