#include "app/WindowCommand.h"

#include "app/SoundDevice.h"
#include "engine_interfaces/Application.h"
#include "platform/sdl/WorldDrawer.h"
#include "shell/ShowFPS.h"

#include <iostream>

namespace {

int PlayInWindow(const GameOptions& options, const WindowOptions& settings, engine::SdlWindow& window,
                 engine::WorldDrawer& drawer) {
    ShowFPS::ShowByCommandLine(settings.showFps);
    GameApp game(options);
    // The canvas reads the screen size when the main scene builds it.
    engine::Application::SetScreenSize(window.Width(), window.Height());
    if (!game.BuildMainScene()) {
        std::cerr << "armorfront: the main scene could not be built\n";
        return 1;
    }
    engine::FrameLoop loop(window);
    const engine::FrameCallbacks callbacks{
        [&game](double seconds) { game.StepFrame(seconds); },
        [&game, &drawer](int width, int height) { drawer.Draw(game.World(), width, height); },
    };
    std::string error;
    if (!loop.Run(game.World(), callbacks, settings.screenshot, error)) {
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
