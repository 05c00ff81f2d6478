// TroopEntity: animation clips, effects, circles and the invulnerability pulse.

#include "units/TroopEntity.h"

#include "battle/BattleController.h"
#include "battle_ui/TroopCircle.h"
#include "engine_interfaces/Animator.h"
#include "engine_interfaces/Material.h"
#include "engine_interfaces/MeshRenderer.h"
#include "engine_interfaces/Particles.h"
#include "engine_interfaces/Templates.h"
#include "engine_interfaces/Tween.h"
#include "game_flow/AssetPaths.h"
#include "tables/InfoManager.h"
#include "tables/TroopClipsInfo.h"
#include "tables/TroopEffectInfo.h"
#include "tables/TroopInfo.h"
#include "units/UnitContext.h"

namespace {

// RGBA channels run from 0 to 1. Red and orange, the two ends of the pulse, differ only in green:
// 0 against 140/255, about 0.55. White is the colour set when the pulse ends.
const engine::Vector4 kIgnoreRed{1, 0, 0, 1};
const engine::Vector4 kIgnoreOrange{1, 140.0f / 255.0f, 0, 1};
const engine::Vector4 kWhite{1, 1, 1, 1};
// Length of one leg, red to orange. The Yoyo loop runs the next leg backwards, so a full swing
// back to red takes 4 seconds.
constexpr float kIgnorePulseSeconds = 2.0f;
/// The range circle is drawn at a quarter of the firing range.
constexpr float kRangeCircleScale = 0.25f;

/// The clip names of one part.
struct PartClips {
    // These are references into the clips record and AssetPaths, not copies, so a PartClips must
    // not outlive the record it was made from.
    const std::string& controller;
    const std::string& blank;
    const std::string& attack;
    const std::string& hit;
    const std::string& dead;
};

// Chooses the controller and the four clip names for one part. Any goType other than 0 or 1 gets
// the third set, so 2 and an unexpected 7 give the same result.
PartClips ClipsOfPart(const TroopClipsInfo& clips, int goType) {
    switch (goType) {
        case 0:
            return {AssetPaths::PartControllers[0], clips.BlankName, clips.AttackName, clips.HitName,
                    clips.DeadName};
        case 1:
            return {AssetPaths::PartControllers[1], clips.Blank1Name, clips.Attack1Name, clips.Hit1Name,
                    clips.Dead1Name};
        default:
            return {AssetPaths::PartControllers[2], clips.Blank2Name, clips.Attack2Name, clips.Hit2Name,
                    clips.Dead2Name};
    }
}

}  // namespace

// ---- animation ----

std::shared_ptr<const engine::AnimationClip> TroopEntity::LoadClipsAsset(const std::string& name) {
    // An empty name means the part has no such clip. Without this check the bare folder path would
    // be passed to Load.
    if (name.empty()) {
        return nullptr;
    }
    return engine::AnimationClip::Load(AssetPaths::AnimationClips + name);
}

// Finds the animator of one part, stores it in the slot and gives it the unit's clips. When none
// is found the slot keeps its former value. The part itself must not be null.
void TroopEntity::_bindAnimator(engine::GameObject* part, int goType, engine::Handle<engine::Animator>& slot,
                                bool searchChildren) {
    engine::Animator* animator = part->GetComponent<engine::Animator>();
    // An animator on the part itself wins; children are searched only when the caller asks for it.
    if (animator == nullptr && searchChildren) {
        animator = part->GetComponentInChildren<engine::Animator>(true);
    }
    if (animator != nullptr) {
        slot = animator;
        SetClipsIn(animator, goType);
    }
}

// Replaces the clips of a part's controller with those named in the clips record. The record must
// be set before this runs, otherwise the animator keeps its controller and no death length is
// noted.
void TroopEntity::SetClipsIn(engine::Animator* ani, int goType) {
    if (ani == nullptr || _clipsInfo == nullptr) {
        return;
    }
    PartClips part = ClipsOfPart(*_clipsInfo, goType);
    engine::AnimatorOverrideController overrides(
        engine::AnimatorController::Load(AssetPaths::AnimatorControllers + part.controller));
    // Held in a local because it is used twice: as the override below and to measure the death
    // length at the end.
    std::shared_ptr<const engine::AnimationClip> dead = LoadClipsAsset(part.dead);
    overrides.SetClip("Blank", LoadClipsAsset(part.blank));
    overrides.SetClip("Attack", LoadClipsAsset(part.attack));
    overrides.SetClip("Hit", LoadClipsAsset(part.hit));
    overrides.SetClip("Dead", dead);
    // The two weapon clips have no variant per part, so every part gets the same pair.
    overrides.SetClip("UpWeapon", LoadClipsAsset(_clipsInfo->UpWeaponName));
    overrides.SetClip("DownWeapon", LoadClipsAsset(_clipsInfo->DownWeaponName));
    ani->SetOverrideController(std::move(overrides));
    _noteDeadClip(dead);
}

