// The windowed run in the browser build: what `armorfront` does with no command, on the page.
// The window is the page's canvas; main() returns once the frames are handed to the browser,
// so the game lives in one session object for as long as the page does.
//
// The page (and its tests and measurements) can read where the game is: the run state, the
// screen rectangle of a widget and the text it shows, the units in battle, through exported
// functions.

#include "app/SoundDevice.h"
#include "app/WindowCommand.h"
#include "app/WindowedGame.h"
#include "battle/BattleController.h"
#include "engine_interfaces/Application.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/ui/LayoutRect.h"
#include "engine_interfaces/ui/Text.h"
#include "game_flow/GameController.h"
#include "game_flow/RunState.h"
#include "platform/sdl/WorldDrawer.h"
#include "platform/web/BrowserFrames.h"
#include "shell/UIController.h"

#include <emscripten.h>

#include <iostream>
#include <memory>
#include <string>

namespace {

struct PageSession {
    std::unique_ptr<engine::SdlWindow> window;
    std::unique_ptr<engine::WorldDrawer> drawer;
    std::unique_ptr<SoundDevice> sound;
    std::unique_ptr<WindowedGame> game;
    std::unique_ptr<engine::FrameLoop> loop;
};

// The one session of the page; it ends only if the game quits.
std::unique_ptr<PageSession> g_session;

engine::GameObject* FindWidget(const char* path) {
    return UIController::One ? UIController::One->Owner().FindByPath(path) : nullptr;
}

}  // namespace

extern "C" {

/// The current run state's name ("Home", "NormalBattleStart", ...), or "" before the game runs.
EMSCRIPTEN_KEEPALIVE const char* armorfront_run_state() {
    static std::string name;
    name = GameController::One ? std::string(RunStateName(GameController::One->CurrentState)) : "";
    return name.c_str();
}

/// The rectangle of the widget at `path` under the canvas ("HomePanel/LoadBattle") in the
/// page's CSS pixels from the canvas's top left: left, top, width, height into `out`. False
/// when there is no such widget or it is hidden.
EMSCRIPTEN_KEEPALIVE int armorfront_widget_rect(const char* path, float* out) {
    engine::GameObject* widget = FindWidget(path);
    auto* rect = widget ? widget->GetComponent<engine::LayoutRect>() : nullptr;
    if (!rect || !widget->ActiveInHierarchy()) {
        return 0;
    }
    // Screen points count from the bottom; the page's pixels from the top.
    const engine::Rect screen = rect->ScreenRect();
    out[0] = screen.min.x;
    out[1] = static_cast<float>(engine::Application::ScreenHeight()) - screen.max.y;
    out[2] = screen.Size().x;
    out[3] = screen.Size().y;
    return 1;
}

/// Units in the running battle (both sides, the headquarters included); 0 outside a battle.
EMSCRIPTEN_KEEPALIVE int armorfront_unit_count() {
    return BattleController::One ? static_cast<int>(BattleController::One->GetAllToops().size()) : 0;
}

/// The text shown by the Text at `path` under the canvas (colour tags taken out), or "" when
/// there is none.
EMSCRIPTEN_KEEPALIVE const char* armorfront_widget_text(const char* path) {
    static std::string text;
    engine::GameObject* widget = FindWidget(path);
    auto* shown = widget ? widget->GetComponent<engine::Text>() : nullptr;
    text = shown ? shown->PlainText() : "";
    return text.c_str();
}
}

int RunWindow(const GameOptions& options, const WindowOptions& settings) {
    if (!engine::web::OnPage()) {
        std::cerr << "armorfront: no page to draw on under Node; run it with --headless or a command\n";
        return 2;
    }
    GameOptions pageOptions = options;
    if (pageOptions.dataDirectory.empty()) {
        pageOptions.dataDirectory = engine::web::kDataDirectory;
    }
    engine::web::KeepDataInIndexedDb();
    auto session = std::make_unique<PageSession>();
    std::string error;
    session->window = engine::SdlWindow::Open(settings.window, error);
    if (!session->window) {
        std::cerr << "armorfront: " << error << "\n";
        return 2;
    }
    session->drawer = engine::WorldDrawer::Create(error);
    if (!session->drawer) {
        std::cerr << "armorfront: " << error << "\n";
        return 1;
    }
    session->sound = std::make_unique<SoundDevice>();
    session->game = std::make_unique<WindowedGame>(pageOptions);
    if (!session->game->Start(settings, session->window->Width(), session->window->Height())) {
        return 1;
    }
    session->loop = std::make_unique<engine::FrameLoop>(*session->window);
    engine::FrameCallbacks callbacks = session->game->Callbacks(*session->drawer);
    g_session = std::move(session);
    engine::web::RunInBrowserFrames(*g_session->loop, g_session->game->Game().World(), std::move(callbacks),
                                    [] { g_session.reset(); });
    return 0;
}
