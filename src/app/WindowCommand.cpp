/*
 * Plays the game in a desktop window and turns the outcome into an exit code. RunWindow opens the
 * window, then the drawer, then the sound, and lends them to PlayInWindow, which builds the main
 * scene, attaches the battle recorder and the shelf made from it, and runs the frame loop. Each
 * frame steps the game, and the draw callback shows the same world. A missing window gives 2, and
 * a later failure that stops the run gives 1.
 */
#include "app/WindowCommand.h"

#include "app/BattleRecorder.h"
#include "app/ReplayShelf.h"

#include "engine_interfaces/Application.h"
#include "engine_interfaces/Audio.h"
#include "platform/sdl/MixerAudioBackend.h"
#include "platform/sdl/PortraitArea.h"
#include "platform/sdl/WorldDrawer.h"
#include "shell/GameResultPanel.h"
#include "shell/ShowFPS.h"
#include "shell/UIController.h"

#include <iostream>

namespace {

// The sound device for the length of a run: the mixer when a device opens, silence otherwise.
// The backend goes before the device does, after the game has let go of its sounds.
class SoundDevice {
public:
    SoundDevice() {
        std::string error;
        std::unique_ptr<engine::MixerAudioBackend> mixer = engine::MixerAudioBackend::Open(error);
        if (!mixer) {
            std::cerr << "armorfront: " << error << "; playing without sound\n";
        }
        // After a failed open this passes null, the same value the destructor sets, so a missing
        // sound device does not stop the run.
        engine::Audio::SetBackend(std::move(mixer));
    }
    ~SoundDevice() { engine::Audio::SetBackend(nullptr); }
    // A copy would clear the shared backend when it was destroyed, while the first object was
    // still in use.
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;
};

int PlayInWindow(const GameOptions& options, const WindowOptions& settings, engine::SdlWindow& window,
                 engine::WorldDrawer& drawer) {
    ShowFPS::ShowByCommandLine(settings.showFps);
    GameApp game(options);
    // The canvas reads the screen size when the main scene builds it.
    const engine::PortraitArea screen = engine::PortraitArea::Of(window.Width(), window.Height());
    engine::Application::SetScreenSize(screen.width, screen.height);
    if (!game.BuildMainScene()) {
        std::cerr << "armorfront: the main scene could not be built\n";
        return 1;
    }
    // Holding settings by reference works because the recorder is a local that ends before the
    // caller's settings do. A failed save is only reported, and play goes on.
    BattleRecorder recorder(game, [&settings](const ReplayFile& replay) {
        std::string error;
        if (!settings.record.empty() && !replay.Save(settings.record, error)) {
            std::cerr << "armorfront: the replay was not written: " << error << "\n";
        }
    });
    ReplayShelf shelf(recorder, game.DataDirectory());
    if (UIController::One && UIController::One->GameResultPanel) {
        UIController::One->GameResultPanel->SetReplayKeeper(&shelf);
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
    // Declared last, so it is destroyed before the drawer and the window. The game is a local of
    // PlayInWindow and is already gone by then.
    SoundDevice sound;
    return PlayInWindow(options, settings, *window, *drawer);
}