// The stored length only grows, so the order in which parts are bound does not matter: from 0,
// clips of 1.5, 2 and 1 seconds leave 2. A missing clip changes nothing.
void TroopEntity::_noteDeadClip(const std::shared_ptr<const engine::AnimationClip>& clip) {
    // The wreck waits for the longest death clip among the parts.
    if (clip != nullptr && clip->Length() > _deadClipsLength) {
        _deadClipsLength = clip->Length();
    }
}

// Starts the same state on every part so that they move together. Slots without a live animator
// are skipped, which lets units with fewer parts use the same call.
void TroopEntity::CommonAnimationPlay(const std::string& name) {
    for (const engine::Handle<engine::Animator>* animator : {&_troopAni, &_troopAni1, &_troopAni2}) {
        if (engine::Animator* live = animator->Get()) {
            live->Play(name);
        }
    }
}

void TroopEntity::PlayFireAnimation() {
    CommonAnimationPlay("Attack");
}

void TroopEntity::PlayDeadAnimation() {
    CommonAnimationPlay("Dead");
}

void TroopEntity::PlayHitAnimation() {
    // A Hit value of -1 in the record turns the hit animation off; attack and death have no such
    // switch.
    if (_clipsInfo != nullptr && _clipsInfo->Hit != -1) {
        CommonAnimationPlay("Hit");
    }
}

// ---- effects ----

float TroopEntity::_effectDuration(int effectId) {
    // An unknown effect id or a missing table yields 0, so the effect is then handed over for
    // destruction with no wait.
    const EffectInfo* effect =
        InfoManager::One != nullptr ? InfoManager::One->EffectDic.Find(effectId) : nullptr;
    return effect != nullptr ? effect->Duration : 0.0f;
}

// Parents the effect to the unit, so it moves along with it, and places it relative to the unit.
// Returns null without a battle or a template, which callers may pass straight to
// DestroyEffectObject.
engine::GameObject* TroopEntity::_spawnEffect(const std::string& name, const engine::Vector3& localPosition) {
    auto source = units::TroopAsset(name, BattleController::kEffectAssets);
    engine::GameObject* effect = source ? engine::Templates::Instantiate(source, &Owner()) : nullptr;
    if (effect != nullptr) {
        effect->GetTransform().SetLocalPosition(localPosition);
    }
    return effect;
}

void TroopEntity::PlayFireEffect() {
    if (_effectInfo == nullptr || !_hasEffect(_effectInfo->Attack)) {
        return;
    }
    auto source = units::TroopAsset(_effectInfo->AttackName, BattleController::kEffectAssets);
    // Without an attack point the flash starts at the unit's own origin.
    engine::GameObject* marker = _attackPoint.Get();
    engine::GameObject* effect =
        source ? engine::Templates::Instantiate(source, marker ? marker : &Owner()) : nullptr;
    if (effect == nullptr) {
        return;
    }
    // Zeroed while still parented to the muzzle, which puts the effect exactly there; after the
    // change of parent the same call would move it to the origin of the common parent.
    effect->GetTransform().SetLocalPosition(engine::Vector3(0));
    // A muzzle flash stays where the shot left, whatever the turret does next.
    effect->SetParent(units::TroopsParent(), true);
    // Turned only once it is detached. Without a target it keeps the direction it already has.
    if (TroopEntity* target = GetFireTarget()) {
        effect->GetTransform().LookAt(target->GetPosition());
    }
    DestroyEffectObject(effect, _effectDuration(_effectInfo->Attack));
    _fireEffect = effect;
}

void TroopEntity::PlayHitEffect(int bulletType, const engine::Vector3& position,
                                const engine::Vector3& start) {
    if (bulletType == -1 || _dead || _effectInfo == nullptr) {
        return;
    }
    // Bullet type 1 uses the explosion effect and every other type except -1 the ordinary one.
    const std::string& name = bulletType == 1 ? _effectInfo->ExplosionHitName : _effectInfo->HitName;
    auto source = name.empty() ? nullptr : units::TroopAsset(name, BattleController::kEffectAssets);
    engine::GameObject* effect =
        source ? engine::Templates::Instantiate(source, units::TroopsParent()) : nullptr;
    if (effect == nullptr) {
        return;
    }
    effect->GetTransform().SetPosition(position);
    // When both points coincide there is no direction to look along, so the rotation is left
    // alone.
    if (start != position) {
        effect->GetTransform().LookAt(start);
    }
    // Hit effects live for a fixed time instead of the duration from the effect table.
    DestroyEffectObject(effect, kHitEffectLifetime);
}

void TroopEntity::_playDeadEffect() {
    _deadEffect = _spawnEffect(_effectInfo->DeadName, _effectInfo->DeadPos);
}

