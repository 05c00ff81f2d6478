/*
 * Starts a private X server, a hidden window and a renderer once per suite, then gives each test a
 * camera and helpers to place meshes and read the drawn pixels back. Each stage depends on the one
 * before, so set-up stops at the first failure and tear-down runs in reverse. A missing server
 * skips the tests, while a missing window or renderer fails them.
 */
#include "render/scene/SceneDrawFixture.h"

#include "engine_interfaces/Application.h"

#include <epoxy/gl.h>

#include <cmath>

namespace scene_draw_test {

std::unique_ptr<window_test::XvfbServer> SceneDrawFixture::server;
std::unique_ptr<engine::SdlWindow> SceneDrawFixture::window;
std::unique_ptr<engine::Renderer> SceneDrawFixture::renderer;
std::string SceneDrawFixture::unavailable;
std::string SceneDrawFixture::setUpError;

Rgb Frame::At(int x, int y) const {
    // Four bytes per pixel, rows from the bottom up: (120, 160) in a frame 240 wide starts at (160
    // × 240 + 120) × 4 = 154080. The caller must keep x and y inside the frame.
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2]};
}

Rgb Frame::AtWorld(const engine::Camera& camera, const engine::Vector3& point) const {
    const engine::Vector3 screen = camera.WorldToScreenPoint(point);
    return At(static_cast<int>(std::lround(screen.x)), static_cast<int>(std::lround(screen.y)));
}

void SceneDrawFixture::SetUpTestSuite() {
    server = window_test::XvfbServer::Start(unavailable);
    if (!server) {
        return;
    }
    // Has to come before the window is opened, so that it opens on this server's display.
    server->UseInThisProcess();
    engine::WindowSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.hidden = true;
    window = engine::SdlWindow::Open(settings, setUpError);
    if (window) {
        renderer = engine::Renderer::Create(setUpError);
    }
}

void SceneDrawFixture::TearDownTestSuite() {
    // The renderer goes first, while the window's OpenGL context still exists, and the server
    // last, after its client has gone.
    renderer.reset();
    window.reset();
    server.reset();
}

void SceneDrawFixture::SetUp() {
    if (!server) {
        GTEST_SKIP() << "no X server could be started for the drawing tests: " << unavailable;
    }
    ASSERT_TRUE(window && renderer) << setUpError;
    // Pixel positions are worked out from kWidth, so the drawable must really be that wide.
    ASSERT_EQ(window->DrawableWidth(), kWidth);
    engine::Application::SetScreenSize(kWidth, kHeight);
    camera = engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
    PlaceCamera({0, 0, -10}, {0, 0, 0});
}

engine::MeshRenderer* SceneDrawFixture::AddMesh(engine::PrimitiveShape shape, const engine::Vector3& position,
                                                const engine::Vector3& size, const engine::Vector4& color) {
    engine::GameObject* object = engine::GameObject::Create("Mesh");
    object->GetTransform().SetPosition(position);
    auto* mesh = object->AddComponent<engine::MeshRenderer>();
    mesh->SetShape(shape);
    mesh->SetSize(size);
    mesh->SetColor(color);
    return mesh;
}

void SceneDrawFixture::PlaceCamera(const engine::Vector3& position, const engine::Vector3& degrees) {
    camera->GetTransform().SetPosition(position);
    camera->GetTransform().SetEulerAngles(degrees);
}

Frame SceneDrawFixture::DrawFrame(engine::Renderer* with) {
    engine::Renderer& drawing = with ? *with : *renderer;
    drawing.SetViewport(kWidth, kHeight);
    drawing.DrawScene(world, *camera);
    Frame frame{kWidth, kHeight, std::vector<uint8_t>(static_cast<size_t>(kWidth * kHeight * 4))};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The frame has been drawn but not swapped, so it is still in the back buffer.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, frame.rgba.data());
    return frame;
}

}  // namespace scene_draw_test
