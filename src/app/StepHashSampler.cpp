#include "app/StepHashSampler.h"

#include "app/ReplayFile.h"
#include "battle/BattleController.h"
#include "engine_interfaces/StateVisitor.h"
#include "platform/core/World.h"

StepHashSampler::StepHashSampler(engine::World& world, Sample sample)
    : _world(world), _sample(std::move(sample)) {
    _world.AddSystem(this, kOrder);
}

StepHashSampler::~StepHashSampler() {
    _world.RemoveSystem(this);
}

void StepHashSampler::FixedUpdate(float /*fixedDeltaTime*/) {
    if (BattleController::One == nullptr) {
        return;
    }
    // The count moves only in the steps that drive a battle, and starts again with each battle.
    const long long step = BattleController::One->GetDrivenSteps();
    if (step == _lastStep) {
        return;
    }
    _lastStep = step;
    if (step > 0 && step % ReplayFile::kHashInterval == 0) {
        engine::StateHash hash;
        BattleController::One->Walk(hash);
        _sample(step, hash.Value());
    }
}
