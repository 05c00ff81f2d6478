// The window's frame loop on a private Xvfb display: real frame times at the target rate, the
// window's state passed on to the game (pause, focus, keys, quit, size, sleep), screenshots.

#include "window/XvfbServer.h"

#include "engine_interfaces/Application.h"
#include "platform/TempDirectory.h"
#include "platform/core/World.h"
#include "platform/sdl/FrameLoop.h"
#include "platform/sdl/Screenshot.h"
#include "platform/sdl/SdlWindow.h"

#include <SDL.h>
#include <SDL_image.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace {

using testing_support::TempDirectory;

// Drives the real SDL window and frame loop with a bare world in place of the game, and checks
// what the loop passes on. SetUp opens a 270 x 480 window on a private X server for each test. Run
// then builds a new loop over that window and world, so a second Run in one test goes on with the
// clock and the quitting flag the first one left. Tests steer from inside the frame callback,
// where they queue SDL events or call Application, and afterwards look at frameTimes, world and
// error.
class FrameLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        START_XVFB_OR_SKIP(server);
        // This local hides the member of the same name, which stays empty until Run fills it.
        std::string error;
        window = engine::SdlWindow::Open(engine::WindowSettings{.width = 270, .height = 480}, error);
        ASSERT_NE(window, nullptr) << error;
    }

    /// Runs the loop; `onFrame` runs after each step with the frame's number from 1.
    bool Run(const std::function<void(int frame)>& onFrame,
             const engine::ScreenshotRequest& screenshot = {}) {
        engine::FrameLoop loop(*window);
        int frame = 0;
        const engine::FrameCallbacks callbacks{
            [&](double seconds) {
                // The time is noted before the step, so in onFrame both frameTimes and the world's
                // clock already include the current frame.
                frameTimes.push_back(seconds);
                world.StepFrame(seconds);
                onFrame(++frame);
            },
            [](int width, int height) { Clear(width, height); },
        };
        return loop.Run(world, callbacks, screenshot, error);
    }

    // Dark blue with a red top-left quarter: a picture whose up and down can be told apart.
    static void Clear(int width, int height) {
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0.5f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        // GL counts rows from the bottom, so starting at height / 2 covers the upper half.
        // Subtracting instead of halving again keeps the top row when the height is odd: 5 rows
        // start at 2 and take 3.
        glScissor(0, height / 2, width / 2, height - height / 2);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // glClear obeys the scissor, so if it stayed on, the next frame's blue would fill only the
        // red quarter.
        glDisable(GL_SCISSOR_TEST);
    }

    // SDL copies the event into its queue and takes it from any thread, so a local will do and the
    // restoring thread below may call this too. For SDL_QUIT the window fields just stay zero.
    static void Push(Uint32 type, Uint8 windowEvent = 0, Uint32 windowId = 0) {
        SDL_Event event{};
        event.type = type;
        event.window.event = windowEvent;
        event.window.windowID = windowId;
        SDL_PushEvent(&event);
    }

    // Members are destroyed in reverse order, so the window closes while its display is still
    // running.
    std::unique_ptr<window_test::XvfbServer> server;
    std::unique_ptr<engine::SdlWindow> window;
    engine::World world;
    std::vector<double> frameTimes;
    std::string error;
};

TEST_F(FrameLoopTest, FramesRunAtTheTargetRateAndStepTheRealTimeTheyTook) {
    engine::Application::SetTargetFrameRate(20);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Run([](int frame) {
        if (frame == 10) {
            engine::Application::Quit();
        }
    }));
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Ten frames have only nine full waits between them: 9 * 0.05 s less 10 ms of tolerance is
    // 0.44 s.
    EXPECT_GE(elapsed, 9 * 0.05 - 0.01) << "ten frames at 20 per second";
    // Starts at the second frame, because the first has no earlier frame to keep its distance
    // from.
    for (size_t i = 1; i < frameTimes.size(); ++i) {
        EXPECT_GE(frameTimes[i], 0.049) << "frame " << i;
    }
    // The clock must be the plain sum of the steps, so a step that was capped or dropped would
    // show here.
    EXPECT_NEAR(world.GetClock().realTime, std::accumulate(frameTimes.begin(), frameTimes.end(), 0.0), 1e-9);
}

