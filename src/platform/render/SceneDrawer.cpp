/*
 * Turns one gathered frame into GL calls: it clears the scene's part of the framebuffer, then runs
 * opaque, shadow, transparent, line and particle passes over shared depth and stencil buffers.
 * Create compiles the programs and records the vertex arrays once; Draw then uploads the instance
 * data and points attributes at the slice each batch needs. The three mesh passes share one vertex
 * array and one instance upload, so they must run before the line pass binds another array. A pass
 * may return early, so each sets the blend and depth-write state it needs. The passes count into
 * the caller's stats through _stats, which is set only while Draw runs.
 */
#include "platform/render/SceneDrawer.h"

#include "platform/render/SceneShaders.h"

#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cstddef>
#include <cstdint>

namespace engine {
namespace {

const void* ByteOffset(size_t bytes) {
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(bytes));
}

/// Points the per-instance mesh attributes (3..10) at instance `first` of the bound buffer.
void PointMeshInstances(size_t first) {
    const GLsizei stride = sizeof(MeshInstance);
    const size_t base = first * sizeof(MeshInstance);
    // A mat4 input takes four consecutive locations, one per column: column 2 goes to location 5,
    // two Vector4 past the start of `model`.
    for (int column = 0; column < 4; ++column) {
        glVertexAttribPointer(3 + column, 4, GL_FLOAT, GL_FALSE, stride,
                              ByteOffset(base + offsetof(MeshInstance, model) + sizeof(Vector4) * column));
    }
    // Normal columns are stored a Vector4 apart but read as three floats, so the fourth component
    // is skipped.
    for (int column = 0; column < 3; ++column) {
        glVertexAttribPointer(
            7 + column, 3, GL_FLOAT, GL_FALSE, stride,
            ByteOffset(base + offsetof(MeshInstance, normalColumns) + sizeof(Vector4) * column));
    }
    glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride,
                          ByteOffset(base + offsetof(MeshInstance, color)));
}

/// Points the per-instance particle attributes (1, 2) at particle `first` of the bound buffer.
void PointParticles(size_t first) {
    const GLsizei stride = sizeof(ParticleInstance);
    const size_t base = first * sizeof(ParticleInstance);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                          ByteOffset(base + offsetof(ParticleInstance, position)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          ByteOffset(base + offsetof(ParticleInstance, color)));
}

// Uses unit 0, the unit the mesh and line programs' uTexture is set to. Id 0 gives the white
// texture, which leaves the vertex or instance colour unchanged.
void BindTexture(const TextureCache& textures, int id) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures.Name(id));
}

}  // namespace

static_assert(offsetof(ParticleInstance, size) == offsetof(ParticleInstance, position) + sizeof(Vector3),
              "the shader reads centre and size as one vec4");

SceneDrawer::SceneDrawer(const Renderer::Options& options) : _options(options) {}

std::unique_ptr<SceneDrawer> SceneDrawer::Create(const Renderer::Options& options, std::string& error) {
    // The drawer is owned from the start, so a failed build destroys it on return. The destructor
    // copes with the half-built state: names still 0 are ignored by the glDelete calls and
    // _geometry is null.
    std::unique_ptr<SceneDrawer> drawer(new SceneDrawer(options));
    if (!drawer->_build(error)) {
        return nullptr;
    }
    return drawer;
}

SceneDrawer::~SceneDrawer() {
    // Members are destroyed only after this body, so the reset makes the geometry, which was given
    // _meshArray, go before that array is deleted.
    _geometry.reset();
    glDeleteBuffers(1, &_corners);
    const GLuint arrays[] = {_meshArray, _particleArray, _lineArray};
    glDeleteVertexArrays(3, arrays);
}

bool SceneDrawer::_build(std::string& error) {
    using namespace shaders;
    // Stops at the first program that fails, so `error` comes from that one and no vertex arrays
    // are made.
    if (!_mesh.Build("mesh", kMeshVertex, kMeshFragment, error) ||
        !_shadow.Build("shadow", kShadowVertex, kShadowFragment, error) ||
        !_particle.Build("particle", kParticleVertex, kParticleFragment, error) ||
        !_line.Build("line", kLineVertex, kLineFragment, error)) {
        return false;
    }
    _setUpVertexArrays();
    return true;
}

