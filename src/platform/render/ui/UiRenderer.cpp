/*
 * Draws the widgets of a world's canvases over the current framebuffer in one pass. Create opens
 * the font, builds the shader, the atlas and the GL buffers, and gives up at the first of the font
 * and shader steps that fails. Each Draw then paints the canvases into a CPU-side batch, orders
 * it, and only if something came out changes GL state, uploads the batch and issues one call per
 * texture run. Everything kept between frames lives in State, and all of it needs the GL context
 * to be current, also on destruction.
 */
#include "platform/render/ui/UiRenderer.h"

#include "engine_interfaces/Log.h"
#include "engine_interfaces/ui/Canvas.h"
#include "platform/core/World.h"
#include "platform/render/ui/FontFace.h"
#include "platform/render/ui/FontLocator.h"
#include "platform/render/ui/GlyphAtlas.h"
#include "platform/render/ui/QuadBatch.h"
#include "platform/render/ui/SpriteTextures.h"
#include "platform/render/ui/UiShader.h"
#include "platform/render/ui/WidgetPainter.h"
#include "platform/ui/CanvasRegistry.h"

#include <epoxy/gl.h>

#include <cstddef>

namespace engine {
namespace {

/// Puts back, when it goes, the GL state the interface pass changes.
class GlStateKeeper {
public:
    GlStateKeeper() {
        _blend = glIsEnabled(GL_BLEND);
        _depthTest = glIsEnabled(GL_DEPTH_TEST);
        _cullFace = glIsEnabled(GL_CULL_FACE);
        _scissorTest = glIsEnabled(GL_SCISSOR_TEST);
        // Colour and alpha factors are read separately because the caller may have set them apart,
        // while the pass overwrites both with one glBlendFunc.
        glGetIntegerv(GL_BLEND_SRC_RGB, &_blendSourceRgb);
        glGetIntegerv(GL_BLEND_DST_RGB, &_blendTargetRgb);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &_blendSourceAlpha);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &_blendTargetAlpha);
        glGetIntegerv(GL_CURRENT_PROGRAM, &_program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &_vertexArray);
        glGetIntegerv(GL_VIEWPORT, _viewport);
    }
    ~GlStateKeeper() {
        Set(GL_BLEND, _blend);
        Set(GL_DEPTH_TEST, _depthTest);
        Set(GL_CULL_FACE, _cullFace);
        Set(GL_SCISSOR_TEST, _scissorTest);
        glBlendFuncSeparate(static_cast<GLenum>(_blendSourceRgb), static_cast<GLenum>(_blendTargetRgb),
                            static_cast<GLenum>(_blendSourceAlpha), static_cast<GLenum>(_blendTargetAlpha));
        glUseProgram(static_cast<GLuint>(_program));
        glBindVertexArray(static_cast<GLuint>(_vertexArray));
        glViewport(_viewport[0], _viewport[1], _viewport[2], _viewport[3]);
    }
    GlStateKeeper(const GlStateKeeper&) = delete;
    GlStateKeeper& operator=(const GlStateKeeper&) = delete;

private:
    static void Set(GLenum capability, GLboolean enabled) {
        enabled ? glEnable(capability) : glDisable(capability);
    }

    GLboolean _blend, _depthTest, _cullFace, _scissorTest;
    GLint _blendSourceRgb = 0, _blendTargetRgb = 0, _blendSourceAlpha = 0, _blendTargetAlpha = 0;
    GLint _program = 0, _vertexArray = 0;
    GLint _viewport[4] = {0, 0, 0, 0};
};

/// Every active, enabled canvas of the world's scenes, in drawing order.
std::vector<Canvas*> CanvasesInOrder(World& world) {
    // The scenes are only borrowed, so the result must not outlive the world's scenes; Draw uses
    // it up within one frame.
    std::vector<const Scene*> scenes;
    for (const auto& scene : world.LoadedScenes()) {
        scenes.push_back(scene.get());
    }
    scenes.push_back(&world.PersistentScene());
    return ShownCanvases(scenes);
}

}  // namespace

// The atlas keeps a reference to the font face, so the font must stay in place for as long as the
// atlas exists.
struct UiRenderer::State {
    std::unique_ptr<FontFace> font;
    std::unique_ptr<UiShader> shader;
    std::unique_ptr<GlyphAtlas> atlas;
    SpriteTextures sprites;
    QuadBatch batch;
    FrameStats stats;
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    int viewportWidth = 0;  ///< 0 until SetViewport: the screen size is used
    int viewportHeight = 0;
    int viewportLeft = 0;

    ~State() {
        atlas.reset();
        sprites.Clear();
        // Create can drop a State whose font or shader failed, and then there are no buffers to
        // delete.
        if (vertexArray == 0) {  // failed before any GL object was made
            return;
        }
        glDeleteBuffers(1, &vertexBuffer);
        glDeleteBuffers(1, &indexBuffer);
        glDeleteVertexArrays(1, &vertexArray);
    }