TEST_F(FrameLoopTest, MinimisingPausesTheGameRestoringResumesItAndClosingQuits) {
    std::vector<std::string> heard;
    engine::Application::AddPauseListener([&](bool paused) { heard.push_back(paused ? "pause" : "resume"); });
    engine::Application::AddQuitListener([&] { heard.push_back("quit"); });
    std::thread restorer;
    const unsigned id = window->Id();
    ASSERT_TRUE(Run([&](int frame) {
        // Frame 2 queues the minimising. No frames run while minimised, so the callback cannot
        // restore the window itself and a thread does it 400 ms later. Frame 3 is thus the first
        // after the pause, and it asks to close.
        if (frame == 2) {
            Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED, id);
            restorer = std::thread([id] {
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
                Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED, id);
            });
        } else if (frame == 3) {
            Push(SDL_QUIT);
        }
    }));
    restorer.join();
    EXPECT_EQ(heard, (std::vector<std::string>{"pause", "resume", "quit"}));
    ASSERT_EQ(frameTimes.size(), 3u) << "no frames while minimised, none after closing";
    // The limit lies below the 400 ms pause, so a frame time that included the pause would fail.
    EXPECT_LT(frameTimes[2], 0.3) << "the frame after a pause is a frame long, not the whole pause";
}

TEST_F(FrameLoopTest, TheFocusAndTheGamesKeysAreToldButNotKeyRepeatsOrOtherKeys) {
    std::vector<std::string> heard;
    engine::Application::AddFocusListener([&](bool focused) { heard.push_back(focused ? "focus" : "blur"); });
    engine::Application::AddKeyListener([&](engine::Key key) {
        heard.push_back(key == engine::Key::Escape ? "Escape" : key == engine::Key::Space ? "Space" : "P");
    });
    const unsigned id = window->Id();
    // Key events use another member of the SDL_Event union than window events, so Push cannot
    // build them.
    const auto key = [id](SDL_Keycode code, Uint8 repeat) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.windowID = id;
        event.key.repeat = repeat;
        event.key.keysym.sym = code;
        SDL_PushEvent(&event);
    };
    ASSERT_TRUE(Run([&](int frame) {
        if (frame == 3) {
            heard.clear();  // the focus the new window got from the X server
            Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST, id);
            // Escape and the back key are both heard as Escape, which is why it is expected twice.
            // The second P is a key repeat and Q is not a game key, so neither may be heard.
            key(SDLK_ESCAPE, 0);
            key(SDLK_AC_BACK, 0);
            key(SDLK_SPACE, 0);
            key(SDLK_p, 0);
            key(SDLK_p, 1);
            key(SDLK_q, 0);
            Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED, id);
        } else if (frame == 4) {
            // Quitting one frame later gives the loop a poll in which to deliver all that frame 3
            // queued.
            engine::Application::Quit();
        }
    }));
    EXPECT_EQ(heard, (std::vector<std::string>{"blur", "Escape", "Escape", "Space", "P", "focus"}));
}

TEST_F(FrameLoopTest, TheScreenSizeAndTheDisplaysSleepFollowTheWindowAndTheGame) {
    engine::Application::SetNeverSleep(true);
    ASSERT_TRUE(Run([&](int frame) {
        if (frame == 1) {
            EXPECT_EQ(engine::Application::ScreenWidth(), 270);
            EXPECT_EQ(engine::Application::ScreenHeight(), 480);
            EXPECT_FALSE(SDL_IsScreenSaverEnabled()) << "a game that never sleeps keeps the display on";
            engine::Application::SetNeverSleep(false);
            SDL_SetWindowSize(window->Native(), 300, 400);
        } else if (frame == 2) {
            EXPECT_TRUE(SDL_IsScreenSaverEnabled());
        }
        // The new size comes back through the X server and may take some frames. The limit of 100
        // frames turns a resize that never arrives into a failed expectation instead of an endless
        // loop.
        if (engine::Application::ScreenWidth() == 300 || frame == 100) {
            engine::Application::Quit();
        }
    }));
    EXPECT_EQ(engine::Application::ScreenWidth(), 300);
    EXPECT_EQ(engine::Application::ScreenHeight(), 400);
}

