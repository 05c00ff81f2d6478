/*
 * Takes a building through its damage looks and then out of the battle. DamageAfter makes the step
 * to the damaged look, while Heart notices that the hit points are gone and calls Dead, whose
 * routine shows the destroyed look and a frame later removes the unit from both managers.
 * SetStageInfo has to run before InitAfter, which sets the hit points from the stored full value.
 */
#include "units/BaseEntity.h"

#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/StateVisitor.h"
#include "engine_interfaces/Templates.h"
#include "tables/StageInfo.h"
#include "tables/TroopEffectInfo.h"
#include "tables/TroopInfo.h"
#include "units/UnitContext.h"

void BaseEntity::SetStageInfo(const StageInfo* stageInfo, int fullHP) {
    _stageInfo = stageInfo;
    _fullHP = fullHP;
    _lookState = kIntact;
}

void BaseEntity::InitAfter() {
    SetHp(_fullHP);
    units::WithHud([](BattleUIController& hud) { hud.AddEntityTips(); });
}

int BaseEntity::GetFullHP() const {
    return _fullHP;
}

int BaseEntity::GetSpace() const {
    return 0;
}

void BaseEntity::Heart(float /*deltaTime*/) {
    // Hit points stay at 0 in later steps; the IsDead test keeps the death routine from starting
    // again.
    if (GetCurrentHP() <= 0 && !IsDead()) {
        Dead();
    }
}

void BaseEntity::DamageAfter() {
    // The half is an integer division: with 101 full hit points it is 50, so 50 left still looks
    // intact and 49 does not. The state test lets the change happen once.
    if (_lookState != kIntact || GetCurrentHP() >= _fullHP / 2) {
        return;
    }
    _swapMainPart(_info->WeakPrefab);
    _lookState = kDamaged;
    if (const TroopEffectInfo* effects = GetEffectInfo()) {
        _weakEffect = _showEffect(effects->WeakName, effects->Weak);
    }
    units::WithSounds(*this, [](AudioController& audio, const TroopSoundInfo& sounds,
                                AudioController::SourceList sources) { audio.PlayWeak(sounds, sources); });
}

void BaseEntity::Walk(engine::StateVisitor& state) const {
    TroopEntity::Walk(state);
    state.RecordLink(_stageInfo);
    state.Field(_fullHP);
    state.Field(_lookState);
}

void BaseEntity::Dead() {
    SetDeadState();
    StartRoutine(_coBaseDead(), "_coBaseDead");
}

engine::Routine BaseEntity::_coBaseDead() {
    // A unit that still looks intact skips the swap, effect and sound, but is removed all the
    // same.
    if (_lookState == kDamaged) {
        _swapMainPart(_info->Smash);
        _lookState = kDestroyed;
        // The damage effect has its own timer and may still be showing, so it is ended here before
        // the destroyed effect starts.
        engine::GameObject::Destroy(_weakEffect.Get());
        _weakEffect.Reset();
        if (const TroopEffectInfo* effects = GetEffectInfo()) {
            _smashEffect = _showEffect(effects->DestroyName, effects->Destroy);
        }
        units::WithSounds(*this,
                          [](AudioController& audio, const TroopSoundInfo& sounds,
                             AudioController::SourceList sources) { audio.PlayDeath(sounds, sources); });
    }
    // Dead is called from Heart, so the wait keeps the removal out of the step that is still
    // running.
    co_await engine::NextFrame{};
    if (BaseManager::One) {
        BaseManager::One->RemoveTroop(this);
    }
    if (BattleController::One) {
        BattleController::One->RemoveTroop(this);
    }
}

void BaseEntity::_swapMainPart(const std::string& name) {
    if (_go) {
        // Hidden first, so the old part does not show beside the new one should its destruction
        // take effect later.
        _go->SetActive(false);
        engine::GameObject::Destroy(_go);
        _go = nullptr;
    }
    const std::shared_ptr<const engine::Template> look =
        units::TroopAsset(name, BattleController::kSceneAssets);
    // When the template is not found, the unit stays without a main part.
    if (engine::GameObject* part = look ? engine::Templates::Instantiate(look, &Owner()) : nullptr) {
        SetGo({part});
        SetGoLocalPosition({0, 0, 0});
    }
}

engine::GameObject* BaseEntity::_showEffect(const std::string& name, int effectId) {
    engine::GameObject* effect = _spawnEffect(name, {0, 0, 0});
    DestroyEffectObject(effect, _effectDuration(effectId));
    return effect;
}
