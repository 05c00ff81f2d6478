/*
 * Owns the scene and interface renderers and runs them in order for each frame. Draw works out the
 * game's column, gives both renderers the same viewport, clears the whole framebuffer and then
 * draws the scene and the interface.
 */
#include "platform/sdl/WorldDrawer.h"

#include "engine_interfaces/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/ui/UiRenderer.h"
#include "platform/sdl/PortraitArea.h"

#include <epoxy/gl.h>

namespace engine {

std::unique_ptr<WorldDrawer> WorldDrawer::Create(std::string& error) {
    std::unique_ptr<Renderer> scene = Renderer::Create(error);
    if (!scene) {
        // The failed Create has been given `error` to fill, so nothing is added here.
        return nullptr;
    }
    std::unique_ptr<UiRenderer> ui = UiRenderer::Create(error);
    if (!ui) {
        return nullptr;
    }
    return std::unique_ptr<WorldDrawer>(new WorldDrawer(std::move(scene), std::move(ui)));
}

WorldDrawer::WorldDrawer(std::unique_ptr<Renderer> scene, std::unique_ptr<UiRenderer> ui)
    : _scene(std::move(scene)), _ui(std::move(ui)) {}

// Defined here, where both renderers are complete types; the header only declares them, and
// unique_ptr cannot delete an incomplete type.
WorldDrawer::~WorldDrawer() = default;

void WorldDrawer::Draw(World& world, int widthPixels, int heightPixels) {
    const PortraitArea game = PortraitArea::Of(widthPixels, heightPixels);
    _scene->SetViewport(game.width, game.height, game.left);
    _ui->SetViewport(game.width, game.height, game.left);
    // The bars, and the game's column when no camera draws the scene over it.
    glViewport(0, 0, widthPixels, heightPixels);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (const Camera* camera = Camera::Main()) {
        _scene->DrawScene(world, *camera);
    }
    _ui->Draw(world);
}

}  // namespace engine
