#pragma once
// The scene renderer: draws a World's meshes, particles and lines through OpenGL 3.3 core on
// the GL context that is current when it is created and when it draws.
//
// Each frame the window backend calls DrawScene(world, camera) after the World's StepFrame and
// before the interface is drawn on top. DrawScene clears colour, depth and stencil, then draws:
//   1. opaque meshes, one instanced draw per batch of one mesh shape (and texture);
//   2. their planar shadows on the ground plane (y = 0), each pixel darkened once;
//   3. transparent meshes (colour alpha below 1: fades), batches far to near, instances in a
//      batch back to front, without writing depth;
//   4. lines (one draw per line texture) and particles (one draw per blend mode).
// It leaves depth and stencil testing off, alpha blending on and no program bound, so screen
// space drawing can follow directly.
//
// Lighting: one directional light plus ambient (Options). Meshes whose top is not above the
// ground plane, and flat meshes (plane, disc, ring), cast no shadow.
//
// Lines are widened to their pixel width as seen by the camera drawn with (the battle's line
// camera is a child of the main camera with its view, so the two agree).
//
// Ownership: the renderer owns its GL objects (buffers, shaders, textures) and releases them in
// its destructor, which must run while the same context is current. It keeps no pointer into
// the World between frames.

#include "engine_interfaces/Camera.h"
#include "engine_interfaces/Math.h"

#include <memory>
#include <string>

namespace engine {

class World;

/// Counters of the last DrawScene.
struct RenderStats {
    int drawCalls = 0;      ///< glDraw* calls issued (shadows included)
    int meshInstances = 0;  ///< mesh renderers drawn (after culling; shadows not counted)
    int meshBatches = 0;    ///< instanced mesh draws, opaque and transparent
    int shadowCasters = 0;  ///< instances drawn into the shadow pass
    int particles = 0;      ///< particle billboards drawn
    int lineSegments = 0;   ///< line segments drawn
};

class Renderer {
public:
    struct Options {
        /// [world direction] the way the light travels (toward the ground); need not be unit.
        Vector3 lightDirection{0.35f, -1.0f, 0.45f};
        /// RGB 0..1: light on a surface facing it, added to the ambient part.
        Vector3 lightColor{0.65f, 0.65f, 0.62f};
        /// RGB 0..1: light everywhere.
        Vector3 ambientColor{0.45f, 0.46f, 0.5f};
        /// 0..1: how much a shadow darkens the ground (0: no shadows drawn).
        float shadowStrength = 0.35f;
        /// RGBA 0..1: what the framebuffer is cleared to.
        Vector4 clearColor{0.42f, 0.55f, 0.68f, 1.0f};
    };

    /// Makes a renderer on the current GL context (needs OpenGL 3.3 core).
    ///  [out] error  one line why it failed: bad options (a zero light direction, a shadow
    ///               strength outside 0..1), no GL 3.3 context, a shader that does not build
    ///               (with the compiler's log)
    /// Returns null on failure, with `error` set.
    static std::unique_ptr<Renderer> Create(std::string& error, const Options& options);
    static std::unique_ptr<Renderer> Create(std::string& error) { return Create(error, Options{}); }
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// [pixels] the part of the default framebuffer to draw into: `widthPixels` x
    /// `heightPixels` from `leftPixels` along its bottom edge (the game's part of the window's
    /// drawable, which a high-DPI window makes larger than its size in screen points). Only that
    /// part is cleared. Until set, the World's Application screen size is used. Sizes < 1 and
    /// a negative left are refused (logged).
    void SetViewport(int widthPixels, int heightPixels, int leftPixels = 0);

    /// Draws every active, enabled MeshRenderer, ParticleSystem and drawn LineRenderer of the
    /// world's loaded scenes and its persistent scene, as seen from `camera`.
    void DrawScene(World& world, const Camera& camera);

    /// Counters of the last DrawScene (all zero before the first one).
    const RenderStats& Stats() const;

private:
    struct State;
    explicit Renderer(std::unique_ptr<State> state);
    std::unique_ptr<State> _state;
};

}  // namespace engine