// The effect is kept in a member and gets no timed destruction here, unlike the update effect.
void TroopEntity::_playDestroyEffect() {
    if (_effectInfo != nullptr && _hasEffect(_effectInfo->Destroy)) {
        _destroyEffect = _spawnEffect(_effectInfo->DestroyName, _effectInfo->DestroyPos);
    }
}

void TroopEntity::_playBrokenEffect() {
    if (_effectInfo != nullptr && _hasEffect(_effectInfo->Broken)) {
        _brokenEffect = _spawnEffect(_effectInfo->BrokenName, _effectInfo->BrokenPos);
    }
}

void TroopEntity::_playUpdateEffect() {
    if (_effectInfo != nullptr && _hasEffect(_effectInfo->Update)) {
        DestroyEffectObject(_spawnEffect(_effectInfo->UpdateName, _effectInfo->UpdatePos),
                            _effectDuration(_effectInfo->Update));
    }
}

void TroopEntity::PlayProudceOverEffect() {
    if (_effectInfo != nullptr && _hasEffect(_effectInfo->ProduceOver)) {
        DestroyEffectObject(_spawnEffect(_effectInfo->ProduceOverName, _effectInfo->ProduceOverPos),
                            _effectDuration(_effectInfo->ProduceOver));
    }
}

// Delayed removal goes through the battle controller when there is one and otherwise straight to
// the engine, so effects also disappear outside a battle.
void TroopEntity::DestroyEffectObject(engine::GameObject* obj, float wait) {
    if (obj == nullptr) {
        return;
    }
    if (BattleController::One != nullptr) {
        BattleController::One->DestroyObjectWait(obj, wait);
    } else {
        engine::GameObject::Destroy(obj, wait);
    }
}

void TroopEntity::StopAndDestroyEffectObject(engine::GameObject* obj, float wait) {
    if (obj == nullptr) {
        return;
    }
    // A particle system on the root is the only one stopped here; the children are searched only
    // when the root has none.
    if (auto* own = obj->GetComponent<engine::ParticleSystem>()) {
        own->Stop();
    } else {
        for (engine::ParticleSystem* system : obj->GetComponentsInChildren<engine::ParticleSystem>(true)) {
            system->Stop();
        }
    }
    DestroyEffectObject(obj, wait);
}

// ---- circles ----

void TroopEntity::_hideAllCircle() {
    if (_selectCircle != nullptr) {
        _selectCircle->Hide();
    }
    if (RangeCircle != nullptr) {
        // The size is refreshed while hiding because _showSelectCircle shows the circle without
        // setting its range. A range of 40 gives a circle of 10.
        RangeCircle->SetRange(GetRange() * kRangeCircleScale);
        RangeCircle->Hide();
    }
    if (_targetCircle != nullptr) {
        _targetCircle->Hide();
    }
}

void TroopEntity::_showSelectCircle() {
    if (_selectCircle != nullptr) {
        _selectCircle->Show();
    }
    if (RangeCircle != nullptr) {
        RangeCircle->Show();
    }
    if (_selectCircle != nullptr) {
        _selectCircle->Run();
    }
}

void TroopEntity::_drawManualTarget() {
    if (_targetCircle != nullptr) {
        _targetCircle->Show();
        _targetCircle->Run();
    }
}

// ---- invulnerability pulse ----

void TroopEntity::_ignoreDamageShow(float delay) {
    if (_go == nullptr) {
        return;
    }
    engine::MeshRenderer* renderer = _go->GetComponent<engine::MeshRenderer>();
    // The renderer may sit on a child object instead of the root.
    if (renderer == nullptr) {
        renderer = _go->GetComponentInChildren<engine::MeshRenderer>(true);
    }
    if (renderer != nullptr) {
        StartRoutine(_coIgnoreDamageShow2(renderer, delay), "_coIgnoreDamageShow2");
    }
}

// Takes a handle because the renderer may be gone by the time the wait ends, so it is looked up
// again before the colour is restored.
engine::Routine TroopEntity::_coIgnoreDamageShow2(engine::Handle<engine::MeshRenderer> renderer,
                                                  float delay) {
    if (engine::MeshRenderer* live = renderer.Get()) {
        const std::shared_ptr<engine::Material>& material = live->GetMaterial();
        // Sets the starting colour of the tween, so that the pulse swings between red and orange
        // whatever the material showed before.
        material->SetColor(engine::Material::kColor, kIgnoreRed);
        engine::Tweens::Color(material, std::string(engine::Material::kColor), kIgnoreOrange,
                              kIgnorePulseSeconds)
            .SetLoops(-1, engine::LoopType::Yoyo);
    }
    co_await engine::WaitSeconds{delay};
    if (engine::MeshRenderer* live = renderer.Get()) {
        // The tween loops without end (-1), so it has to be killed here, and before white is set,
        // or its next step would paint over the white.
        engine::Tweens::Kill(*live->GetMaterial());
        live->GetMaterial()->SetColor(engine::Material::kColor, kWhite);
    }
}
