/*
 * Gathers the visible particles of a frame and lays them out for drawing. Clear comes first, then
 * Add for the systems, then Finish, which sorts the alpha-blended ones and appends the additive
 * ones; the counts tell the two ranges apart.
 */
#include "platform/render/ParticleBatcher.h"

#include "platform/render/ViewFrustum.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace engine {

void ParticleBatcher::Clear() {
    _alpha.clear();
    _alphaDepth.clear();
    _additive.clear();
    _nearest = std::numeric_limits<float>::infinity();
}

void ParticleBatcher::Add(const ParticleSystem& system, const ViewFrustum& frustum,
                          const Vector3& cameraPosition, const Vector3& cameraForward) {
    const bool additive = system.Blend() == ParticleBlend::Additive;
    for (const Particle& particle : system.Particles()) {
        const ParticleInstance instance{particle.position, system.SizeOf(particle), system.ColorOf(particle)};
        if (instance.color.a <= 0 || instance.size <= 0 ||
            !frustum.MayContain(instance.position, instance.size)) {
            continue;
        }
        const float depth = glm::dot(instance.position - cameraPosition, cameraForward);
        if (!std::isfinite(depth)) {
            continue;  // NaN or infinity would upset the depth sort
        }
        // Takes off the full side, more than the 0.71 of it that a corner lies from the centre.
        _nearest = std::min(_nearest, depth - instance.size);
        if (additive) {
            _additive.push_back(instance);
        } else {
            _alpha.push_back(instance);
            // Kept index for index with _alpha, since Finish sorts by it.
            _alphaDepth.push_back(depth);
        }
    }
}

void ParticleBatcher::Finish() {
    _order.resize(_alpha.size());
    std::iota(_order.begin(), _order.end(), 0);
    // Sorts indices, leaving both arrays in step: depths 3, 9, 5 give the order 1, 2, 0.
    std::sort(_order.begin(), _order.end(), [this](int a, int b) { return _alphaDepth[a] > _alphaDepth[b]; });
    _instances.clear();
    for (int index : _order) {
        _instances.push_back(_alpha[index]);
    }
    _instances.insert(_instances.end(), _additive.begin(), _additive.end());
}

}  // namespace engine
