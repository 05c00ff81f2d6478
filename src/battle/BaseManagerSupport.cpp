// Supports carried out by the player's base: invulnerability, restoration, attack boost and the
// bombardment of a tapped point.

#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "battle/BattleObserver.h"
#include "battle/SupportController.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Math.h"
#include "engine_interfaces/MeshRenderer.h"
#include "engine_interfaces/Random.h"
#include "engine_interfaces/Tween.h"
#include "shell/AudioController.h"
#include "tables/InfoManager.h"
#include "units/BaseEntity.h"
#include "units/NearestEven.h"

#include <string>

namespace {

/// [s] a crater stays this long, then fades out over kCraterFadeSeconds and goes.
constexpr float kCraterLifetime = 60.0f;
constexpr float kCraterFadeSeconds = 5.0f;
/// Craters sit just above the ground so they are not hidden in it.
const engine::Vector3 kCraterLift(0, 0.1f, 0);

std::string FormatPoint(const engine::Vector3& point) {
    return "(" + engine::FormatFloat(point.x) + ", " + engine::FormatFloat(point.y) + ", " +
           engine::FormatFloat(point.z) + ")";
}

// An unknown effect gives 0. The callers here pass the same ID on to _placeEffect, which then
// places nothing, so that 0 is not used as a lifetime.
float EffectDuration(int effectID) {
    const EffectInfo* effect = InfoManager::One->EffectDic.Find(effectID);
    return effect ? effect->Duration : 0;
}

}  // namespace

// Makes the base ignore damage for `delay`. The visual effect runs for the duration in its own
// record, which need not match.
void BaseManager::IgnoreBase(int effectID, float delay) {
    if (_baseEntity == nullptr) {
        return;
    }
    _baseEntity->IgnoreDamage(delay);
    // An ID of -1 means that no effect is to be shown.
    if (effectID != -1) {
        _placeEffect(effectID, _baseEntity->GetPosition(), EffectDuration(effectID));
    }
}

// Reaches just the troops of the one kind `bid`, and only those in _troops at this moment; a unit
// that joins later gets no share.
void BaseManager::KeepRestore(int bid, float addRate, float delay) {
    for (TroopEntity* troop : _troops) {
        if (troop->GetBID() == bid) {
            troop->KeepRestore(addRate, delay);
        }
    }
}

void BaseManager::AttackAddition(float addRate, float delay) {
    for (TroopEntity* troop : _troops) {
        troop->AttackAddition(addRate, delay);
    }
}

// Only the address is stored, so the record must stay alive until the next tap fires it or
// SupportAttackCancel clears it.
void BaseManager::SupportAttackPrepare(const SupportInfo& supportInfo) {
    _prepareSupportInfo = &supportInfo;
}

void BaseManager::SupportAttackCancel() {
    _prepareSupportInfo = nullptr;
}

// Starts the bombardment of the ground under a screen point; the z of `screenPos` is not used. The
// observer hears of it only if ground was found, while CallAttackSupport is called either way.
void BaseManager::SupportAttack(const SupportInfo& supportInfo, const engine::Vector3& screenPos) {
    // The same ground point a move order takes: the camera ray's hit, at height 0.
    const engine::Vector3 point = _getWorldPos(engine::Vector2(screenPos.x, screenPos.y));
    if (!engine::IsInfinity(point)) {
        // The routine keeps the record's address across its waits, so the record has to outlive
        // the last shell. The point is handed over by value.
        StartRoutine(_coSupportAttack(&supportInfo, point), "_coSupportAttack");
        if (BattleObserver* observer = BattleController::Observer()) {
            observer->SupportCalled(supportInfo);
        }
    }
    SupportController::One->CallAttackSupport();
}

// Shows the scope effect, waits for the first shell, then drops the shells one interval apart.
engine::Routine BaseManager::_coSupportAttack(const SupportInfo* info, engine::Vector3 point) {
    // Matches the running time of the loop below, which also waits after the last shell. With a
    // first delay of 2, an interval of 0.5 and 6 shells, both come to 5 seconds.
    const float lifetime =
        info->FirstBulletDelay + info->BulletInterval * static_cast<float>(info->BulletCount);
    _placeEffect(info->ScopeEffectID, point, lifetime);
    co_await engine::WaitSeconds{info->FirstBulletDelay};
    // A single shell lands exactly on the chosen point; two or more are scattered.
    const bool randomPoint = info->BulletCount != 1;
    for (int shell = 0; shell < info->BulletCount; ++shell) {
        _supportAttackBullet(*info, point, randomPoint);
        co_await engine::WaitSeconds{info->BulletInterval};
    }
}