TEST_F(FrameLoopTest, F11SwitchesToFullScreenAndBack) {
    const std::string title = "armorfront-f11-" + std::to_string(getpid());
    SDL_SetWindowTitle(window->Native(), title.c_str());
    // The process id in the title and the anchors ^ and $ make the search match this window alone.
    // The window takes the focus first because xdotool sends a key without a window argument to
    // whichever window has it.
    const std::string press = "xdotool search --sync --name '^" + title + "$' windowfocus --sync %1 key F11";
    auto pressUntilWidth = [&](int width) {
        // The Quit that ended the previous run leaves this flag set, so it is cleared before the
        // loop runs again.
        world.App().quitting = false;
        // xdotool gets its own thread because this one must keep running the loop for the key to
        // be handled.
        std::thread presser([&] { EXPECT_EQ(window_test::RunOnDisplay(*server, press), 0); });
        EXPECT_TRUE(Run([&](int frame) {
            if (engine::Application::ScreenWidth() == width || frame == 300) {
                engine::Application::Quit();
            }
        }));
        presser.join();
    };
    pressUntilWidth(1080);
    EXPECT_TRUE(window->IsFullscreen());
    EXPECT_EQ(engine::Application::ScreenWidth(), 1080) << "the screen is the whole display";
    EXPECT_EQ(engine::Application::ScreenHeight(), 1920);

    pressUntilWidth(270);
    EXPECT_FALSE(window->IsFullscreen());
    EXPECT_EQ(engine::Application::ScreenWidth(), 270);
    EXPECT_EQ(engine::Application::ScreenHeight(), 480);
}

TEST_F(FrameLoopTest, AScreenshotSavesTheFrameShownAtItsTimeAndEndsTheLoop) {
    TempDirectory folder;
    const std::filesystem::path file = folder.Path() / "shot.png";
    ASSERT_TRUE(Run([](int) {}, {file, 0.3})) << error;
    EXPECT_GE(world.GetClock().realTime, 0.3);
    // Taking off the last step gives the clock one frame earlier. A clock of 0.31 after a step of
    // 0.02 stood at 0.29 before it, so no earlier frame was due.
    EXPECT_LT(world.GetClock().realTime - frameTimes.back(), 0.3)
        << "the first frame at that time, not a later one";

    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> picture(IMG_Load(file.c_str()), SDL_FreeSurface);
    ASSERT_NE(picture, nullptr) << IMG_GetError();
    ASSERT_EQ(picture->w, 270);
    ASSERT_EQ(picture->h, 480);
    auto colourAt = [&picture](int x, int y) {
        // Rows are stepped by pitch, not by width times pixel size, since SDL may pad them.
        const auto* pixel = static_cast<const Uint8*>(picture->pixels) + y * picture->pitch +
                            x * picture->format->BytesPerPixel;
        // A pixel of 3 bytes (RGB) sits at any alignment: copy exactly its bytes.
        Uint32 value = 0;
        std::memcpy(&value, pixel, picture->format->BytesPerPixel);
        Uint8 r = 0, g = 0, b = 0;
        SDL_GetRGB(value, picture->format, &r, &g, &b);
        return std::vector<int>{r, g, b};
    };
    EXPECT_EQ(colourAt(10, 10), (std::vector<int>{255, 0, 0}))
        << "the top-left of the window is the top-left";
    // Right of column 135 and below row 240 only the blue clear shows; its 0.5 of 255 is stored as
    // 128.
    EXPECT_EQ(colourAt(200, 400), (std::vector<int>{0, 0, 128}));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "shot.png.partial"));

    // A folder that does not exist: the loop still ends, and says what could not be written.
    const std::filesystem::path nowhere = folder.Path() / "missing" / "shot.png";
    world.App().quitting = false;
    EXPECT_FALSE(Run([](int) {}, {nowhere, 0}));
    EXPECT_NE(error.find(nowhere.string()), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}

}  // namespace
