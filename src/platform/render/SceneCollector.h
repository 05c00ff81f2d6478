#pragma once
// Walks a World once per frame and gathers what the renderer draws: the mesh instances in view
// (batched), the particles in view and the drawn lines, and the view they are seen in. Pure
// CPU work (no GL), so tests can check what would be drawn without a context.
//
// Only objects active in the hierarchy and enabled components are gathered. Meshes wholly
// outside the view and fully transparent ones are skipped; round meshes seen small are drawn
// with their coarse version. The near clipping plane is moved
// up to just before the nearest thing in view (never nearer than the camera's own): the
// battle camera looks from 50 units or more, and a plane at 0.3 would leave too little depth
// precision to keep ground decals a few millimetres apart from flickering through each other.

#include "engine_interfaces/Camera.h"
#include "engine_interfaces/Math.h"
#include "platform/render/LineBatcher.h"
#include "platform/render/MeshBatcher.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/ParticleBatcher.h"
#include "platform/render/TextureSource.h"
#include "platform/render/ViewFrustum.h"

#include <glm/mat4x4.hpp>

#include <vector>

namespace engine {

class GameObject;
class World;

/// The camera of one frame as the renderer uses it.
struct SceneView {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};  ///< with the fitted near plane
    glm::mat4 viewProjection{1.0f};
    Vector3 position{0, 0, 0};  ///< [world]
    Vector3 forward{0, 0, 1};   ///< [world] unit
    float nearPlane = 0.3f;     ///< [world units] fitted
    float farPlane = 1000;      ///< [world units] the camera's
};

class SceneCollector {
public:
    /// [world y] the plane shadows fall on: just above the flat ground decals (roads, pads).
    static constexpr float kShadowPlaneHeight = 0.03f;
    /// [world units] how far above that plane a mesh must reach to cast a shadow.
    static constexpr float kShadowMinimumRise = 0.05f;
    /// [pixels] round meshes whose bounding radius on screen is smaller are drawn coarse: their
    /// outline then strays from the true circle by well under a pixel.
    static constexpr float kCoarseBelowPixels = 12;

    /// Both are kept by reference and must outlive the collector.
    SceneCollector(MeshLibrary& meshes, TextureSource& textures);

    /// Gathers the frame.
    ///  [in] screenPixels  [pixels (width, height)] the screen line widths and mesh sizes (for
    ///                     the coarse versions) are measured on
    void Collect(World& world, const Camera& camera, const Vector2& screenPixels);

    const SceneView& View() const { return _view; }
    const MeshBatcher& Meshes() const { return _meshBatcher; }
    const ParticleBatcher& Particles() const { return _particles; }
    const LineBatcher& Lines() const { return _lines; }

private:
    void _visit(const GameObject& object);
    void _addMesh(const MeshRenderer& renderer);
    void _fitView(const Camera& camera);
    void _addLines(const Vector2& screenPixels);

    MeshLibrary& _meshes;
    TextureSource& _textures;
    SceneView _view;
    MeshBatcher _meshBatcher;
    ParticleBatcher _particles;
    LineBatcher _lines;
    std::vector<const LineRenderer*> _drawnLines;
    const ViewFrustum* _frustum = nullptr;  ///< during Collect only
    float _nearest = 0;                     ///< [world units] least depth of anything gathered
    float _pixelsPerUnit = 1;               ///< [pixels] a world unit across at depth 1
};

}  // namespace engine
