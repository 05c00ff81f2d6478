// The game's home screen in a real window: the player's base behind the home panel moves under
// a mouse drag and the wheel, and the panel's entry button still takes its click first.

#include "window/GameWindowFixture.h"

#include "engine_interfaces/Camera.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Gestures.h"
#include "engine_interfaces/Scene.h"
#include "game_flow/GameController.h"
#include "shell/SceneCameraView.h"
#include "shell/UIController.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

SceneCameraView* HomeView() {
    engine::Scene* home = engine::SceneManager::FindScene("Home");
    return home ? home->FindFirst<SceneCameraView>() : nullptr;
}

class HomeSceneWindowTest : public window_test::GameWindowFixture {
protected:
    void SetUp() override {
        GameWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        options.seed = 3;
        StartGame();
        ASSERT_TRUE(game->RunHeadlessUntil(HomeView, 60));
        captureFrames = true;
    }

    /// [pixels] the fraction of the pixels between the title and the entry button that differ
    /// clearly between two frames.
    static double ChangedShare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int changed = 0;
        int seen = 0;
        for (int y = kHeight * 30 / 100; y < kHeight * 70 / 100; y += 3) {
            for (int x = 0; x < kWidth; x += 3) {
                const size_t at = (static_cast<size_t>(y) * kWidth + x) * 3;
                const int difference = std::abs(a[at] - b[at]) + std::abs(a[at + 1] - b[at + 1]) +
                                       std::abs(a[at + 2] - b[at + 2]);
                changed += difference > 24 ? 1 : 0;
                ++seen;
            }
        }
        return static_cast<double>(changed) / seen;
    }
};

TEST_F(HomeSceneWindowTest, ADragAndTheWheelMoveTheBaseAndTheEntryButtonStillOpensTheStages) {
    SceneCameraView* view = HomeView();
    ASSERT_EQ(engine::Camera::Main(), view->mainCamera) << "the home camera is the view at home";
    ASSERT_TRUE(RunWhile("sleep 0.1", [&] { return !lastFrame.empty(); }));
    const std::vector<uint8_t> before = lastFrame;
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
    EXPECT_GT(ChangedShare(before, lastFrame), 0.3) << "the picture of the base moved";

    // A wheel notch up closes in: the camera comes lower.
    ASSERT_TRUE(RunWhile("mousemove --window %1 270 480 click 4",
                         [&] { return view->GetTransform().Position().y < dragged.y - 0.5f; }));

    // The entry button lies over the base and takes the click. The base goes with the home
    // screen (its camera with it), and the battle camera is the view again.
    ASSERT_TRUE(RunWhile(ClickOn(UIController::One->LoadBattle), [] {
        return GameController::One->CurrentState == RunState::BattleStage && HomeView() == nullptr;
    }));
    EXPECT_TRUE(UIController::One->StageSelectPanel->ActiveSelf());
    ASSERT_NE(engine::Camera::Main(), nullptr);
    EXPECT_EQ(engine::Camera::Main()->Owner().Name(), "MainCamera");
}

}  // namespace
