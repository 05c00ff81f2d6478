/*
 * Plays the whole game in a real window and lets a test wait for a game state while xdotool works
 * the mouse. SetUp prepares the display, the window, the drawer and the options; StartGame builds
 * the game from those options, so EditTable and changes to them must come first. From then on
 * RunUntil moves the game, stepping and drawing it through a frame loop, and RunWhile, RunFor and
 * EnterBattle build on it. Widgets are found by path under UIController and turned into xdotool
 * clicks.
 */
#include "window/GameWindowFixture.h"

#include "window/WindowFixture.h"

#include "engine_interfaces/Application.h"
#include "engine_interfaces/Time.h"
#include "engine_interfaces/ui/LayoutRect.h"
#include "game_flow/GameController.h"
#include "platform/sdl/FrameLoop.h"
#include "platform/sdl/Screenshot.h"
#include "shell/UIController.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

namespace window_test {
namespace {

// Measured on the wall clock whatever the pace, so at a pace of 10 it spans up to 200 s of game
// time.
constexpr double kMaxRunSeconds = 20;
// Only copied from; edits go to the copy in the scratch directory.
const std::filesystem::path kShippedTables = std::filesystem::path(ARMORFRONT_SOURCE_ASSETS) / "Infos";

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream stream(line);
    for (std::string cell; std::getline(stream, cell, ',');) {
        cells.push_back(cell);
    }
    // getline gives no cell after a final comma, so "7,a," would lose its empty third cell and
    // Join would not restore the line.
    if (!line.empty() && line.back() == ',') {
        cells.emplace_back();
    }
    return cells;
}

std::string Join(const std::vector<std::string>& cells) {
    std::string line;
    for (size_t i = 0; i < cells.size(); ++i) {
        line += (i ? "," : "") + cells[i];
    }
    return line;
}

}  // namespace

void GameWindowFixture::SetUp() {
    START_XVFB_OR_SKIP(server);
    windowTitle = "armorfront-game-test-" + std::to_string(getpid());
    std::string error;
    window = OpenTestWindow(kWidth, kHeight, windowTitle, error);
    ASSERT_NE(window, nullptr) << error;
    drawer = engine::WorldDrawer::Create(error);
    ASSERT_NE(drawer, nullptr) << error;
    options.dataDirectory = scratch.Path() / "data";
    // A fixed default that a derived fixture may replace before StartGame.
    options.seed = 1;
}

void GameWindowFixture::TearDown() {
    // The game goes first, then the drawer, then the window, the reverse of how they were made.
    // After a skipped SetUp the pointers are null and reset does nothing.
    game.reset();
    drawer.reset();
    window.reset();
}

void GameWindowFixture::EditTable(const std::string& table, int id, int column, const std::string& value) {
    const std::filesystem::path tables = scratch.Path() / "tables";
    // Only the first edit copies the tables; later ones add to the same copy, so several edits in
    // one test pile up.
    if (options.tableSource.empty()) {
        std::filesystem::copy(kShippedTables, tables);
        options.tableSource = tables;
    }
    const std::filesystem::path file = tables / (table + ".txt");
    std::stringstream in(testing_support::ReadFile(file));
    std::string text;
    bool found = false;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells = Split(line);
        // The id is compared as text with the first cell. With id 7, column 2 and value "50", the
        // row "7,a,10" becomes "7,a,50"; a row too short for the column is passed over.
        if (!cells.empty() && cells[0] == std::to_string(id) && column < static_cast<int>(cells.size())) {
            cells[static_cast<size_t>(column)] = value;
            line = Join(cells);
            found = true;
        }
        text += line + "\n";
    }
    ASSERT_TRUE(found) << table << " has no row " << id << " with a cell " << column;
    // The temporary stream closes at the end of this statement, so the table is complete on disk
    // before the game can read it.
    std::ofstream(file, std::ios::binary) << text;
}

void GameWindowFixture::StartGame() {
    game = std::make_unique<GameApp>(options);
    // No frame loop has run yet to tell the game its screen size, so the headless part gets the
    // window's size here.
    engine::Application::SetScreenSize(window->Width(), window->Height());
    ASSERT_TRUE(game->BuildMainScene());
    // The logo and the loading screen pass on the headless clock; the window takes over at home.
    ASSERT_TRUE(game->RunHeadlessUntil(
        [] { return UIController::One->LoadBattle && UIController::One->LoadBattle->ActiveSelf(); }, 60));
}

