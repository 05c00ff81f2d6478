/*
 * Keeps the game, its recorder and its shelf together as one object, so that they outlive Start
 * and are still there when the frame callbacks run. Start must succeed before the callbacks are
 * used, since it builds the scene they step and draw.
 */
#include "app/WindowedGame.h"

#include "engine_interfaces/Application.h"
#include "platform/sdl/PortraitArea.h"
#include "shell/GameResultPanel.h"
#include "shell/ShowFPS.h"
#include "shell/UIController.h"

#include <iostream>
#include <string>

WindowedGame::WindowedGame(const GameOptions& options) : _game(options) {}

bool WindowedGame::Start(const WindowOptions& settings, int width, int height) {
    ShowFPS::ShowByCommandLine(settings.showFps);
    // The canvas reads the screen size when the main scene builds it.
    const engine::PortraitArea screen = engine::PortraitArea::Of(width, height);
    engine::Application::SetScreenSize(screen.width, screen.height);
    if (!_game.BuildMainScene()) {
        std::cerr << "armorfront: the main scene could not be built\n";
        return false;
    }
    // The record path is copied into the lambda, because the recorder stays alive after Start
    // returns and the settings may not.
    _recorder = std::make_unique<BattleRecorder>(_game, [record = settings.record](const ReplayFile& replay) {
        std::string error;
        if (!record.empty() && !replay.Save(record, error)) {
            std::cerr << "armorfront: the replay was not written: " << error << "\n";
        }
    });
    _shelf = std::make_unique<ReplayShelf>(*_recorder, _game.DataDirectory());
    if (UIController::One && UIController::One->GameResultPanel) {
        UIController::One->GameResultPanel->SetReplayKeeper(_shelf.get());
    }
    return true;
}

// The callbacks hold this object and the drawer by address, so both must stay alive and in place
// for as long as frames are run.
engine::FrameCallbacks WindowedGame::Callbacks(engine::WorldDrawer& drawer) {
    return {
        [this](double seconds) { _game.StepFrame(seconds); },
        [this, &drawer](int width, int height) { drawer.Draw(_game.World(), width, height); },
    };
}
