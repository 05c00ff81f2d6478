// TroopEntity: targets, line of sight, shot pacing, firing and damage by the struck side.

#include "units/TroopEntity.h"

#include "battle/BarracksManager.h"
#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "engine_interfaces/Layers.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Physics.h"
#include "engine_interfaces/Random.h"
#include "engine_interfaces/Templates.h"
#include "engine_interfaces/Time.h"
#include "game_flow/GameController.h"
#include "tables/AttackInfo.h"
#include "tables/HitInfo.h"
#include "tables/TroopEffectInfo.h"
#include "tables/TroopInfo.h"
#include "units/BulletMove.h"
#include "units/NearestEven.h"
#include "units/TroopIndex.h"
#include "units/UnitContext.h"

#include <cmath>

namespace {

/// Mask bit of a layer that has a name (an unnamed layer names nothing a ray could look for).
engine::LayerMask NamedLayerBit(int layer) {
    // The range is tested first because shifting by a negative count or by 32 and more is
    // undefined. Layer 5 gives 1 << 5 = 32; a result of 0 adds nothing when masks are combined
    // with OR.
    return layer >= 0 && layer < 32 && !engine::Layers::LayerToName(layer).empty() ? (1u << layer) : 0u;
}

}  // namespace

// ---- targets ----

void TroopEntity::SetFireTarget(TroopEntity* target) {
    _fireTarget = target;
    AimTarget();
    units::WithHud([this](BattleUIController& hud) { hud.SetAttackValue(this); });
}

void TroopEntity::FireTargetDead() {
    _fireTarget.Reset();
    RemoveFireTargetAfter();
}

void TroopEntity::RemoveFireTarget() {
    FireTargetDead();
}

void TroopEntity::SetManualFireTarget(TroopEntity* target) {
    _manualFireTarget = target;
    // Null is accepted and simply withdraws the order, with nothing to mark as selected.
    if (target != nullptr) {
        target->Selected();
    }
}

void TroopEntity::MoveManual2FireTarget() {
    SetFireTarget(_manualFireTarget.Get());
}

void TroopEntity::ClearManualFireTarget() {
    _manualFireTarget.Reset();
}

// The list depends on the side: own units search the barracks troops, the others search those of
// BaseManager. Null means the manager does not exist, which AcquireFireTarget reports as no target
// found.
const std::vector<TroopEntity*>* TroopEntity::_enemyTroops() const {
    if (_my) {
        BarracksManager* barracks =
            BattleController::One ? BattleController::One->GetBarracksManager() : nullptr;
        return barracks != nullptr ? &barracks->GetTroopEntities() : nullptr;
    }
    return BaseManager::One != nullptr ? &BaseManager::One->GetTroopEntities() : nullptr;
}

bool TroopEntity::AcquireFireTarget() {
    const std::vector<TroopEntity*>* candidates = _enemyTroops();
    return candidates != nullptr && AcquireFireTarget(*candidates);
}

// Searches the ring between GetIgnore and GetRange around the unit and makes the accepted
// candidate the fire target. While a living manual target is set, no other unit is accepted, even
// if the ordered one is out of reach; the call then returns false and leaves the fire target as it
// was.
bool TroopEntity::AcquireFireTarget(const std::vector<TroopEntity*>& candidates) {
    if (candidates.empty()) {
        return false;
    }
    // An ordered target that died (or went) before it became the fire target is dropped: the
    // unit would otherwise chase a wreck and refuse every other enemy until a new order.
    TroopEntity* ordered = _manualFireTarget.Get();
    // Get() gives null both when no order was given and when the ordered unit no longer exists.
    // The generation in the id tells the two apart: it is nonzero once a target was set.
    bool orderedSet = _manualFireTarget.Id().generation != 0;
    if (orderedSet && (ordered == nullptr || ordered->IsDead())) {
        ClearManualFireTarget();
        _manualFireTarget.Reset();
        ordered = nullptr;
    }
    auto accept = [this, ordered](TroopEntity& candidate, float distance) {
        // The cheap tests come before InSight, which casts a ray for each candidate that reaches
        // it.
        if (candidate.IgnoreAim() || (ordered != nullptr && &candidate != ordered)) {
            return false;
        }
        return InSight(candidate, distance);
    };
    const TroopGrid& grid = TroopIndex::Get().GridOf(candidates);
    TroopEntity* found = grid.FindFirst(GetPosition(), GetIgnore(), GetRange(), accept);
    if (found == nullptr) {
        return false;
    }
    // With an order in force accept lets only that unit through, so found is the ordered unit and
    // the manual handle leads to the same target.
    if (ordered == nullptr) {
        SetFireTarget(found);
    } else {
        MoveManual2FireTarget();
    }
    return true;
}