bool GameWindowFixture::RunUntil(const std::function<bool()>& done, double pace) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kMaxRunSeconds);
    engine::FrameLoop loop(*window);
    const engine::FrameCallbacks callbacks{
        [&](double seconds) {
            // Only the game's step is scaled: a frame of 0.02 s at a pace of 10 moves the game by
            // 0.2 s.
            game->StepFrame(seconds * pace);
            if (done() || std::chrono::steady_clock::now() > deadline) {
                engine::Application::Quit();
            }
        },
        [this](int width, int height) {
            drawer->Draw(game->World(), width, height);
            if (captureFrames) {
                lastFrame = engine::ReadBackBuffer(width, height);
            }
        },
    };
    std::string error;
    loop.Run(game->World(), callbacks, {}, error);
    game->World().App().quitting = false;  // the next run goes on with the same game
    // The result comes from asking again, not from what stopped the loop, so done must be a
    // question without side effects whose answer lasts beyond the frame.
    return done();
}

bool GameWindowFixture::RunWhile(const std::string& xdotoolArguments, const std::function<bool()>& done,
                                 double pace) {
    bool held = false;
    const XdotoolRun run =
        DriveWindowWhile(*server, windowTitle, xdotoolArguments, [&] { held = RunUntil(done, pace); });
    // A failed xdotool fails the test, but the caller still learns whether the condition held.
    EXPECT_EQ(run.exitCode, 0) << run.command;
    return held;
}

void GameWindowFixture::RunFor(double seconds) {
    const double end = RealTime() + seconds;
    // Stops at the first frame at or past the end. RunUntil's limit applies as well, so spans of
    // 20 s or more are cut short.
    RunUntil([this, end] { return RealTime() >= end; });
}

void GameWindowFixture::EnterBattle() {
    if (!Shown("StageSelectPanel")) {
        ASSERT_TRUE(RunWhile(ClickOn("HomePanel/LoadBattle"), [] { return Shown("StageSelectPanel"); }));
    }
    // A battle won at once may have ended in the frame it began.
    ASSERT_TRUE(RunWhile(
        ClickOn("StageSelectPanel/StageSelect"),
        [] {
            const RunState state = GameController::One->CurrentState;
            return state == RunState::NormalBattleStart || state == RunState::NormalBattleResult;
        },
        kFastPace));
}

engine::GameObject* GameWindowFixture::Widget(std::string_view path) {
    engine::GameObject* object = UIController::One ? UIController::One->Owner().FindByPath(path) : nullptr;
    EXPECT_NE(object, nullptr) << "no widget " << path;
    return object;
}

bool GameWindowFixture::Shown(std::string_view path) {
    engine::GameObject* object = Widget(path);
    // Being active itself is not enough: a widget under an inactive parent counts as not shown.
    return object && object->ActiveInHierarchy();
}

std::string GameWindowFixture::ClickOn(std::string_view path) {
    return ClickOn(Widget(path));
}

std::string GameWindowFixture::ClickOn(const engine::GameObject* widget) {
    auto* rect = widget ? widget->GetComponent<engine::LayoutRect>() : nullptr;
    if (!rect) {
        ADD_FAILURE() << (widget ? widget->Name() : "a missing widget") << " has no rectangle";
        // Empty arguments click nothing; the failure is already recorded.
        return "";
    }
    // Screen pixels count from the bottom; the window's points from the top.
    const engine::Vector2 centre = rect->ScreenRect().Center();
    const int x = static_cast<int>(centre.x);
    // Of 960 rows, row 79 from the bottom is 960 - 1 - 79 = 880 from the top. The point is fixed
    // now, so a widget that moves before the click arrives is missed.
    const int y = engine::Application::ScreenHeight() - 1 - static_cast<int>(centre.y);
    return "mousemove --window %1 " + std::to_string(x) + " " + std::to_string(y) + " click 1 ";
}

double GameWindowFixture::RealTime() {
    return engine::Time::RealTime();
}

}  // namespace window_test