    void MakeVertexArray() {
        glGenVertexArrays(1, &vertexArray);
        glGenBuffers(1, &vertexBuffer);
        glGenBuffers(1, &indexBuffer);
        glBindVertexArray(vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        // The index buffer binding is recorded in the bound vertex array, so binding that array in
        // Submit brings it back. The GL_ARRAY_BUFFER binding is not; each attribute call below
        // captures it instead.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        constexpr GLsizei stride = sizeof(UiVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, x)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, u)));
        glEnableVertexAttribArray(2);
        // Normalised, so a tint byte of 255 reaches the shader as 1.0 and 51 as 0.2.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(UiVertex, r)));
        glEnableVertexAttribArray(3);
        glVertexAttribIPointer(3, 1, GL_UNSIGNED_BYTE, stride, reinterpret_cast<void*>(offsetof(UiVertex, shading)));
        glBindVertexArray(0);
    }

    void Submit() {
        glBindVertexArray(vertexArray);
        // Must be bound again here, since the vertex array does not restore it and glBufferData
        // writes to whatever buffer is bound.
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        // Both buffers get fresh storage every frame, so they follow the batch's size and the
        // driver need not wait for draws still reading the old data.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.Vertices().size() * sizeof(UiVertex)),
                     batch.Vertices().data(), GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.Indices().size() * sizeof(uint32_t)),
                     batch.Indices().data(), GL_STREAM_DRAW);
        glActiveTexture(GL_TEXTURE0);
        for (const QuadBatch::Draw& draw : batch.Draws()) {
            glBindTexture(GL_TEXTURE_2D, draw.texture);
            // The last argument is a byte offset into the index buffer, not an index: a draw
            // starting at index 6 passes 6 × 4 = 24.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(draw.indexCount), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<uintptr_t>(draw.firstIndex) * sizeof(uint32_t)));
        }
        stats.drawCalls = static_cast<int>(batch.Draws().size());
    }
};

std::unique_ptr<UiRenderer> UiRenderer::Create(std::string& error, const Options& options) {
    auto state = std::make_unique<State>();
    // A font file given in the options is taken as it is, with face 0, and skips the search; the
    // family counts only when the file is empty.
    FontLocation location{true, options.fontFile, 0, {}, {}};
    if (options.fontFile.empty()) {
        location = LocateFont(options.fontFamily);
        if (!location.found) {
            error = location.message;
            return nullptr;
        }
    }
    state->font = FontFace::Open(location.file, location.faceIndex, error);
    if (!state->font) {
        return nullptr;
    }
    state->shader = UiShader::Create(error);
    if (!state->shader) {
        return nullptr;
    }
    // The shader, the atlas and the vertex array all make GL objects, so Create needs a current
    // context.
    state->atlas = std::make_unique<GlyphAtlas>(*state->font, options.atlasSize);
    state->MakeVertexArray();
    Log::Debug("interface font: " + location.file.string());
    return std::unique_ptr<UiRenderer>(new UiRenderer(std::move(state)));
}

UiRenderer::UiRenderer(std::unique_ptr<State> state) : _state(std::move(state)) {}

// Defined here because destroying the unique_ptr needs the complete State type.
UiRenderer::~UiRenderer() = default;

void UiRenderer::SetViewport(int widthPixels, int heightPixels, int leftPixels) {
    // A refused call leaves the previous viewport in force. Zero sizes cannot get in, because Draw
    // reads 0 as "not set".
    if (widthPixels < 1 || heightPixels < 1 || leftPixels < 0) {
        Log::Error("UiRenderer: refused viewport " + std::to_string(widthPixels) + " x " +
                   std::to_string(heightPixels) + " from " + std::to_string(leftPixels));
        return;
    }
    _state->viewportWidth = widthPixels;
    _state->viewportHeight = heightPixels;
    _state->viewportLeft = leftPixels;
}

void UiRenderer::Draw(World& world) {
    State& state = *_state;
    state.stats = {};
    state.batch.Clear();
    // Has to come before painting: the polygons keep atlas texture names and coordinates, which
    // emptying the atlas halfway through the frame would make stale.
    state.atlas->BeginFrame();
    WidgetPainter painter(*state.atlas, state.sprites, state.batch);
    for (const Canvas* canvas : CanvasesInOrder(world)) {
        painter.PaintCanvas(*canvas);
    }
    // The batch has no draws until this call, so the emptiness test below depends on it.
    state.batch.Finish();
    state.stats.quads = state.batch.PolygonCount();
    state.stats.widgets = painter.WidgetsPainted();
    const World::AppState& app = world.App();
    // Returning here leaves the pass's GL state changes undone and drawCalls at the 0 set above,
    // though quads and widgets are already counted.
    if (state.batch.Draws().empty() || app.screenWidth < 1 || app.screenHeight < 1) {
        return;
    }
    // Must be made before the first state change below; its destructor restores the saved values
    // when Draw returns.
    const GlStateKeeper keeper;
    // Width and height fall back to the screen size independently. The shader below still gets the
    // screen size, so a 1920-wide screen with an 960-wide viewport keeps its pixel coordinates and
    // is drawn at half width.
    glViewport(state.viewportLeft, 0, state.viewportWidth > 0 ? state.viewportWidth : app.screenWidth,
               state.viewportHeight > 0 ? state.viewportHeight : app.screenHeight);
    // Overlap is settled by drawing order alone, so depth values, winding or a scissor box left by
    // earlier passes must not remove any triangles.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // colours are premultiplied
    state.shader->Use(static_cast<float>(app.screenWidth), static_cast<float>(app.screenHeight));
    state.Submit();
}

const UiRenderer::FrameStats& UiRenderer::LastFrameStats() const {
    return _state->stats;
}

void UiRenderer::ClearSpriteTextures() {
    // The next Draw decodes and uploads again each sprite it shows, including those that failed
    // before.
    _state->sprites.Clear();
}

}  // namespace engine