bool TroopEntity::FireTargetStillInRange() const {
    TroopEntity* target = GetFireTarget();
    if (target == nullptr) {
        return false;
    }
    float distance = glm::distance(GetPosition(), target->GetPosition());
    // The inner bound is exclusive and the outer one inclusive: with ignore 5 and range 30, a
    // target at 5 is lost and one at 30 is kept. The ray is cast only once the distance fits.
    return GetIgnore() < distance && distance <= GetRange() && InSight(*target, distance);
}

namespace {

/// The bit of the wall layer, looked up by name again only once the layers were defined anew:
/// hundreds of sight rays a step ask for it.
engine::LayerMask WallLayerBit() {
    // The start value is no realistic definition count, so the first call looks the layer up.
    static unsigned long long lookedUpAt = ~0ull;
    static engine::LayerMask bit = 0;
    if (lookedUpAt != engine::Layers::DefinitionCount()) {
        bit = NamedLayerBit(engine::Layers::NameToLayer(GameController::WallLayerName));
        lookedUpAt = engine::Layers::DefinitionCount();
    }
    return bit;
}

}  // namespace

// Casts one ray at the candidate that can strike only walls and the candidate's hit box layer. The
// candidate is in sight if the object struck belongs to it, so a wall or another unit of the same
// layer standing in between blocks the view.
bool TroopEntity::InSight(const TroopEntity& candidate, float distance) const {
    engine::Vector3 origin = GetPosition();
    engine::Vector3 toward = candidate.GetPosition() - origin;
    // Two units on the same spot give the ray no direction. The negated test also turns away a
    // distance that is not a number.
    if (!(distance > 0) || glm::dot(toward, toward) == 0) {
        return false;
    }
    engine::LayerMask mask = NamedLayerBit(candidate.GetHitBoxLayer()) | WallLayerBit();
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(origin, toward, kSightRayFactor * distance, mask, hit)) {
        return false;
    }
    engine::GameObject* struck = hit.Object();
    // The hit volume has to be a direct child of the unit's object; a collider nested deeper would
    // not be recognised as the candidate.
    return struck != nullptr && struck->Parent() == &candidate.Owner();
}

// ---- pacing ----

void TroopEntity::_gapInit() {
    const TroopInfo& info = _record();
    // Without a gap time the count is left alone. FireTarget still lowers it, but NeedFireGap
    // ignores it in that case.
    if (info.GapTime > 0) {
        _gapCount = engine::Random::Shared().Range(info.GapMin, info.GapMax);
    }
}

bool TroopEntity::NeedReload() const {
    return _record().Charge != 0 && _fireCount > _record().Bullet;
}

void TroopEntity::Reload() {
    if (_dead) {
        return;
    }
    units::WithSounds(*this, [](AudioController& audio, const TroopSoundInfo& sounds,
                                AudioController::SourceList sources) { audio.PlayReload(sounds, sources); });
    _fireCount = 0;
    const TroopSoundInfo* sounds = GetTroopSoundInfo();
    if (sounds == nullptr) {
        engine::Log::Error("TroopEntity: troop " + std::to_string(GetID()) +
                           " reloads without a sound record " + std::to_string(_record().SoundID) +
                           "; the reload takes no time");
    } else {
        // The reload is a shift of the last shot into the future, not a timer of its own. A shot
        // at 10.0 with a reload of 3 seconds counts as fired at 13.0, so the pause before the next
        // shot is measured from there.
        _lastFireTime += sounds->ReloadTime;
    }
    // A full magazine starts with a fresh burst count, so a pause due from the old burst lapses.
    _gapInit();
}

bool TroopEntity::NeedFireGap() const {
    // FireTarget lowers the count by one per shot: a burst of 3 goes 2, 1, 0 and the pause falls
    // due after the third shot.
    return _record().GapTime != 0 && _gapCount < 1;
}

void TroopEntity::FireGap() {
    // Delays the next shot in the same way as Reload, by moving the last shot forward.
    _lastFireTime += _record().GapTime;
    _gapInit();
}

// ---- firing ----

void TroopEntity::FireTarget() {
    TroopEntity* target = GetFireTarget();
    if (target == nullptr) {
        return;
    }
    // The shot is counted before the projectile is made, so a unit whose template is missing still
    // uses up ammunition and keeps its firing rhythm.
    --_gapCount;
    ++_fireCount;
    // This overwrites any shift made by Reload or FireGap, so those have to be called after the
    // shot they follow.
    _lastFireTime = static_cast<float>(engine::Time::RealTime());
    engine::GameObject* bullet = _spawnBullet();
    if (bullet != nullptr) {
        BulletMove* move = bullet->AddComponent<BulletMove>();
        // The end point is traced from the projectile's own position, so _spawnBullet must have
        // placed it at the muzzle by now.
        engine::Vector3 endPoint = _getFireEndPoint(bullet->GetTransform().Position());
        // Hit or miss is settled once, at the moment of firing, and handed to the projectile.
        bool hit = _checkHit();
        move->Shoot(this, target, endPoint, hit, _record().BulletType);
    }
    PlayFireEffect();
    PlayFireAnimation();
    units::WithSounds(*this, [](AudioController& audio, const TroopSoundInfo& sounds,
                                AudioController::SourceList sources) { audio.PlayAttack(sounds, sources); });
}

