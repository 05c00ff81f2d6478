#pragma once
// Draws one frame of a World on the current GL context: the 3D scene through the main camera,
// then the interface on top, in the game's upright column of the framebuffer (PortraitArea.h)
// with black bars beside it. With no main camera (start-up screens) the frame is cleared to
// black under the interface.

#include <memory>
#include <string>

namespace engine {

class Renderer;
class UiRenderer;
class World;

class WorldDrawer {
public:
    /// Makes both renderers on the current GL context.
    ///  [out] error  the first renderer's reason for failing (a missing font, a shader)
    /// Returns null on failure, with `error` set.
    static std::unique_ptr<WorldDrawer> Create(std::string& error);
    /// Frees the renderers' GL objects; the context must still be current.
    ~WorldDrawer();
    WorldDrawer(const WorldDrawer&) = delete;
    WorldDrawer& operator=(const WorldDrawer&) = delete;

    /// Draws `world` into the default framebuffer of `widthPixels` x `heightPixels`.
    void Draw(World& world, int widthPixels, int heightPixels);

private:
    WorldDrawer(std::unique_ptr<Renderer> scene, std::unique_ptr<UiRenderer> ui);

    std::unique_ptr<Renderer> _scene;
    std::unique_ptr<UiRenderer> _ui;
};

}  // namespace engine
