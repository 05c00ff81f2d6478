#pragma once
// A projectile in flight: added to each projectile object by TroopEntity::FireTarget. It flies
// in fixed steps toward an end point fixed at launch and, on arrival, delivers the impact that
// was decided at launch (hit or miss). It has no collision of its own; hit volumes ignore it.
//
// Life: Shoot() starts it; each fixed step moves it by direction x step length x speed until it
// reaches (or would pass) the end point; the step after, the impact is dealt and the object is
// destroyed. It lands even when the attacker has died meanwhile; a defender destroyed outright
// (battle clean-up) takes no impact.

#include "engine_interfaces/Component.h"
#include "engine_interfaces/Math.h"
#include "engine_interfaces/Object.h"

namespace engine {
class StateVisitor;
}
class TroopEntity;

class BulletMove : public engine::Component {
public:
    /// [world units] the projectile counts as arrived nearer than this.
    static constexpr float kArrivalDistance = 0.01f;
    /// [world units] `_lastDis` before the first step.
    static constexpr float kStartDistance = 1000.0f;
    /// Half-angles [degrees] between the defender's facing and the attacker: below kFrontAngle
    /// the front is struck, above kBackAngle the back, otherwise the side.
    static constexpr float kFrontAngle = 30.0f;
    static constexpr float kBackAngle = 150.0f;

    BulletMove();

    /// Starts the flight.
    ///  [in] attacker    the firing unit; its Speed and damage are read from it
    ///  [in] defender    the unit fired at
    ///  [in] endPoint    [world (x, y, z)] where the projectile lands
    ///  [in] hit         decided at launch
    ///  [in] bulletType  -1 no impact effect, 1 explosive, other values plain
    void Shoot(TroopEntity* attacker, TroopEntity* defender, const engine::Vector3& endPoint, bool hit,
               int bulletType);

    /// Side of `defender` that a shot from `attackerPosition` strikes: 0 front, 1 side, 2 back.
    static int StruckSide(const TroopEntity& defender, const engine::Vector3& attackerPosition);

    bool IsMoving() const { return _move; }
    const engine::Vector3& GetEndPoint() const { return _endPoint; }
    bool IsHit() const { return _hit; }

    void FixedUpdate(float fixedDeltaTime) override;
    /// Walks both ends of the shot, where it is, where it goes and what it will do there.
    void Walk(engine::StateVisitor& state) const;

private:
    void _impact();

    engine::Handle<TroopEntity> _attacker;
    engine::Handle<TroopEntity> _defender;
    engine::Vector3 _endPoint{0, 0, 0};
    int _speed = 0;
    bool _move = false;
    bool _boom = false;
    float _lastDis = kStartDistance;
    engine::Vector3 _dir{0, 0, 1};
    bool _hit = false;
    int _bulletType = 0;
};
