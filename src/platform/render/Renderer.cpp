/*
 * Ties the gathering of a scene to its drawing behind a small public class. Create checks the
 * options, then the GL context, then builds the drawer, and only a complete set becomes a
 * Renderer. After that each DrawScene has the collector walk the world and hands the result to the
 * drawer, which also receives the counters that Stats returns. The mesh library and texture cache
 * live in State and are shared by both steps from frame to frame.
 */
#include "platform/render/Renderer.h"

#include "engine_interfaces/Log.h"
#include "platform/core/World.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/SceneCollector.h"
#include "platform/render/SceneDrawer.h"
#include "platform/render/TextureCache.h"

#include <epoxy/gl.h>
#include <glm/geometric.hpp>

#include <cmath>
#include <string>

namespace engine {

// Member order matters: the collector is constructed with references to meshes and textures, so
// they are declared before it and destroyed after it.
struct Renderer::State {
    explicit State(std::unique_ptr<SceneDrawer> sceneDrawer) : drawer(std::move(sceneDrawer)) {}

    MeshLibrary meshes;
    TextureCache textures;
    SceneCollector collector{meshes, textures};
    std::unique_ptr<SceneDrawer> drawer;
    RenderStats stats;
    int viewportWidth = 0;  ///< 0: the screen size
    int viewportHeight = 0;
    int viewportLeft = 0;
};

namespace {

/// Empty when the current context can run the renderer, else why not.
std::string ContextProblem() {
    // Tested first, because the message below builds a string from the same call and a null
    // pointer there would be undefined behaviour.
    if (glGetString(GL_VERSION) == nullptr) {
        return "no current OpenGL context";
    }
    // epoxy gives the version as ten times major plus minor, so 3.3 is 33 and 4.1 is 41. An OpenGL
    // ES context is turned down whatever its number.
    if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 33) {
        return std::string("OpenGL 3.3 core is needed, the context has ") +
               reinterpret_cast<const char*>(glGetString(GL_VERSION));
    }
    return {};
}

/// Empty when the options can be drawn with, else what is wrong with them.
std::string OptionsProblem(const Renderer::Options& options) {
    const Vector3& light = options.lightDirection;
    if (!std::isfinite(light.x) || !std::isfinite(light.y) || !std::isfinite(light.z) ||
        glm::length(light) == 0) {
        return "the light direction must be a finite vector other than zero";
    }
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (!(options.shadowStrength >= 0 && options.shadowStrength <= 1)) {
        return "the shadow strength must lie in 0..1";
    }
    return {};
}

}  // namespace

std::unique_ptr<Renderer> Renderer::Create(std::string& error, const Options& options) {
    // The options need no GL, so they are judged before the context is touched. On success `error`
    // keeps whatever it held.
    if (const std::string wrong = OptionsProblem(options); !wrong.empty()) {
        error = "scene renderer: " + wrong;
        return nullptr;
    }
    const std::string problem = ContextProblem();
    if (!problem.empty()) {
        error = "scene renderer: " + problem;
        return nullptr;
    }
    std::string buildError;
    std::unique_ptr<SceneDrawer> drawer = SceneDrawer::Create(options, buildError);
    if (!drawer) {
        error = "scene renderer: " + buildError;
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<Renderer>(new Renderer(std::make_unique<State>(std::move(drawer))));
}

Renderer::Renderer(std::unique_ptr<State> state) : _state(std::move(state)) {}

// Defined here, where State is complete, since the header only declares it and unique_ptr needs
// the full type to delete it.
Renderer::~Renderer() = default;

void Renderer::SetViewport(int widthPixels, int heightPixels, int leftPixels) {
    // A refused call returns before any field changes, so the previous viewport stays in force.
    if (widthPixels < 1 || heightPixels < 1 || leftPixels < 0) {
        Log::Error("Renderer: viewport " + std::to_string(widthPixels) + " x " +
                   std::to_string(heightPixels) + " from " + std::to_string(leftPixels) +
                   " refused; both sides must be at least 1 pixel, the left edge at least 0");
        return;
    }
    _state->viewportWidth = widthPixels;
    _state->viewportHeight = heightPixels;
    _state->viewportLeft = leftPixels;
}

void Renderer::DrawScene(World& world, const Camera& camera) {
    const World::AppState& app = world.App();
    // SetViewport stores no size below 1, so 0 can only mean that none was set.
    const int width = _state->viewportWidth > 0 ? _state->viewportWidth : app.screenWidth;
    const int height = _state->viewportHeight > 0 ? _state->viewportHeight : app.screenHeight;
    // Line widths and mesh sizes are measured on the application's screen size, even when the
    // viewport has more pixels.
    _state->collector.Collect(world, camera, Vector2(app.screenWidth, app.screenHeight));
    _state->drawer->Draw(_state->collector, _state->meshes, _state->textures, _state->viewportLeft, width,
                         height, _state->stats);
}

// The reference is to the live counters, so copy them to compare one frame with the next.
const RenderStats& Renderer::Stats() const {
    return _state->stats;
}

}  // namespace engine