void SceneDrawer::_setUpVertexArrays() {
    glGenVertexArrays(1, &_meshArray);
    glGenVertexArrays(1, &_particleArray);
    glGenVertexArrays(1, &_lineArray);

    _geometry = std::make_unique<MeshGeometry>(_meshArray);
    glBindVertexArray(_meshArray);
    glBindBuffer(GL_ARRAY_BUFFER, _instances.Name());
    // Divisor 1 advances these once per instance instead of once per vertex. Only that and the
    // enabling are recorded here; the pointers follow in _drawBatch, since they change with each
    // batch.
    for (GLuint attribute = 3; attribute <= 10; ++attribute) {
        glEnableVertexAttribArray(attribute);
        glVertexAttribDivisor(attribute, 1);
    }

    const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};  // a triangle strip
    glGenBuffers(1, &_corners);
    glBindVertexArray(_particleArray);
    glBindBuffer(GL_ARRAY_BUFFER, _corners);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // Captures _corners for attribute 0, so binding the particle buffer next does not redirect it.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, _particles.Name());
    for (GLuint attribute = 1; attribute <= 2; ++attribute) {
        glEnableVertexAttribArray(attribute);
        glVertexAttribDivisor(attribute, 1);
    }

    glBindVertexArray(_lineArray);
    glBindBuffer(GL_ARRAY_BUFFER, _lineVertices.Name());
    // Line pointers can stay fixed at vertex 0, because _drawLines selects a range through the
    // first-vertex argument of glDrawArrays.
    const GLsizei stride = sizeof(LineVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, ByteOffset(offsetof(LineVertex, clip)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, ByteOffset(offsetof(LineVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, ByteOffset(offsetof(LineVertex, color)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void SceneDrawer::Draw(const SceneCollector& scene, const MeshLibrary& meshes, const TextureCache& textures,
                       int left, int width, int height, RenderStats& stats) {
    // Zeroed first because a pass with nothing to draw returns without touching its counters.
    stats = {};
    _stats = &stats;
    _geometry->Update(meshes);
    glViewport(left, 0, width, height);
    const Vector4& clear = _options.clearColor;
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glClearStencil(0);
    // glClear obeys the write masks, so depth and stencil writes must be on here or old values
    // would survive into this frame.
    glDepthMask(GL_TRUE);
    glStencilMask(0xff);
    // A clear ignores the viewport: the scissor keeps it to the scene's part of the window.
    glScissor(left, 0, width, height);
    glEnable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    // Less-or-equal lets a surface at exactly the stored depth still draw.
    glDepthFunc(GL_LEQUAL);

    // The opaque, shadow and transparent passes all rely on this array and on the instance buffer
    // that the upload leaves bound; _drawBatch binds neither.
    glBindVertexArray(_meshArray);
    _instances.Upload(scene.Meshes().Instances());
    // Opaque meshes come first to fill the depth buffer that hides parts of the later passes.
    // Shadows then darken what is there, before blended surfaces go on top.
    _drawOpaque(scene, meshes, textures);
    _drawShadows(scene);
    _drawTransparent(scene, meshes, textures);
    _drawLines(scene, textures);
    _drawParticles(scene);
    _restoreState();
    stats.meshInstances = scene.Meshes().InstanceCount();
    stats.lineSegments = scene.Lines().SegmentCount();
    _stats = nullptr;
}

void SceneDrawer::_useMeshProgram(const SceneView& view, float alphaCutout) {
    // glUniform calls act on the program in use, so this has to come before them.
    _mesh.Use();
    glUniformMatrix4fv(_mesh.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    // The option gives the way the light travels, while the shader wants a unit vector towards it:
    // (0, -2, 0) becomes (0, 1, 0).
    const Vector3 toLight = -glm::normalize(_options.lightDirection);
    glUniform3fv(_mesh.Uniform("uToLight"), 1, glm::value_ptr(toLight));
    glUniform3fv(_mesh.Uniform("uLightColor"), 1, glm::value_ptr(_options.lightColor));
    glUniform3fv(_mesh.Uniform("uAmbient"), 1, glm::value_ptr(_options.ambientColor));
    glUniform1i(_mesh.Uniform("uTexture"), 0);
    glUniform1f(_mesh.Uniform("uAlphaCutout"), alphaCutout);
}

// Needs _stats set and the mesh array and instance buffer bound. `count` may be below batch.count:
// the shadow pass draws only the leading shadowCount instances, so casters have to stand first in
// a batch.
void SceneDrawer::_drawBatch(const MeshBatch& batch, int count) {
    const MeshGeometry::Range& range = _geometry->RangeOf(batch.mesh);
    PointMeshInstances(static_cast<size_t>(batch.first));
    // baseVertex is added to each index, so a mesh's indices can count from its own first vertex
    // within the shared buffers.
    glDrawElementsInstancedBaseVertex(GL_TRIANGLES, range.indexCount, GL_UNSIGNED_INT,
                                      ByteOffset(range.firstIndexByte), count, range.baseVertex);
    ++_stats->drawCalls;
}

void SceneDrawer::_drawMeshes(const std::vector<MeshBatch>& batches, const MeshLibrary& meshes,
                              const TextureCache& textures) {
    for (const MeshBatch& batch : batches) {
        // A flat mesh is seen from both sides, so culling would make it vanish from behind.
        if (meshes.IsFlat(batch.mesh)) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
        }
        // Mirroring reverses the winding on screen. Without the switch, culling would drop the
        // near faces, and the fragment shader, which reads gl_FrontFacing, would flip the wrong
        // normals.
        glFrontFace(batch.mirrored ? GL_CW : GL_CCW);
        BindTexture(textures, batch.texture);
        _drawBatch(batch, batch.count);
        ++_stats->meshBatches;
    }
    glFrontFace(GL_CCW);
}

void SceneDrawer::_drawOpaque(const SceneCollector& scene, const MeshLibrary& meshes,
                              const TextureCache& textures) {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // _drawTransparent sets no cull face of its own and relies on this one.
    glCullFace(GL_BACK);
    // Texels more transparent than half are holes in an opaque mesh.
    _useMeshProgram(scene.View(), 0.5f);
    _drawMeshes(scene.Meshes().OpaqueBatches(), meshes, textures);
}

void SceneDrawer::_drawShadows(const SceneCollector& scene) {
    // The height test also protects the shadow shader, which divides by the light's y.
    if (_options.shadowStrength <= 0 || _options.lightDirection.y >= 0) {
        return;  // no strength, or a light that never reaches the ground
    }
    _shadow.Use();
    glUniformMatrix4fv(_shadow.Uniform("uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(scene.View().viewProjection));
    glUniform3fv(_shadow.Uniform("uLightDirection"), 1, glm::value_ptr(_options.lightDirection));
    glUniform1f(_shadow.Uniform("uPlaneHeight"), SceneCollector::kShadowPlaneHeight);
    glUniform1f(_shadow.Uniform("uStrength"), _options.shadowStrength);
    // Flattened shapes overlap themselves and each other: the stencil lets each pixel darken once.
    glEnable(GL_STENCIL_TEST);
    // The first fragment on a pixel finds 0, passes and raises it to 1; later ones fail the
    // comparison. A fragment hidden by depth keeps the 0, so it does not use up the pixel's turn.
    glStencilFunc(GL_EQUAL, 0, 0xff);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    glDepthMask(GL_FALSE);
    // Flattening can turn a triangle's winding around, so neither side may be culled.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Negative offsets pull the shadow slightly towards the viewer, so it wins the depth test
    // against ground lying in the same plane.
    glPolygonOffset(-1, -1);
    for (const MeshBatch& batch : scene.Meshes().OpaqueBatches()) {
        if (batch.shadowCount > 0) {
            _drawBatch(batch, batch.shadowCount);
            _stats->shadowCasters += batch.shadowCount;
        }
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Left on, the test would cut shadowed pixels out of the passes that follow.
    glDisable(GL_STENCIL_TEST);
}

void SceneDrawer::_drawTransparent(const SceneCollector& scene, const MeshLibrary& meshes,
                                   const TextureCache& textures) {
    if (scene.Meshes().TransparentBatches().empty()) {
        return;
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Depth is still tested, so opaque meshes hide these, but not written, so one transparent
    // surface does not block another drawn after it.
    glDepthMask(GL_FALSE);
    // A cutout of 0 discards nothing for ordinary alpha: faint texels blend instead of becoming
    // holes.
    _useMeshProgram(scene.View(), 0);
    _drawMeshes(scene.Meshes().TransparentBatches(), meshes, textures);
}

void SceneDrawer::_drawLines(const SceneCollector& scene, const TextureCache& textures) {
    const LineBatcher& lines = scene.Lines();
    if (lines.Ranges().empty()) {
        return;
    }
    glBindVertexArray(_lineArray);
    _lineVertices.Upload(lines.Vertices());
    // No matrix is set because the vertices are already in clip space.
    _line.Use();
    glUniform1i(_line.Uniform("uTexture"), 0);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const LineRange& range : lines.Ranges()) {
        BindTexture(textures, range.texture);
        glDrawArrays(GL_TRIANGLES, range.first, range.count);
        ++_stats->drawCalls;
    }
}

void SceneDrawer::_drawParticles(const SceneCollector& scene) {
    const ParticleBatcher& batcher = scene.Particles();
    if (batcher.Instances().empty()) {
        return;
    }
    glBindVertexArray(_particleArray);
    _particles.Upload(batcher.Instances());
    _particle.Use();
    glUniformMatrix4fv(_particle.Uniform("uView"), 1, GL_FALSE, glm::value_ptr(scene.View().view));
    glUniformMatrix4fv(_particle.Uniform("uProjection"), 1, GL_FALSE,
                       glm::value_ptr(scene.View().projection));
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    // The batcher's instances hold the alpha-blended particles first and the additive ones after
    // them, in one upload.
    if (batcher.AlphaCount() > 0) {
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // the shader writes premultiplied colour
        PointParticles(0);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, batcher.AlphaCount());
        ++_stats->drawCalls;
    }
    if (batcher.AdditiveCount() > 0) {
        // The same premultiplied output is now added without dimming the background, so
        // overlapping particles brighten.
        glBlendFunc(GL_ONE, GL_ONE);
        // With 30 alpha particles, the additive draw starts at instance 30.
        PointParticles(static_cast<size_t>(batcher.AlphaCount()));
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, batcher.AdditiveCount());
        ++_stats->drawCalls;
    }
    _stats->particles = static_cast<int>(batcher.Instances().size());
}

// Leaves depth testing and culling off, straight alpha blending on and depth writes enabled,
// whichever passes ran. The viewport stays as Draw set it.
void SceneDrawer::_restoreState() {
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
}

}  // namespace engine
