// A window held sideways: the game keeps its upright screen whole in the middle, with black
// bars at the sides, and a click on a button lands on it through the same placement.

#include "window/XvfbServer.h"

#include "platform/TempDirectory.h"
#include "platform/sdl/PortraitArea.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using engine::PortraitArea;

TEST(PortraitArea, AWindowWiderThanATabletShowsTheGameInTheMiddleAndAnUprightOneWhole) {
    const struct {
        int width, height;
        PortraitArea area;
    } cases[] = {
        {540, 960, {0, 540, 960}},     // a phone
        {768, 1024, {0, 768, 1024}},   // a tablet, the widest shape shown whole
        {800, 600, {175, 450, 600}},   // sideways
        {1280, 720, {370, 540, 720}},  // a wide desktop window
        {1000, 1000, {125, 750, 1000}},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(PortraitArea::Of(entry.width, entry.height), entry.area)
            << entry.width << "x" << entry.height;
    }
}

/// The colour of pixel (x, y) of an ARGB8888 picture, as 0xRRGGBB.
uint32_t PixelAt(const SDL_Surface& picture, int x, int y) {
    const auto* row =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(picture.pixels) + y * picture.pitch);
    return row[x] & 0xFFFFFFu;
}

TEST(LandscapeWindow,
     TheHomeButtonInTheMiddleColumnOfAnEightHundredBySixHundredWindowOpensTheStageSelection) {
    std::unique_ptr<window_test::XvfbServer> server;
    START_XVFB_OR_SKIP(server);
    const testing_support::TempDirectory folder;
    const std::string log = (folder.Path() / "log").string();
    const std::string picture = (folder.Path() / "shown.png").string();
    // The home button's middle in window points: the upright column is 450 x 600 from x 175;
    // the button stands 420 + 150 / 2 reference units above the bottom of a canvas 1242 wide.
    const int x = 400;
    const int y = 600 - (420 + 75) * 450 / 1242;
    // Click there until the game says it has gone to the stage selection (the logo and the
    // start-up load come first and take no clicks), then photograph the window.
    const std::string script = "SDL_AUDIODRIVER=dummy " + std::string(ARMORFRONT_BINARY) +
                               " --log --window 800x600 --data-dir " + (folder.Path() / "data").string() +
                               " 2>" + log + " & game=$!; " +
                               "window=$(xdotool search --sync --name '^Armorfront$' | head -1); "
                               "for i in $(seq 120); do grep -q 'GameStage:GameLoading->BattleStage' " +
                               log +
                               " && break; "
                               "xdotool mousemove --window $window " +
                               std::to_string(x) + " " + std::to_string(y) +
                               " click 1; sleep 0.25; done; "
                               "sleep 0.5; import -window $window " +
                               picture +
                               "; kill $game; wait $game; "
                               "grep -q 'GameStage:GameLoading->BattleStage' " +
                               log;
    ASSERT_EQ(window_test::RunOnDisplay(*server, script), 0) << testing_support::ReadFile(log);

    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> loaded(IMG_Load(picture.c_str()),
                                                                    SDL_FreeSurface);
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> shown(
        SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0), SDL_FreeSurface);
    ASSERT_NE(shown, nullptr) << SDL_GetError();
    ASSERT_EQ(shown->w, 800);
    for (const int barX : {5, 170, 630, 795}) {
        EXPECT_EQ(PixelAt(*shown, barX, 300), 0u) << "the bar at x " << barX << " is black";
    }
    EXPECT_NE(PixelAt(*shown, 400, 300), 0u) << "the stage selection fills the middle";
}

}  // namespace
