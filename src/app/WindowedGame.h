#pragma once
// The game as a window plays it, on the desktop and on the page alike: the main scene built
// for the window's size, every battle recorded (saved to --record, and kept for the result
// screen's save button), and the frame callbacks that step it and draw it.

#include "app/BattleRecorder.h"
#include "app/GameApp.h"
#include "app/ReplayShelf.h"
#include "app/WindowCommand.h"
#include "platform/sdl/WorldDrawer.h"

#include <memory>

class WindowedGame {
public:
    explicit WindowedGame(const GameOptions& options);

    /// Builds the main scene for a window of `width` x `height` points (the game's screen is
    /// its upright column, PortraitArea); false (said on standard error) when it cannot be built.
    bool Start(const WindowOptions& settings, int width, int height);
    /// Steps the game by a frame's real time; draws it with `drawer`.
    engine::FrameCallbacks Callbacks(engine::WorldDrawer& drawer);

    GameApp& Game() { return _game; }

private:
    GameApp _game;
    std::unique_ptr<BattleRecorder> _recorder;
    std::unique_ptr<ReplayShelf> _shelf;
};
