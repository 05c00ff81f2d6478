#pragma once
// Takes the battle's state hash (BattleController::Walk) after every ReplayFile::kHashInterval-th
// fixed step the battle drives, once that step's work is all done, and hands it on: a recorder
// keeps it, a replay compares it with the recorded one.

#include "engine_interfaces/Application.h"

#include <cstdint>
#include <functional>

namespace engine {
class World;
}

class StepHashSampler final : public engine::FrameSystem {
public:
    /// After every other system of a fixed step.
    static constexpr int kOrder = 1 << 20;

    using Sample = std::function<void(long long step, uint64_t hash)>;

    /// Samples the battles of `world` from now on.
    StepHashSampler(engine::World& world, Sample sample);
    ~StepHashSampler() override;
    StepHashSampler(const StepHashSampler&) = delete;
    StepHashSampler& operator=(const StepHashSampler&) = delete;

    void FixedUpdate(float fixedDeltaTime) override;

private:
    engine::World& _world;
    Sample _sample;
    long long _lastStep = -1;
};