void BaseManager::_supportAttackBullet(const SupportInfo& info, const engine::Vector3& point,
                                       bool randomPoint) {
    // Without a positive scope there is no disc to draw a point from: the shell hits the target.
    const engine::Vector3 impact =
        randomPoint && info.Scope > 0 ? _randomImpactPoint(point, info.Scope) : point;
    engine::Log::Debug("attackPos : " + FormatPoint(impact));
    _placeEffect(info.AttackEffectID, impact, EffectDuration(info.AttackEffectID));
    // A support whose sound has no record falls silently; the impact still goes ahead.
    if (InfoManager::One->TroopSoundDic.Contains(info.SoundID)) {
        AudioController::One->PlaySupportSceneSoundByTroopSoundInfo(info.SoundID);
    }
    BattleController& battle = *BattleController::One;
    // A missing crater template affects only the look: the damage below is dealt regardless.
    if (engine::GameObject* crater = battle.InstantiateTroopAsset(
            info.BulletCrater, BattleController::kSceneAssets, battle.TroopsParent)) {
        crater->GetTransform().SetPosition(impact + kCraterLift);
        StartRoutine(_coCraterDestroy(crater), "_coCraterDestroy");
    }
    _supportDamage(impact, info.Range, info.Damage, info.AttackID);
}

// Draws points from the square around the target until one falls inside the circle, which spreads
// shells evenly over the disc; about 79 in 100 draws succeed. `scope` must be positive, because
// otherwise no point could pass and the loop would not end. The drawn height is 0, so `point`
// should lie at height 0 as well.
engine::Vector3 BaseManager::_randomImpactPoint(const engine::Vector3& point, float scope) const {
    engine::Random& random = engine::Random::Shared();
    engine::Vector3 impact;
    do {
        impact = engine::Vector3(random.Range(point.x - scope, point.x + scope), 0,
                                 random.Range(point.z - scope, point.z + scope));
    } while (glm::distance(impact, point) >= scope);
    return impact;
}

// Deals one shell's damage to the living units strictly closer than `range`. There is no fall-off
// with distance; only the unit's type changes the amount.
void BaseManager::_supportDamage(const engine::Vector3& impact, float range, int damage, int attackID) {
    const AttackInfo* attack = InfoManager::One->AttackDic.Find(attackID);
    if (attack == nullptr) {
        engine::Log::Error("BaseManager: support attack record " + std::to_string(attackID) + " is missing");
        return;
    }
    // Both sides, the base included: a shell does not know friend from foe.
    const std::vector<TroopEntity*>& units = BattleController::One->GetAllToops();
    for (size_t i = 0; i < units.size(); ++i) {
        TroopEntity* unit = units[i];
        if (unit->IsDead() || glm::distance(unit->GetPosition(), impact) >= range) {
            continue;
        }
        // The attack record scales damage by unit type: 150 with a factor of 0.5 becomes 75. A
        // type absent from the map gets a factor of 0, hence no damage.
        const float* factor = attack->Map.Find(unit->GetTID());
        const float scaled = static_cast<float>(damage) * (factor ? *factor : 0.0f);
        // The null second argument means that no unit is named as the attacker.
        unit->Damage(NearestEven(scaled), nullptr);
    }
}

// Takes a handle instead of a pointer because the crater can be destroyed during the long wait,
// for example when the battle is cleaned up.
engine::Routine BaseManager::_coCraterDestroy(engine::Handle<engine::GameObject> crater) {
    co_await engine::WaitSeconds{kCraterLifetime};
    engine::GameObject* object = crater.Get();
    if (object == nullptr) {
        co_return;
    }
    auto* renderer = object->GetComponentInChildren<engine::MeshRenderer>();
    // Without a renderer there is nothing to fade, so the routine waits the same 5 seconds, and
    // the crater goes after 65 seconds on either path.
    if (renderer == nullptr) {
        co_await engine::WaitSeconds{kCraterFadeSeconds};
        engine::GameObject::Destroy(crater.Get());
        co_return;
    }
    // The fade outlasts this routine, so its completion callback carries the handle and looks the
    // object up again before destroying it.
    engine::Tweens::Fade(renderer->GetMaterial(), std::string(engine::Material::kColor), 0,
                         kCraterFadeSeconds)
        .SetTarget(*object)
        .OnComplete([crater] { engine::GameObject::Destroy(crater.Get()); });
}

// Puts a timed effect under TroopsParent. An unknown record or a missing template leaves the scene
// unchanged, so callers need not check first.
void BaseManager::_placeEffect(int effectID, const engine::Vector3& position, float lifetime) {
    const EffectInfo* effect = InfoManager::One->EffectDic.Find(effectID);
    if (effect == nullptr) {
        return;
    }
    BattleController& battle = *BattleController::One;
    engine::GameObject* object =
        battle.InstantiateTroopAsset(effect->Name, BattleController::kEffectAssets, battle.TroopsParent);
    if (object != nullptr) {
        object->GetTransform().SetPosition(position);
        battle.DestroyObjectWait(object, lifetime);
    }
}
