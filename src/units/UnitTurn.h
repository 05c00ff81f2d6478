#pragma once
// Turning a unit, or its main part (the turret of a tank or of a defence building), toward a
// point at a speed and back, shared by the unit kinds. The caller keeps its own turning flag
// (true from the start of a turn to its end) and the handle of the turn it started: the unit
// kinds are the only ones that tween these objects, so ending that one turn ends every tween
// on the object, without a search through all running tweens.

#include "engine_interfaces/Math.h"
#include "engine_interfaces/Tween.h"

#include <functional>

namespace engine {
class GameObject;
}
class TroopEntity;

namespace UnitTurn {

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
/// Ends the turn `turn` and starts one of `part` toward `target` at `degreesPerSecond` in its
/// place; `onDone` runs when it ends. Only a turn that lasts longer than kMinTurnSeconds starts
/// (a speed of 0 gives none): otherwise returns false, `turn` runs on and `onDone` is not
/// called.
bool TurnToward(engine::GameObject& part, const engine::Vector3& target, float degreesPerSecond,
                engine::Tween& turn, std::function<void()> onDone);
/// Ends `turn` and turns `part` back to local rotation zero over
/// |yaw / 360 × kTurnBackSecondsPerTurn| seconds, yaw being its local yaw in [0, 360).
void TurnBack(engine::GameObject& part, engine::Tween& turn);

/// Aiming by the main part: `aiming` becomes true and `part` turns toward `target`'s position at
/// `degreesPerSecond`; `aiming` goes back to false when the turn ends, or at once when no turn
/// is needed. The target's position is taken now. `part` must be a descendant of the object
/// that owns `aiming`, so the turn never outlives the flag. Nothing without a part or target.
void AimPart(engine::GameObject* part, const TroopEntity* target, float degreesPerSecond, bool& aiming,
             engine::Tween& turn);
/// True when no aiming turn runs and `part` is off `target`; false without a part or target.
bool PartNeedsAim(const engine::GameObject* part, const TroopEntity* target, bool aiming);

}  // namespace UnitTurn