engine::GameObject* TroopEntity::_spawnBullet() {
    if (_effectInfo == nullptr || _effectInfo->BulletName.empty()) {
        engine::Log::Error("TroopEntity: troop " + std::to_string(GetID()) +
                           " fires without a projectile template");
        return nullptr;
    }
    auto source = units::TroopAsset(_effectInfo->BulletName, BattleController::kEffectAssets);
    engine::GameObject* holder = _go != nullptr ? _go : &Owner();
    engine::GameObject* bullet = source ? engine::Templates::Instantiate(source, holder) : nullptr;
    if (bullet == nullptr) {
        return nullptr;
    }
    bullet->SetLayer(GetBulletLayer());
    engine::Transform& placement = bullet->GetTransform();
    // Without a muzzle marker the projectile keeps the placement it received under its holder.
    if (engine::GameObject* firePoint = _bulletPoint.Get()) {
        placement.SetPosition(firePoint->GetTransform().Position());
        placement.SetRotation(firePoint->GetTransform().Rotation());
    }
    // Out of the unit, so the shot flies on whatever the unit does next.
    bullet->SetParent(units::TroopsParent(), true);
    return bullet;
}

engine::Vector3 TroopEntity::_getFireEndPoint(const engine::Vector3& origin) const {
    TroopEntity* target = GetFireTarget();
    if (target == nullptr) {
        return engine::Vector3(0);
    }
    // Aims one unit above the target's position, so for a target at height 0 the ray passes
    // through height 1 instead of skimming the ground.
    engine::Vector3 toward = target->GetPosition() + engine::Vector3(0, 1, 0) - origin;
    engine::RaycastHit hit;
    // The mask holds only the target's hit box layer, so walls do not shorten the path found here.
    if (glm::dot(toward, toward) > 0 &&
        engine::Physics::Raycast(origin, toward, kFireRayLength, NamedLayerBit(target->GetHitBoxLayer()),
                                 hit)) {
        return hit.point;
    }
    // A muzzle already inside the target's hit volume finds no surface to meet. The shot then
    // lands on the ground under the target rather than crossing the map to the world origin.
    return _groundBelow(target->GetPosition());
}

engine::Vector3 TroopEntity::_groundBelow(const engine::Vector3& point) {
    engine::RaycastHit hit;
    // The probe starts above the point and runs twice that height, so it finds ground as far below
    // the point as above it. Were the height 10, a point at 3 would be searched from 13 down to
    // -7.
    engine::Vector3 above = point + engine::Vector3(0, kGroundProbeHeight, 0);
    engine::LayerMask ground = NamedLayerBit(engine::Layers::NameToLayer(GameController::MapBottomLayerName));
    if (engine::Physics::Raycast(above, engine::Vector3(0, -1, 0), 2 * kGroundProbeHeight, ground, hit)) {
        return hit.point;
    }
    // With no ground in reach the point itself serves as the landing place.
    return point;
}

// The chance is looked up by the target's TID. A type that the hit table does not list counts as a
// miss, as does a dead target.
bool TroopEntity::_checkHit() const {
    TroopEntity* target = GetFireTarget();
    if (target == nullptr || target->IsDead() || _hitInfo == nullptr) {
        return false;
    }
    const int* chance = _hitInfo->Map.Find(target->GetTID());
    return chance != nullptr && engine::Random::Shared().Range(0, 100) <= *chance;
}

// posIndex picks the armour side struck: 0 front, 1 side, any other value back. The factor comes
// from the attack table by the target's TID. With base 50, a boost of 10 and factor 1.5 the result
// is (50 + 10) * 1.5 = 90.
int TroopEntity::GetFireDamageValue(int posIndex) const {
    const TroopInfo& info = _record();
    int base = posIndex == 0 ? info.DamageFront : posIndex == 1 ? info.DamageSide : info.DamageBack;
    TroopEntity* target = GetFireTarget();
    const float* factor =
        _attackInfo != nullptr && target != nullptr ? _attackInfo->Map.Find(target->GetTID()) : nullptr;
    if (factor == nullptr) {
        return base;
    }
    // The product is taken in single precision, as the factors are stored: 0.7 x 5 is then
    // exactly 3.5 and rounds to 4.
    float scaled = *factor * static_cast<float>(base + _damageAddition(base));
    return NearestEven(scaled);
}

int TroopEntity::GetBulletLayer() const {
    return _my ? GameController::MyBulletLayer : GameController::EnemyTeamLayer;
}
