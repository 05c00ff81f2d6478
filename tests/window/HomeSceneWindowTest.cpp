// The game's home screen in a real window: the player's base behind the home panel moves under
// a mouse drag and the wheel, and the panel's entry button still takes its click first.

#include "window/WindowFixture.h"

#include "app/GameApp.h"
#include "engine_interfaces/Application.h"
#include "engine_interfaces/Camera.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Gestures.h"
#include "engine_interfaces/Scene.h"
#include "engine_interfaces/ui/LayoutRect.h"
#include "game_flow/GameController.h"
#include "platform/TempDirectory.h"
#include "platform/sdl/FrameLoop.h"
#include "platform/sdl/WorldDrawer.h"
#include "shell/SceneCameraView.h"
#include "shell/UIController.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr double kMaxRunSeconds = 10;

SceneCameraView* HomeView() {
    engine::Scene* home = engine::SceneManager::FindScene("Home");
    return home ? home->FindFirst<SceneCameraView>() : nullptr;
}

class HomeSceneWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        START_XVFB_OR_SKIP(server);
        std::string error;
        window = window_test::OpenTestWindow(kWidth, kHeight, title, error);
        ASSERT_NE(window, nullptr) << error;
        drawer = engine::WorldDrawer::Create(error);
        ASSERT_NE(drawer, nullptr) << error;
        GameOptions options;
        options.dataDirectory = data.Path();
        options.seed = 3;
        game = std::make_unique<GameApp>(options);
        engine::Application::SetScreenSize(kWidth, kHeight);
        ASSERT_TRUE(game->BuildMainScene());
        // The logo and the loading screen pass on the headless clock; the window takes over at home.
        ASSERT_TRUE(game->RunHeadlessUntil(
            [] { return UIController::One->LoadBattle->ActiveSelf() && HomeView(); }, 60));
    }

    void TearDown() override {
        game.reset();
        drawer.reset();
        window.reset();
    }

    /// Runs the game's frames in the window while xdotool acts ("%1": the window) until `done`
    /// holds or 10 s passed; `frame` then holds the last frame drawn. Returns whether `done` held.
    bool RunWhile(const std::string& xdotoolArguments, const std::function<bool()>& done) {
        bool held = false;
        const window_test::XdotoolRun run =
            window_test::DriveWindowWhile(*server, title, xdotoolArguments, [&] { held = _runFrames(done); });
        EXPECT_EQ(run.exitCode, 0) << run.command;
        return held;
    }

    /// [pixels] the fraction of the pixels between the title and the entry button that differ
    /// clearly between two frames.
    static double ChangedShare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int changed = 0;
        int seen = 0;
        for (int y = kHeight * 30 / 100; y < kHeight * 70 / 100; y += 3) {
            for (int x = 0; x < kWidth; x += 3) {
                const size_t at = (static_cast<size_t>(y) * kWidth + x) * 4;
                const int difference = std::abs(a[at] - b[at]) + std::abs(a[at + 1] - b[at + 1]) +
                                       std::abs(a[at + 2] - b[at + 2]);
                changed += difference > 24 ? 1 : 0;
                ++seen;
            }
        }
        return static_cast<double>(changed) / seen;
    }

    std::unique_ptr<window_test::XvfbServer> server;
    std::string title = "armorfront-home-test-" + std::to_string(getpid());
    testing_support::TempDirectory data;
    std::unique_ptr<engine::SdlWindow> window;
    std::unique_ptr<engine::WorldDrawer> drawer;
    std::unique_ptr<GameApp> game;
    std::vector<uint8_t> frame;

private:
    bool _runFrames(const std::function<bool()>& done) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(kMaxRunSeconds);
        engine::FrameLoop loop(*window);
        const engine::FrameCallbacks callbacks{
            [&](double seconds) {
                game->StepFrame(seconds);
                if (done() || std::chrono::steady_clock::now() > deadline) {
                    engine::Application::Quit();
                }
            },
            [&](int width, int height) {
                drawer->Draw(game->World(), width, height);
                frame.assign(static_cast<size_t>(width) * height * 4, 0);
                glPixelStorei(GL_PACK_ALIGNMENT, 1);
                glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
            },
        };
        std::string error;
        loop.Run(game->World(), callbacks, {}, error);
        game->World().App().quitting = false;  // the next run starts afresh
        return done();
    }
};

TEST_F(HomeSceneWindowTest, ADragAndTheWheelMoveTheBaseAndTheEntryButtonStillOpensTheStages) {
    SceneCameraView* view = HomeView();
    ASSERT_EQ(engine::Camera::Main(), view->mainCamera) << "the home camera is the view at home";
    ASSERT_TRUE(RunWhile("sleep 0.1", [&] { return !frame.empty(); }));
    const std::vector<uint8_t> before = frame;
    const engine::Vector3 start = view->GetTransform().Position();

    // A drag up the screen: the ground follows the finger, so the camera goes back (-z), and
    // glides on after the release until it settles.
    ASSERT_TRUE(
        RunWhile("mousemove --window %1 270 560 mousedown 1 mousemove --window %1 270 500 sleep 0.1 "
                 "mousemove --window %1 270 400 sleep 0.1 mouseup 1",
                 [&] {
                     return engine::Gestures::TouchCount() == 0 && !view->lerpMove &&
                            view->GetTransform().Position() != start;
                 }));
    const engine::Vector3 dragged = view->GetTransform().Position();
    EXPECT_LT(dragged.z, start.z - 5);
    EXPECT_NEAR(dragged.x, start.x, 0.5f);
    EXPECT_GT(ChangedShare(before, frame), 0.3) << "the picture of the base moved";

    // A wheel notch up closes in: the camera comes lower.
    ASSERT_TRUE(RunWhile("mousemove --window %1 270 480 click 4",
                         [&] { return view->GetTransform().Position().y < dragged.y - 0.5f; }));

    // The entry button lies over the base and takes the click. The base goes with the home
    // screen (its camera with it), and the battle camera is the view again.
    const engine::Vector2 button =
        UIController::One->LoadBattle->GetComponent<engine::LayoutRect>()->ScreenRect().Center();
    const std::string click = "mousemove --window %1 " + std::to_string(static_cast<int>(button.x)) + " " +
                              std::to_string(static_cast<int>(kHeight - button.y)) + " click 1";
    ASSERT_TRUE(RunWhile(click, [] {
        return GameController::One->CurrentState == RunState::BattleStage && HomeView() == nullptr;
    }));
    EXPECT_TRUE(UIController::One->StageSelectPanel->ActiveSelf());
    ASSERT_NE(engine::Camera::Main(), nullptr);
    EXPECT_EQ(engine::Camera::Main()->Owner().Name(), "MainCamera");
}

}  // namespace
