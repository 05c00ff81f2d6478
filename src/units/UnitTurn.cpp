/*
 * Turns parts by tweens whose length follows from the angle still to cover. TurnToward measures
 * that angle with AngleTo, refuses turns that are too short or endless, and otherwise replaces the
 * tween in the caller's handle. AimPart wraps it with the caller's flag, which PartNeedsAim reads
 * to avoid asking for a second turn while one runs.
 */
#include "units/UnitTurn.h"

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Tween.h"
#include "units/TroopEntity.h"

#include <cmath>

namespace UnitTurn {

float AngleTo(const engine::GameObject& part, const engine::Vector3& target) {
    const engine::Transform& transform = part.GetTransform();
    return engine::AngleBetween(transform.Forward(), target - transform.Position());
}

bool IsOffTarget(const engine::GameObject& part, const engine::Vector3& target) {
    return AngleTo(part, target) >= kAimToleranceDegrees;
}

namespace {

float TurnSeconds(const engine::GameObject& part, const engine::Vector3& target, float degreesPerSecond) {
    return AngleTo(part, target) / degreesPerSecond;
}

// 90 degrees at speed 0 gives infinity, which passes the first test and fails isfinite; 0 degrees
// at speed 0 gives NaN, which already fails the comparison.
bool LastsLongEnough(float seconds) {
    // A speed of 0 gives an endless (or undefined) turn: such a part does not turn at all.
    return seconds > kMinTurnSeconds && std::isfinite(seconds);
}

}  // namespace

bool TurnToward(engine::GameObject& part, const engine::Vector3& target, float degreesPerSecond,
                engine::Tween& turn, std::function<void()> onDone) {
    // For example, 90 degrees at 45 degrees per second take 2 s, while 0.2 degrees at 40 take
    // 0.005 s and are refused.
    const float seconds = TurnSeconds(part, target, degreesPerSecond);
    if (!LastsLongEnough(seconds)) {
        return false;
    }
    const engine::Quaternion goal = engine::LookRotation(target - part.GetTransform().Position());
    turn.Kill();
    turn = engine::Tweens::Rotate(part, goal, seconds);
    turn.OnComplete(std::move(onDone));
    return true;
}

void TurnBack(engine::GameObject& part, engine::Tween& turn) {
    turn.Kill();
    const float yaw = part.GetTransform().LocalEulerAngles().y;
    // A local yaw of 90 gives 2.5 s and one of 270 gives 7.5 s.
    const float seconds = std::abs(yaw / 360.0f * kTurnBackSecondsPerTurn);
    turn = engine::Tweens::RotateLocal(part, engine::Quaternion(1, 0, 0, 0), seconds);
}

void AimPart(engine::GameObject* part, const TroopEntity* target, float degreesPerSecond, bool& aiming,
             engine::Tween& turn) {
    if (!part || !target) {
        return;
    }
    // Raised before the turn starts, so that a completion clearing the flag can come only
    // afterwards. The callback holds a reference to the caller's flag, not a copy.
    aiming = true;
    if (!TurnToward(*part, target->GetPosition(), degreesPerSecond, turn, [&aiming] { aiming = false; })) {
        aiming = false;
    }
}

bool PartNeedsAim(const engine::GameObject* part, const TroopEntity* target, bool aiming) {
    return !aiming && part && target && IsOffTarget(*part, target->GetPosition());
}

}  // namespace UnitTurn
