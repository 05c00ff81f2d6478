#pragma once
// Widgets drawn by the UiRenderer into a hidden window on a private Xvfb display and read back
// pixel by pixel. The display, window and renderer are made once per test suite; every test
// has its own World with a screen the size of the window.

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/ui/LayoutRect.h"
#include "platform/core/World.h"
#include "platform/render/ui/UiRenderer.h"
#include "platform/sdl/SdlWindow.h"
#include "window/XvfbServer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui_draw_test {

struct Rgb {
    int r, g, b;
};

/// What the back buffer held after a draw, origin at the bottom-left as in screen space.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    Rgb At(int x, int y) const;
    /// Pixels of `area` (clipped to the frame) for which `test` holds.
    int Count(const engine::Rect& area, const std::function<bool(const Rgb&)>& test) const;
    /// The same over the whole frame.
    int Count(const std::function<bool(const Rgb&)>& test) const;
};

bool IsLit(const Rgb& pixel);

class UiDrawFixture : public testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    /// A canvas (no scaler: one reference unit is one pixel) as a root object.
    engine::GameObject* MakeCanvas(int order = 0);
    /// A widget object under `parent` with its rectangle's centre at `centre` from the parent's
    /// centre, `size` large.
    engine::GameObject* MakeWidget(const std::string& name, engine::GameObject* parent, engine::Vector2 centre,
                                   engine::Vector2 size);
    /// Clears the frame to black, draws the world's interface and reads the frame back.
    Frame DrawFrame();

    int Width() const;
    int Height() const;

    static std::unique_ptr<window_test::XvfbServer> server;
    static std::unique_ptr<engine::SdlWindow> window;
    static std::unique_ptr<engine::UiRenderer> renderer;
    static std::string unavailable;  ///< why no display could be had (the tests skip)
    static std::string setUpError;   ///< why the window or renderer failed (the tests fail)

    engine::World world;
};

}  // namespace ui_draw_test
