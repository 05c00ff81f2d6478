#pragma once
// Particle systems: an emitter of short-lived points (sparks, smoke, dust, flashes) simulated in
// world space, drawn by the window backend, counted in headless runs.
//
//   for (engine::ParticleSystem* system : effect->GetComponentsInChildren<engine::ParticleSystem>()) {
//       system->Stop();   // no new particles; the living ones fade out
//   }
//
// Template properties (all optional):
//   "duration" [s] 5        length of one emission cycle
//   "looping" true          cycles without end; otherwise emission ends after one cycle
//   "playOnAwake" true      plays when its object wakes
//   "rate" [1/s] 10         particles per second while emitting
//   "bursts" []             [[time s, count], ...]: extra particles at times of each cycle
//   "maxParticles" 100      living particles at most; emission beyond is dropped
//   "lifetime" [s] 1        a number, or [min, max] drawn per particle
//   "speed" [units/s] 1     a number, or [min, max]
//   "size" [units] 0.2      a number, or [start, end] over each particle's life
//   "direction" [0, 1, 0]   emission axis in the object's local space
//   "spread" [deg] 25       half-angle of the cone around the axis (0..180)
//   "radius" [units] 0      particles start within this distance of the object
//   "gravity" [units/s²] 0  downward acceleration (negative rises)
//   "color" "#FFFFFF"       a colour, or [start, end] over each particle's life ("#RRGGBB[AA]")
//   "blend" "alpha"         "alpha" or "additive"
//   "seed" 0                mixed with the object's name into the system's own random sequence
//
// Runs that draw nothing: only drawing reads the particles themselves; the game reads no more
// than a system's play timeline (Play, Stop, IsStopped). Such a run (a headless simulation)
// may switch particle making off with ParticleSystem::SetParticlesMade(false): the timeline runs
// on exactly as before, but no new particle is made (nor drawn from the system's generator).
//
// Time: systems advance once per frame by the scaled frame time, while enabled and active.
// Randomness: each system draws from its own generator, seeded from its name and "seed", so a
// run repeats exactly and effects never shift the game's random sequence.

#include "engine_interfaces/Component.h"
#include "engine_interfaces/Math.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

enum class ParticleBlend { Alpha, Additive };

struct Particle {
    Vector3 position{0, 0, 0};  ///< world
    Vector3 velocity{0, 0, 0};  ///< [units/s] world
    float age = 0;              ///< [s]
    float lifetime = 1;         ///< [s] > 0
};

struct ParticleBurst {
    float time = 0;  ///< [s] into the cycle
    int count = 0;
};

class ParticleSystem : public Component {
public:
    ParticleSystem();
    ~ParticleSystem() override;

    /// Starts emitting from the start of a cycle. A system that is playing goes on unchanged;
    /// one that was stopped starts a new cycle (particles still alive stay).
    void Play();
    /// Ends emission; particles alive fade out by their lifetime, or vanish with `clear`.
    void Stop(bool clear = false);
    /// True after Stop(), before the first Play(), and once a cycle of a system that does not
    /// loop is over. Particles may still be alive (see IsAlive).
    bool IsStopped() const { return !_playing; }
    /// True while it emits or any particle lives.
    bool IsAlive() const { return _playing || !_particles.empty(); }
    /// Particles alive now.
    int ParticleCount() const { return static_cast<int>(_particles.size()); }
    /// Particles emitted since the object was made (tests check that an effect played).
    long long EmittedCount() const { return _emitted; }
    /// [s] time into the current cycle.
    float CycleTime() const { return _cycleTime; }

    const std::vector<Particle>& Particles() const { return _particles; }
    /// Size and colour of a particle at its age (for drawing).
    float SizeOf(const Particle& particle) const;
    Vector4 ColorOf(const Particle& particle) const;
    ParticleBlend Blend() const { return _blend; }

    // Settings, as the template properties above.
    float duration = 5;
    bool looping = true;
    bool playOnAwake = true;
    float rate = 10;
    std::vector<ParticleBurst> bursts;
    int maxParticles = 100;
    float lifetimeMin = 1, lifetimeMax = 1;
    float speedMin = 1, speedMax = 1;
    float sizeStart = 0.2f, sizeEnd = 0.2f;
    Vector3 direction{0, 1, 0};
    float spread = 25;
    float radius = 0;
    float gravity = 0;
    Vector4 colorStart{1, 1, 1, 1}, colorEnd{1, 1, 1, 1};
    uint64_t seed = 0;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Load(const nlohmann::json& properties) override;

    /// Ages, moves and emits particles for `deltaTime` scaled seconds (the particle system of
    /// the world calls it each frame).
    void Simulate(float deltaTime);

    /// Process-wide, true by default. While false, systems emit nothing (EmittedCount stops
    /// growing; particles already alive fade out as usual) but start, stop and end their cycles
    /// on the same frames as while true. For runs in which nothing draws the particles.
    static void SetParticlesMade(bool made) { _particlesMade = made; }

private:
    void _emit(int count);
    /// Emits what the rate and the bursts owe for `length` seconds of the cycle from `from`.
    void _emitForInterval(float from, float length);
    float _draw(float min, float max);
    /// Two unit vectors square to an emission axis and to each other.
    using Perpendicular = std::pair<Vector3, Vector3>;
    /// A unit vector at most acos(`cosSpread`) from `axis` (-1: any direction); `around` is the
    /// axis's pair of perpendiculars.
    Vector3 _drawDirection(const Vector3& axis, const Perpendicular& around, float cosSpread);
    void _seedGenerator();

    std::vector<Particle> _particles;
    ParticleBlend _blend = ParticleBlend::Alpha;
    bool _playing = false;
    float _cycleTime = 0;
    float _rateCarry = 0;  ///< fraction of a particle owed by the rate
    long long _emitted = 0;
    uint64_t _random = 0;  ///< state of the system's own generator
    bool _seeded = false;
    static inline bool _particlesMade = true;
};

/// Registers "ParticleSystem" for templates.
void RegisterParticleComponents();

}  // namespace engine
