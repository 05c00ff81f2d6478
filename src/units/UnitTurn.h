#pragma once
// Turning a unit's main part (the turret of a tank or of a defence building) toward its
// target and back, shared by the kinds that aim that way. The caller keeps its own `aim` flag:
// true from the start of a turn to its end.

#include "engine_interfaces/Math.h"

#include <functional>

namespace engine {
class GameObject;
}

namespace TurretAim {

/// [degrees] a part off its target by less than this needs no turn.
inline constexpr float kAimToleranceDegrees = 0.01f;
/// [s] a turn shorter than this is skipped.
inline constexpr float kMinTurnSeconds = 0.01f;
/// [s] a turret at local yaw 360° would take this long to turn back.
inline constexpr float kTurnBackSecondsPerTurn = 10;

/// [degrees, 0..180] between the part's forward direction and the way to `target`.
float AngleTo(const engine::GameObject& part, const engine::Vector3& target);
/// True when the part is off `target` by kAimToleranceDegrees or more.
bool IsOffTarget(const engine::GameObject& part, const engine::Vector3& target);
/// Turns `part` toward `target` at `degreesPerSecond`; `onDone` runs when the turn ends. A turn
/// under kMinTurnSeconds does not start: returns false and `onDone` is not called.
bool TurnToward(engine::GameObject& part, const engine::Vector3& target, float degreesPerSecond,
                std::function<void()> onDone);
/// Kills the part's tweens and turns it back to local rotation zero over
/// |yaw / 360 × kTurnBackSecondsPerTurn| seconds, yaw being its local yaw in [0, 360).
void TurnBack(engine::GameObject& part);

}  // namespace TurretAim
