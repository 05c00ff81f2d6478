#pragma once
// Scenes drawn by the Renderer into a hidden window on a private Xvfb display (Mesa's software
// OpenGL) and read back pixel by pixel. Display, window and renderer are made once per suite;
// each test has its own World whose screen is the window, and a camera at (0, 0, -10)
// looking along +z.

#include "engine_interfaces/Camera.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/MeshRenderer.h"
#include "platform/core/World.h"
#include "platform/render/Renderer.h"
#include "platform/sdl/SdlWindow.h"
#include "window/XvfbServer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace scene_draw_test {

struct Rgb {
    int r, g, b;
    int Sum() const { return r + g + b; }
};

/// The back buffer after a draw, origin at the bottom-left as in screen space.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    Rgb At(int x, int y) const;
    /// The pixel where the world point appears.
    Rgb AtWorld(const engine::Camera& camera, const engine::Vector3& point) const;
};

class SceneDrawFixture : public testing::Test {
protected:
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 320;

    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    /// A mesh on a new root object at `position`.
    engine::MeshRenderer* AddMesh(engine::PrimitiveShape shape, const engine::Vector3& position,
                                  const engine::Vector3& size, const engine::Vector4& color);
    /// Puts the camera at `position` with Euler angles `degrees`.
    void PlaceCamera(const engine::Vector3& position, const engine::Vector3& degrees);
    /// Draws the world with `with` (the suite's renderer by default) and reads the frame back.
    Frame DrawFrame(engine::Renderer* with = nullptr);

    static std::unique_ptr<window_test::XvfbServer> server;
    static std::unique_ptr<engine::SdlWindow> window;
    static std::unique_ptr<engine::Renderer> renderer;
    static std::string unavailable;  ///< why no display could be had (the tests skip)
    static std::string setUpError;   ///< why the window or renderer failed (the tests fail)

    engine::World world;
    engine::Camera* camera = nullptr;
};

}  // namespace scene_draw_test
