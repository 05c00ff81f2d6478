#include "engine_interfaces/Random.h"

#include "engine_interfaces/StateVisitor.h"

#include <algorithm>
#include <chrono>
#include <exception>

namespace engine {
namespace {

// Seed material for the GUID generator. std::random_device may throw where no entropy source
// exists; a clock reading then still gives different ids on different runs.
std::seed_seq::result_type EntropyWord() {
    try {
        std::random_device device;
        return device();
    } catch (const std::exception&) {
        return static_cast<std::seed_seq::result_type>(
            std::chrono::high_resolution_clock::now().time_since_epoch().count());
    }
}

std::mt19937_64 EntropySeededEngine() {
    std::seed_seq seeds{EntropyWord(), EntropyWord(), EntropyWord(), EntropyWord()};
    return std::mt19937_64(seeds);
}

// Uniform integer in [0, span) for 1 <= span <= 2^32 from the raw outputs `engine()`. Outputs
// below `threshold` are rejected so that the accepted range [threshold, 2^64) is a whole multiple
// of `span`; the remainder of an accepted output is then exactly uniform.
template <class Engine>
uint64_t UniformBelow(Engine&& engine, uint64_t span) {
    const uint64_t threshold = (0 - span) % span;  // 2^64 mod span
    uint64_t draw = engine();
    while (draw < threshold) {
        draw = engine();
    }
    return draw % span;
}

// Uniform double in [0, 1], both ends reachable: the top 53 bits over 2^53 - 1.
double UnitInclusive(uint64_t output) {
    constexpr double kLargest = static_cast<double>((uint64_t{1} << 53) - 1);
    return static_cast<double>(output >> 11) / kLargest;
}

}  // namespace

Random::Random(uint64_t seed) : _engine(seed), _seed(seed), _guidEngine(EntropySeededEngine()) {}

void Random::Seed(uint64_t seed) {
    _engine.seed(seed);
    _seed = seed;
    _draws = 0;
}

void Random::SetState(const State& state) {
    Seed(state.seed);
    _engine.discard(state.draws);
    _draws = state.draws;
}

void Random::Walk(StateVisitor& state) const {
    state.Field(_seed);
    state.Field(_draws);
}

uint64_t Random::_next() {
    ++_draws;
    return _engine();
}

int Random::Range(int minInclusive, int maxExclusive) {
    const int low = std::min(minInclusive, maxExclusive);
    const int high = std::max(minInclusive, maxExclusive);
    if (low == high) {
        return low;
    }
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(high) - low);
    return static_cast<int>(low + static_cast<int64_t>(UniformBelow([this] { return _next(); }, span)));
}

float Random::Range(float minInclusive, float maxInclusive) {
    const float low = std::min(minInclusive, maxInclusive);
    const float high = std::max(minInclusive, maxInclusive);
    const double value = low + (static_cast<double>(high) - low) * UnitInclusive(_next());
    // Rounding to float may step just past an end; the contract keeps draws inside.
    return std::clamp(static_cast<float>(value), low, high);
}

float Random::Value() {
    return Range(0.0f, 1.0f);
}

std::array<uint8_t, 16> Random::NewGuid() {
    std::array<uint8_t, 16> bytes{};
    for (size_t half = 0; half < 2; ++half) {
        uint64_t bits = _guidEngine();
        for (size_t i = 0; i < 8; ++i) {
            bytes[half * 8 + i] = static_cast<uint8_t>(bits >> (8 * i));
        }
    }
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4: random
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // variant 10xx: RFC 4122
    return bytes;
}

std::string Random::NewGuidCompact() {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(32);
    for (uint8_t byte : NewGuid()) {
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0x0F]);
    }
    return text;
}

Random& Random::Shared() {
    static Random shared;
    return shared;
}

}  // namespace engine
