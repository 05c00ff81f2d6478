#include "engine_interfaces/Particles.h"

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Templates.h"
#include "platform/core/SystemHost.h"
#include "platform/particles/ParticleSimulationSystem.h"
#include "platform/presentation/ComponentProperties.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

using Host = SystemHost<ParticleSimulationSystem>;

// Shortest cycle: a zero duration would make a looping system wrap without end in one frame.
constexpr float kMinDuration = 0.01f;
constexpr float kMinLifetime = 0.01f;

// FNV-1a: a stable hash of the object's name, so two effects of one template draw alike run
// after run, whatever else the game draws.
uint64_t HashName(std::string_view name) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : name) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    }
    return hash;
}

// splitmix64: tiny, fast and fully specified, so every platform draws the same sequence.
uint64_t NextRandom(uint64_t& state) {
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// Two unit vectors square to `axis` (a unit vector), for spreading directions around it.
std::pair<Vector3, Vector3> Perpendiculars(const Vector3& axis) {
    const Vector3 reference = std::abs(axis.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
    const Vector3 first = glm::normalize(glm::cross(axis, reference));
    return {first, glm::cross(axis, first)};
}

bool ReadBursts(const ComponentProperties& reader, std::vector<ParticleBurst>& out) {
    if (!reader.Has("bursts")) {
        return false;
    }
    const nlohmann::json& list = reader.At("bursts");
    std::vector<ParticleBurst> bursts;
    for (const nlohmann::json& entry : list.is_array() ? list : nlohmann::json::array()) {
        if (!entry.is_array() || entry.size() != 2 || !entry[0].is_number() ||
            !entry[1].is_number_integer() || entry[0].get<float>() < 0 || entry[1].get<int>() < 0) {
            break;
        }
        bursts.push_back({entry[0].get<float>(), entry[1].get<int>()});
    }
    if (!list.is_array() || bursts.size() != list.size()) {
        reader.Error("bursts", "must be an array of [time >= 0, count >= 0]");
        return false;
    }
    out = std::move(bursts);
    return true;
}

}  // namespace

ParticleSystem::ParticleSystem() = default;

ParticleSystem::~ParticleSystem() {
    if (ParticleSimulationSystem* system = Host::Find()) {
        system->Systems().Remove(this);
    }
}

void ParticleSystem::Play() {
    if (_playing) {
        return;
    }
    _playing = true;
    _cycleTime = 0;
    _rateCarry = 0;
}

void ParticleSystem::Stop(bool clear) {
    _playing = false;
    if (clear) {
        _particles.clear();
    }
}

float ParticleSystem::SizeOf(const Particle& particle) const {
    return sizeStart + (sizeEnd - sizeStart) * std::min(particle.age / particle.lifetime, 1.0f);
}

Vector4 ParticleSystem::ColorOf(const Particle& particle) const {
    return colorStart + (colorEnd - colorStart) * std::min(particle.age / particle.lifetime, 1.0f);
}

void ParticleSystem::Awake() {
    if (playOnAwake) {
        Play();
    }
}

void ParticleSystem::OnEnable() {
    Host::Get().Systems().Add(this);
}

void ParticleSystem::OnDisable() {
    if (ParticleSimulationSystem* system = Host::Find()) {
        system->Systems().Remove(this);
    }
}

void ParticleSystem::Load(const nlohmann::json& properties) {
    const ComponentProperties reader(properties, "ParticleSystem", *this);
    if (reader.Read("duration", duration) && duration < kMinDuration) {
        reader.Error("duration", "must be at least " + FormatFloat(kMinDuration) + " s");
        duration = kMinDuration;
    }
    reader.Read("looping", looping);
    reader.Read("playOnAwake", playOnAwake);
    if (reader.Read("rate", rate) && rate < 0) {
        reader.Error("rate", "must not be negative");
        rate = 0;
    }
    ReadBursts(reader, bursts);
    if (reader.Read("maxParticles", maxParticles) && maxParticles < 0) {
        reader.Error("maxParticles", "must not be negative");
        maxParticles = 0;
    }
    if (reader.ReadRange("lifetime", lifetimeMin, lifetimeMax) && lifetimeMin < kMinLifetime) {
        reader.Error("lifetime", "must be at least " + FormatFloat(kMinLifetime) + " s");
        lifetimeMin = kMinLifetime;
        lifetimeMax = std::max(lifetimeMax, kMinLifetime);
    }
    reader.ReadRange("speed", speedMin, speedMax);
    reader.ReadStartEnd("size", sizeStart, sizeEnd);
    if (reader.Read("direction", direction) && glm::length(direction) == 0) {
        reader.Error("direction", "must not be zero");
        direction = {0, 1, 0};
    }
    if (reader.Read("spread", spread)) {
        spread = std::clamp(spread, 0.0f, 180.0f);
    }
    reader.Read("radius", radius);
    reader.Read("gravity", gravity);
    reader.ReadColorRange("color", colorStart, colorEnd);
    reader.ReadName("blend", {{"alpha", ParticleBlend::Alpha}, {"additive", ParticleBlend::Additive}},
                    _blend);
    int seedValue = 0;
    if (reader.Read("seed", seedValue)) {
        seed = static_cast<uint64_t>(seedValue);
    }
}

void ParticleSystem::Simulate(float deltaTime) {
    if (deltaTime <= 0) {
        return;  // paused: everything holds
    }
    // Most systems of a frame hold no particle (always so while particles are not made).
    if (!_particles.empty()) {
        std::erase_if(_particles, [deltaTime](Particle& particle) {
            particle.age += deltaTime;
            return particle.age >= particle.lifetime;
        });
        const Vector3 fall(0, -gravity * deltaTime, 0);
        for (Particle& particle : _particles) {
            particle.velocity += fall;
            particle.position += particle.velocity * deltaTime;
        }
    }
    if (!_playing) {
        return;
    }
    const float cycle = std::max(duration, kMinDuration);
    float remaining = deltaTime;
    // A long frame may cross the end of several cycles; each crossing restarts the bursts.
    while (_playing && remaining > 0) {
        // Whole steps, never a sum that rounds back to where it began: each pass ends the
        // frame or reaches the end of the cycle exactly.
        const float step = std::min(remaining, cycle - _cycleTime);
        const bool cycleEnds = step < remaining || _cycleTime + step >= cycle;
        _emitForInterval(_cycleTime, step);
        remaining = step < remaining ? remaining - step : 0;
        _cycleTime = cycleEnds ? 0 : _cycleTime + step;
        if (cycleEnds) {
            _playing = looping;
        }
    }
}

void ParticleSystem::_emitForInterval(float from, float length) {
    // The rate takes the step itself: (from + length) - from may round below it.
    _rateCarry += rate * length;
    const int fromRate = static_cast<int>(_rateCarry);
    _rateCarry -= static_cast<float>(fromRate);
    if (!_particlesMade) {
        // Nothing to count or draw (the generator feeds nothing but the particles); the carry
        // above still runs, so the rate goes on evenly once particles are made again.
        return;
    }
    const float to = from + length;
    int count = fromRate;
    for (const ParticleBurst& burst : bursts) {
        if (burst.time >= from && burst.time < to) {
            count += burst.count;
        }
    }
    _emit(count);
}

void ParticleSystem::_emit(int count) {
    // Most frames of a rate owe no particle.
    if (count <= 0) {
        return;
    }
    const Transform& transform = GetTransform();
    const Vector3 origin = transform.Position();
    const Vector3 axis = glm::normalize(transform.Rotation() * direction);
    const float cosSpread = std::cos(glm::radians(spread));
    const Perpendicular around = Perpendiculars(axis);
    for (int i = 0; i < count && static_cast<int>(_particles.size()) < maxParticles; ++i) {
        Particle particle;
        particle.position = origin;
        if (radius > 0) {
            // The cube root spreads the starting points evenly through the ball.
            particle.position += _drawDirection(axis, around, -1) * (radius * std::cbrt(_draw(0, 1)));
        }
        particle.velocity = _drawDirection(axis, around, cosSpread) * _draw(speedMin, speedMax);
        particle.lifetime = std::max(_draw(lifetimeMin, lifetimeMax), kMinLifetime);
        _particles.push_back(particle);
        ++_emitted;
    }
}

Vector3 ParticleSystem::_drawDirection(const Vector3& axis, const Perpendicular& around, float cosSpread) {
    // cos(angle) drawn evenly over the cap spreads the directions evenly over it.
    const float cosAngle = _draw(cosSpread, 1);
    const float sinAngle = std::sqrt(std::max(0.0f, 1 - cosAngle * cosAngle));
    const float turn = _draw(0, glm::two_pi<float>());
    return axis * cosAngle + (around.first * std::cos(turn) + around.second * std::sin(turn)) * sinAngle;
}

float ParticleSystem::_draw(float min, float max) {
    if (!_seeded) {
        _seedGenerator();  // at the first draw, so a seed set in code after Awake still counts
    }
    // The top 24 bits make a float in [0, 1) exactly.
    const float unit = static_cast<float>(NextRandom(_random) >> 40) * (1.0f / 16777216.0f);
    return min + (max - min) * unit;
}

void ParticleSystem::_seedGenerator() {
    _random = HashName(Owner().Name()) ^ (seed * 0x9e3779b97f4a7c15ull);
    _seeded = true;
}

void RegisterParticleComponents() {
    ComponentRegistry::Register<ParticleSystem>("ParticleSystem");
}

}  // namespace engine
