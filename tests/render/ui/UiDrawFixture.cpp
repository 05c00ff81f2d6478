/*
 * Supplies the shared display, window and renderer of the drawing tests, along with helpers that
 * build widgets and read back what was drawn. SetUpTestSuite creates the three in order of
 * dependence, and SetUp decides for each test whether to skip, fail or run. A test then builds a
 * canvas and widgets, calls DrawFrame and examines the returned Frame with At and Count.
 */
#include "render/ui/UiDrawFixture.h"

#include "engine_interfaces/Application.h"
#include "engine_interfaces/ui/Canvas.h"

#include <epoxy/gl.h>

#include <algorithm>

namespace ui_draw_test {

std::unique_ptr<window_test::XvfbServer> UiDrawFixture::server;
std::unique_ptr<engine::SdlWindow> UiDrawFixture::window;
std::unique_ptr<engine::UiRenderer> UiDrawFixture::renderer;
std::string UiDrawFixture::unavailable;
std::string UiDrawFixture::setUpError;

namespace {

constexpr int kWindowSide = 400;

}  // namespace

Rgb Frame::At(int x, int y) const {
    // Four bytes for each pixel, row after row from the bottom. In a frame 400 wide, pixel (3, 2)
    // starts at (2 × 400 + 3) × 4 = 3212. The position must lie inside the frame; Count ensures
    // this by clipping first.
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2]};
}

int Frame::Count(const engine::Rect& area, const std::function<bool(const Rgb&)>& test) const {
    int count = 0;
    // Bounds are cut to whole pixels and the upper ones are exclusive, so an area from (10, 10) to
    // (20, 20) has 100 pixels. An area outside the frame gives 0.
    const int minX = std::max(0, static_cast<int>(area.min.x));
    const int minY = std::max(0, static_cast<int>(area.min.y));
    const int maxX = std::min(width, static_cast<int>(area.max.x));
    const int maxY = std::min(height, static_cast<int>(area.max.y));
    for (int y = minY; y < maxY; ++y) {
        for (int x = minX; x < maxX; ++x) {
            count += test(At(x, y)) ? 1 : 0;
        }
    }
    return count;
}

int Frame::Count(const std::function<bool(const Rgb&)>& test) const {
    return Count({{0, 0}, {static_cast<float>(width), static_cast<float>(height)}}, test);
}

bool IsLit(const Rgb& pixel) {
    // The margin keeps nearly black pixels from counting as drawn: (8, 8, 8) is dark, (9, 8, 8) is
    // lit.
    return pixel.r + pixel.g + pixel.b > 24;
}

void UiDrawFixture::SetUpTestSuite() {
    server = window_test::XvfbServer::Start(unavailable);
    // Leaves window and renderer null as well. SetUp checks the server first, so this case skips
    // and does not fail.
    if (!server) {
        return;
    }
    // Has to come before the window is opened, so that the window lands on this private display.
    server->UseInThisProcess();
    engine::WindowSettings settings;
    settings.width = kWindowSide;
    settings.height = kWindowSide;
    settings.hidden = true;
    window = engine::SdlWindow::Open(settings, setUpError);
    if (window) {
        renderer = engine::UiRenderer::Create(setUpError);
    }
}

void UiDrawFixture::TearDownTestSuite() {
    // The reverse of the order of creation: the renderer goes while the window's GL context still
    // exists, and the window while its display still runs.
    renderer.reset();
    window.reset();
    server.reset();
}

// A machine without an X server skips the tests, but a window or renderer that fails on a working
// display is an error. In both cases the test body does not run, so it can use the window and
// renderer without checking them.
void UiDrawFixture::SetUp() {
    if (!server) {
        GTEST_SKIP() << "no X server could be started for the drawing tests: " << unavailable;
    }
    ASSERT_TRUE(window && renderer) << setUpError;
    engine::Application::SetScreenSize(Width(), Height());
}

int UiDrawFixture::Width() const {
    // Size in real pixels as the window reports it, which need not be the size asked for in the
    // settings.
    return window->DrawableWidth();
}

int UiDrawFixture::Height() const {
    return window->DrawableHeight();
}

engine::GameObject* UiDrawFixture::MakeCanvas(int order) {
    engine::GameObject* canvasObject = engine::GameObject::Create("Canvas");
    canvasObject->AddComponent<engine::Canvas>()->SetOrder(order);
    return canvasObject;
}

engine::GameObject* UiDrawFixture::MakeWidget(const std::string& name, engine::GameObject* parent,
                                              engine::Vector2 centre, engine::Vector2 size) {
    engine::GameObject* object = engine::GameObject::Create(name, parent);
    // The anchors and pivot are left at their defaults, on which the meaning of centre and size
    // depends.
    auto* rect = object->AddComponent<engine::LayoutRect>();
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(centre);
    return object;
}

Frame UiDrawFixture::DrawFrame() {
    glViewport(0, 0, Width(), Height());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    renderer->Draw(world);
    // The buffer gets its full size first, because glReadPixels writes through the bare pointer.
    Frame frame{Width(), Height(), std::vector<uint8_t>(static_cast<size_t>(Width() * Height() * 4))};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The frame is read from the back buffer before any swap, since a swap leaves the contents of
    // that buffer undefined.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, Width(), Height(), GL_RGBA, GL_UNSIGNED_BYTE, frame.rgba.data());
    return frame;
}

}  // namespace ui_draw_test
