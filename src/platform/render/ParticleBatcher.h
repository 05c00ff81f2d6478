#pragma once
// The particle billboards of a frame, in one array the GL side draws with one instanced draw
// per blend mode: first the alpha-blended particles sorted far to near (over every system, so
// smoke from two wrecks mixes right), then the additive ones unsorted (their sum does not
// depend on order).
// Pure CPU work; steady state allocates nothing.

#include "engine_interfaces/Math.h"
#include "engine_interfaces/Particles.h"

#include <vector>

namespace engine {

class ViewFrustum;

/// One billboard as the vertex shader reads it.
struct ParticleInstance {
    Vector3 position{0, 0, 0};  ///< [world] centre
    float size = 0;             ///< [world units] side of the square
    Vector4 color{1, 1, 1, 1};  ///< RGBA 0..1
};

class ParticleBatcher {
public:
    void Clear();
    /// Adds the living particles of `system` that can be seen and are not fully transparent.
    ///  [in] cameraPosition, cameraForward  [world] for the depth of each particle
    void Add(const ParticleSystem& system, const ViewFrustum& frustum, const Vector3& cameraPosition,
             const Vector3& cameraForward);
    /// Lays out Instances().
    void Finish();

    /// The alpha-blended particles far to near, then the additive ones.
    const std::vector<ParticleInstance>& Instances() const { return _instances; }
    int AlphaCount() const { return static_cast<int>(_alpha.size()); }
    int AdditiveCount() const { return static_cast<int>(_additive.size()); }
    /// [world units] least depth of an added particle's near edge, or +infinity for none.
    float NearestDepth() const { return _nearest; }

private:
    std::vector<ParticleInstance> _alpha;
    std::vector<float> _alphaDepth;
    std::vector<ParticleInstance> _additive;
    std::vector<int> _order;
    std::vector<ParticleInstance> _instances;
    float _nearest = 0;
};

}  // namespace engine
