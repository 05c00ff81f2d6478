#pragma once
// The GL passes of the scene renderer: draws what a SceneCollector gathered, in the order and
// with the states Renderer.h describes, and counts its draw calls.

#include "platform/render/GlProgram.h"
#include "platform/render/MeshGeometry.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneCollector.h"
#include "platform/render/StreamBuffer.h"
#include "platform/render/TextureCache.h"

#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <vector>

namespace engine {

class SceneDrawer {
public:
    /// Builds the programs and buffers on the current context; null with `error` set when a
    /// program does not build.
    static std::unique_ptr<SceneDrawer> Create(const Renderer::Options& options, std::string& error);
    ~SceneDrawer();
    SceneDrawer(const SceneDrawer&) = delete;
    SceneDrawer& operator=(const SceneDrawer&) = delete;

    /// Draws the gathered frame into the bound framebuffer over `width` × `height` pixels from
    /// `left` along its bottom edge; the rest of the framebuffer is left as it is.
    void Draw(const SceneCollector& scene, const MeshLibrary& meshes, const TextureCache& textures, int left,
              int width, int height, RenderStats& stats);

private:
    explicit SceneDrawer(const Renderer::Options& options);
    bool _build(std::string& error);
    void _setUpVertexArrays();

    void _drawOpaque(const SceneCollector& scene, const MeshLibrary& meshes, const TextureCache& textures);
    void _drawShadows(const SceneCollector& scene);
    void _drawTransparent(const SceneCollector& scene, const MeshLibrary& meshes,
                          const TextureCache& textures);
    void _drawLines(const SceneCollector& scene, const TextureCache& textures);
    void _drawParticles(const SceneCollector& scene);
    /// One instanced draw per batch, with its culling, winding and texture.
    void _drawMeshes(const std::vector<MeshBatch>& batches, const MeshLibrary& meshes,
                     const TextureCache& textures);
    /// One instanced draw of a batch's first `count` instances with the bound program.
    void _drawBatch(const MeshBatch& batch, int count);
    void _useMeshProgram(const SceneView& view, float alphaCutout);
    static void _restoreState();

    Renderer::Options _options;
    RenderStats* _stats = nullptr;  ///< during Draw only
    GlProgram _mesh, _shadow, _particle, _line;
    GLuint _meshArray = 0, _particleArray = 0, _lineArray = 0;
    GLuint _corners = 0;  ///< the particle quad
    std::unique_ptr<MeshGeometry> _geometry;
    StreamBuffer _instances, _particles, _lineVertices;
};

}  // namespace engine
