#pragma once
// The particle billboards of a frame, in two arrays the GL side draws with one instanced draw
// each: alpha-blended particles sorted far to near (over every system, so smoke from two
// wrecks mixes right), and additive ones unsorted (their sum does not depend on order).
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
    /// Sorts the alpha-blended particles far to near.
    void Finish();

    /// Far to near after Finish.
    const std::vector<ParticleInstance>& Alpha() const { return _alpha; }
    const std::vector<ParticleInstance>& Additive() const { return _additive; }
    /// [world units] least depth of an added particle's near edge, or +infinity for none.
    float NearestDepth() const { return _nearest; }

private:
    std::vector<ParticleInstance> _alpha;
    std::vector<float> _alphaDepth;
    std::vector<ParticleInstance> _additive;
    std::vector<int> _order;
    std::vector<ParticleInstance> _sorted;
    float _nearest = 0;
};

}  // namespace engine
