#include "battle_ui/TroopCircle.h"

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Tween.h"

namespace {

/// Spin: this many degrees about y every kSpinSeconds, each loop adding to the last.
const engine::Vector3 kSpinStep{0, 5, 0};
constexpr float kSpinSeconds = 0.1f;
/// Pulse: to this uniform scale over kPulseSeconds, then back, without end.
constexpr float kPulseScale = 1.4f;
constexpr float kPulseSeconds = 0.8f;

}  // namespace

void TroopCircle::SetRange(float range) { GetTransform().SetLocalScale({range, range, 1}); }

void TroopCircle::Show() { Owner().SetActive(true); }

void TroopCircle::Hide() {
    engine::Tweens::Kill(Owner());
    Owner().SetActive(false);
}

void TroopCircle::Run() {
    engine::Tweens::RotateLocalBy(Owner(), kSpinStep, kSpinSeconds)
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Incremental);
    engine::Tweens::ScaleLocal(Owner(), engine::Vector3(kPulseScale), kPulseSeconds)
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Yoyo);
}
