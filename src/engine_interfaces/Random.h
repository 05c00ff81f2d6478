#pragma once
// The one seeded random service of a run. Game rules draw only from here, so the same seed and
// the same inputs replay the same battle.
//
// Draws are computed from the raw 64-bit outputs of std::mt19937_64 (whose sequence the C++
// standard fixes) by our own rules, never by the standard-library distributions, whose results
// differ between standard libraries: integer draws are exact (rejection, no modulo bias).

#include <array>
#include <cstdint>
#include <random>
#include <string>

namespace engine {

class StateVisitor;

class Random {
public:
    /// Where the game sequence stands: its seed and the raw outputs drawn from it since.
    struct State {
        uint64_t seed = 0;
        uint64_t draws = 0;
        bool operator==(const State&) const = default;
    };

    explicit Random(uint64_t seed = 0x5eed);

    /// Restarts the sequence from `seed`.
    void Seed(uint64_t seed);
    State GetState() const { return {_seed, _draws}; }
    /// Puts the sequence where `state` says: seeded again, then `state.draws` outputs skipped
    /// (linear in the draws; a battle draws some thousands).
    void SetState(const State& state);
    /// Walks the seed and the draws, which together fix the generator's whole state.
    void Walk(StateVisitor& state) const;

    /// Integer in [minInclusive, maxExclusive); equal bounds give the bound. A reversed range
    /// (max < min) draws from [max, min) so a bad table value can never hang or crash a draw.
    int Range(int minInclusive, int maxExclusive);
    /// Float in [minInclusive, maxInclusive].
    float Range(float minInclusive, float maxInclusive);
    /// Float in [0, 1].
    float Value();

    /// 16 random bytes laid out as a version-4 GUID (RFC 4122: version nibble 4, variant 10xx).
    /// GUIDs come from a second generator seeded from system entropy when the service is built:
    /// ids must differ between installs even though the game sequence has a fixed seed, and
    /// making one must not shift the game sequence.
    std::array<uint8_t, 16> NewGuid();
    /// A new GUID as 32 lowercase hexadecimal digits, no hyphens or braces.
    std::string NewGuidCompact();

    /// The service of the running game.
    static Random& Shared();

private:
    /// The next raw output of the game sequence, counted.
    uint64_t _next();

    std::mt19937_64 _engine;
    uint64_t _seed;
    uint64_t _draws = 0;
    std::mt19937_64 _guidEngine;
};

}  // namespace engine
