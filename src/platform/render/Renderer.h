#pragma once
// The scene renderer: draws a World's meshes, particles and lines through OpenGL 3.3 core on
// the GL context that is current when it is created and when it draws.
//
// Each frame the window backend calls DrawScene(world, camera) after the World's StepFrame and
// before the interface is drawn on top. DrawScene clears colour and depth, draws the opaque
// meshes (one instanced draw per batch of identical mesh shape), their planar ground shadows,
// the transparent meshes back to front, the lines and then the particles. It leaves depth
// testing off and alpha blending on, so screen-space drawing can follow directly.
//
// Ownership: the renderer owns its GL objects (buffers, shaders, textures) and releases them in
// its destructor, which must run while the same context is current. It keeps no pointer into
// the World between frames.

#include "engine_interfaces/Camera.h"

#include <memory>
#include <string>

namespace engine {

class World;

/// Counters of the last DrawScene.
struct RenderStats {
    int drawCalls = 0;      ///< glDraw* calls issued
    int meshInstances = 0;  ///< mesh renderers drawn (shadows not counted)
    int batches = 0;        ///< instanced batches of meshes (opaque + transparent)
    int particles = 0;      ///< particle billboards drawn
    int lineSegments = 0;   ///< line segments drawn
};

class RendererBackend;

class Renderer {
public:
    /// Makes a renderer on the current GL context (needs OpenGL 3.3 core).
    ///  [out] error  why it failed: no context, too old a GL version, a shader that failed
    ///               to compile (with the compiler's log)
    /// Returns null on failure, with `error` set.
    static std::unique_ptr<Renderer> Create(std::string& error);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// [pixels] the size of the default framebuffer to draw into (the window's drawable size,
    /// which a high-DPI window makes larger than its size in screen points). Until set, the
    /// World's Application screen size is used. Values < 1 are refused (logged).
    void SetViewport(int widthPixels, int heightPixels);

    /// Draws every active, enabled MeshRenderer, ParticleSystem and line renderer of the
    /// world's loaded scenes as seen from `camera` (whose projection follows the screen aspect).
    void DrawScene(World& world, const Camera& camera);

    /// Counters of the last DrawScene (all zero before the first one).
    const RenderStats& Stats() const;

private:
    explicit Renderer(std::unique_ptr<RendererBackend> backend);
    std::unique_ptr<RendererBackend> _backend;
};

}  // namespace engine
