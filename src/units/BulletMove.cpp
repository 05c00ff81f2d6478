/*
 * Flies a shot in a straight line to a fixed point and deals its result there. Shoot stores the
 * units, the outcome and the direction, and FixedUpdate does nothing until it has run. Landing is
 * split over two steps: one puts the shot on the end point and sets _boom, the next calls _impact
 * and destroys the object. The units are held through handles, because either may be gone by then.
 */
#include "units/BulletMove.h"

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/StateVisitor.h"
#include "units/TroopEntity.h"
#include "units/UnitContext.h"

BulletMove::BulletMove() : engine::Component(engine::kFixedUpdate) {}

void BulletMove::Shoot(TroopEntity* attacker, TroopEntity* defender, const engine::Vector3& endPoint,
                       bool hit, int bulletType) {
    _attacker = attacker;
    _defender = defender;
    _endPoint = endPoint;
    _hit = hit;
    _bulletType = bulletType;
    // Read once, so a later change of the attacker's speed does not affect this shot. A speed of 0
    // gives a zero step, which FixedUpdate treats as a landing.
    _speed = attacker != nullptr ? attacker->GetBulletSpeed() : 0;
    _move = true;
    _boom = false;
    engine::Transform& transform = GetTransform();
    // Looking at its own position would give no direction, so a shot that starts on its end point
    // keeps its present facing.
    if (transform.Position() != endPoint) {
        transform.LookAt(endPoint);
    }
    _dir = transform.Forward();
}

void BulletMove::FixedUpdate(float fixedDeltaTime) {
    if (!_move) {
        return;
    }
    engine::Transform& transform = GetTransform();
    engine::Vector3 position = transform.Position();
    float distance = glm::distance(position, _endPoint);
    // _lastDis holds the distance before the previous move, so a greater one means the shot is
    // moving away. It starts at 1000, so a shot launched from farther than that lands in its first
    // step.
    if (distance < kArrivalDistance || _boom || distance > _lastDis) {
        _impact();
        engine::GameObject::Destroy(&Owner());
        return;
    }
    engine::Vector3 step = _dir * (fixedDeltaTime * static_cast<float>(_speed));
    // A step that would not bring it nearer lands it: it never overshoots or hovers.
    if (distance <= glm::distance(position + step, _endPoint)) {
        // With 0.5 left and a step of 1.2, the shot would end 0.7 beyond the point, so it is set
        // on the point instead.
        transform.SetPosition(_endPoint);
        _boom = true;
    } else {
        transform.SetPosition(position + step);
        _lastDis = distance;
    }
}

void BulletMove::Walk(engine::StateVisitor& state) const {
    TroopEntity::WalkLink(state, _attacker.Get());
    TroopEntity::WalkLink(state, _defender.Get());
    state.Field(Owner().GetTransform().Position());
    state.Field(_endPoint);
    state.Field(_dir);
    state.Field(_speed);
    state.Field(_lastDis);
    state.Field(_move);
    state.Field(_boom);
    state.Field(_hit);
    state.Field(_bulletType);
}

int BulletMove::StruckSide(const TroopEntity& defender, const engine::Vector3& attackerPosition) {
    engine::Vector3 facing = defender.Owner().GetTransform().Forward();
    // An attacker straight ahead gives about 0 degrees and strikes the front, one at 90 the side,
    // one at 170 the back. Exactly 30 or 150 counts as the side.
    float angle = engine::AngleBetween(facing, attackerPosition - defender.GetPosition());
    if (angle < kFrontAngle) {
        return 0;
    }
    return angle > kBackAngle ? 2 : 1;
}

void BulletMove::_impact() {
    _move = false;
    TroopEntity* attacker = _attacker.Get();
    TroopEntity* defender = _defender.Get();
    // Both units stand until the battle's clean-up; a shot still flying then lands on nothing.
    if (attacker == nullptr || defender == nullptr) {
        return;
    }
    // The struck side depends on where the attacker stands and how the defender faces at landing,
    // not at launch.
    engine::Vector3 attackerPosition = attacker->GetPosition();
    int bulletType = _bulletType;
    if (_hit) {
        int value = attacker->GetFireDamageValue(StruckSide(*defender, attackerPosition));
        defender->Damage(value, attacker);
        defender->PlayHitEffect(bulletType, _endPoint, attackerPosition);
        units::WithSounds(*defender,
                          [defender, bulletType](AudioController& audio, const TroopSoundInfo& sounds,
                                                 AudioController::SourceList sources) {
                              audio.PlayBulletHit(sounds, defender->GetBID(), sources, bulletType);
                          });
        if (bulletType == 1) {
            defender->PlayHitAnimation();
        }
    } else {
        defender->PlayHitEffect(bulletType, _endPoint, attackerPosition);
        units::WithSounds(*defender, [bulletType](AudioController& audio, const TroopSoundInfo& sounds,
                                                  AudioController::SourceList sources) {
            audio.PlayMiss(bulletType, sounds, sources);
        });
    }
}
