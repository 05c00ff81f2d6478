#pragma once
// The unit component: turns a unit wrapper object into a unit of either side. Binds the troop
// record and its linked records, keeps hit points, side, selection and targets, attaches the
// visual parts, paces and fires shots, takes damage, carries the timed buffs and experience,
// and runs the death sequence (wreck, then smashed remains).
//
// Every unit class derives from it: MovableEntity (ArmoredEntity, TankEntity), DefenderEntity
// and BaseEntity. Build order: AddComponent<Kind>() on a wrapper made from the "EntityWraper"
// template, SetMy() for the player's side, Init(record), SetGo(parts).
//
// Clocks: "battle clock" is BattleController::GetBattlePass() [s]; "real clock" is
// engine::Time::RealTime() [s], on which shots are paced (it runs on while the game is paused);
// routines wait on scaled game time.
//
// Ownership: records belong to InfoManager and are shared. The unit owns its parts, markers,
// crater, effects and remains as child objects; it never destroys its own object (the battle
// clean-up destroys every unit). Other units are referred to by handles, so a unit that has
// been destroyed reads as none.

#include "engine_interfaces/AudioSource.h"
#include "engine_interfaces/Component.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Math.h"
#include "engine_interfaces/Object.h"
#include "engine_interfaces/Routine.h"

#include <memory>
#include <string>
#include <vector>

class AttackInfo;
class HitInfo;
class TroopClipsInfo;
class TroopEffectInfo;
class TroopInfo;
class TroopSoundInfo;
class TroopCircle;
class Tips;

namespace engine {
class Animator;
class AnimationClip;
class MeshRenderer;
class StateVisitor;
class Transform;
}  // namespace engine

class TroopEntity : public engine::Component {
public:
    static constexpr int SpecialTroop_Base = 1000;  ///< ID of the headquarters' troop record
    static constexpr int BIDSolider = 0;            ///< kind: infantry
    static constexpr int BIDArmored = 1;            ///< kind: armoured vehicle
    static constexpr int BIDTank = 2;               ///< kind: tank
    static constexpr int BIDDefender = 3;           ///< kind: defence building
    static constexpr int StarMax = 3;               ///< top star level

    /// Shots aimed at a candidate: the sight ray runs twice the distance to it.
    static constexpr float kSightRayFactor = 2.0f;
    /// [world units] longest ray from the fire point to the target's hit volume.
    static constexpr float kFireRayLength = 100.0f;
    /// [world units] how far above a point the ground probe starts (and half its length).
    static constexpr float kGroundProbeHeight = 50.0f;
    /// [s] scaled time a wreck stands before it is smashed.
    static constexpr float kSmashDelay = 10.0f;
    /// [s] lifetime of an impact effect.
    static constexpr float kHitEffectLifetime = 2.0f;

    TroopEntity();
    ~TroopEntity() override;

    // ---- life cycle (Init must follow SetMy for the player's side) ----

    /// Marks the unit as the player's; must come before Init (it picks the hit-volume layer).
    void SetMy();
    /// Binds `info` and the wrapper's children (tips anchor, circles, audio sources, hit volume,
    /// selection box), draws the first burst length, then InitAfter(). `info` must not be null.
    void Init(const TroopInfo* info);
    /// Attaches one to three visual parts: main (kept at its world placement, local rotation
    /// zero, with the "FirePoint"/"AttackPoint" markers when the unit has an effect record),
    /// second and third (local placement zero). Null entries and entries beyond the third are
    /// ignored; an empty list attaches nothing.
    void SetGo(const std::vector<engine::GameObject*>& go);
    /// Places the main part, if there is one.
    void SetGoLocalPosition(const engine::Vector3& localPosition);
    /// 1: second part; 2: third part; any other value: main part. Null when absent.
    engine::GameObject* GetGo(int index) const;

    // ---- virtual operations, in slot order ----

    virtual void InitAfter() {}
    /// No effect while invulnerable; otherwise remembers `attacker` (may be null), lowers hit
    /// points (never below 0) and calls DamageAfter(). Never kills by itself.
    virtual void Damage(int value, TroopEntity* attacker);
    /// The attacker of the last Damage() taken (the one a kill pays); null when none, or when
    /// that was a bombardment's shell.
    TroopEntity* GetLastAttacker() const { return _lastAttacker.Get(); }
    virtual void DamageAfter() {}
    virtual void SetHp(int hp);
    /// Record HP.
    virtual int GetFullHP() const;
    /// `_fireTarget` = target; AimTarget(); the HUD refreshes the attack value.
    virtual void SetFireTarget(TroopEntity* target);
    /// `_manualFireTarget` = target; the target shows its target circle.
    virtual void SetManualFireTarget(TroopEntity* target);
    /// SetFireTarget(_manualFireTarget).
    virtual void MoveManual2FireTarget();
    /// `_manualFireTarget` = none.
    virtual void ClearManualFireTarget();
    virtual void RemoveFireTargetAfter() {}
    virtual void AimTarget() {}
    virtual bool AimReady() const { return true; }
    virtual bool NeedAim() const { return false; }
    /// Per fixed step: a finished upgrade of an unselected unit, restoration, boost expiry.
    virtual void Heart(float deltaTime);
    /// Heart() of every unit of a side's list, in list order. A unit's step may take it (or an
    /// earlier one) off the list; the walk then goes on with the unit that took its place.
    static void HeartAll(const std::vector<TroopEntity*>& troops, float deltaTime);
    virtual void SelectedAfter() {}
    virtual void CancelSelectAfter() {}
    /// The death sequence: wreck, crater, effects, leaves the registries, gives experience.
    virtual void Dead();
    /// Turns the wreck into remains, once.
    virtual void TroopSmash();
    virtual void StopAll() {}
    /// -1; a defence building under construction returns its progress 0..1.
    virtual float GetProgressValue() const { return -1; }
    /// True when enemies must not acquire this unit.
    virtual bool IgnoreAim() const { return false; }
    /// Record Space (0 for the headquarters).
    virtual int GetSpace() const;
    /// Binds the clips of part `goType` (0 main, 1 second, other third) to `ani`.
    virtual void SetClipsIn(engine::Animator* ani, int goType);
    virtual void PlayFireAnimation();
    virtual void PlayDeadAnimation();
    virtual void PlayFireEffect();

    // ---- state ----

    /// Only sets `_dead` (the headquarters' own death path).
    void SetDeadState();
    bool IsDead() const { return _dead; }
    bool IsMy() const { return _my; }
    int GetCurrentHP() const { return _currentHP; }
    void Selected();
    void CancelSelect();
    bool IsSelect() const { return _selected; }
    /// [world (x, y, z)] position of the unit object.
    engine::Vector3 GetPosition() const;
    /// [world (x, y, z)] head-bar anchor plus (0, 0, record BarPosZ); the unit position when
    /// the wrapper has no anchor.
    engine::Vector3 GetTipsPosition() const;
    /// Current layer of the hit volume object, as number and as name (-1 / "" without one).
    int GetHitBoxLayer() const;
    const std::string& GetHitBoxLayerName() const;
    /// The unit's place in the order units joined its battle, from 1; 0 before it joins. Other
    /// units' state names it by this number, which is the same in every run of the battle.
    int GetBattleNumber() const { return _battleNumber; }
    void SetBattleNumber(int number) { _battleNumber = number; }

    /// Walks the fields that decide how the unit goes on: records, hit points, targets, shot
    /// pacing, buffs, experience, upgrade clock and placement (StateVisitor.h). The kinds walk
    /// their own fields after these.
    virtual void Walk(engine::StateVisitor& state) const;
    /// A link to a unit as walked: its battle number; -1 for none (a handle to a unit destroyed
    /// since reads as none).
    static void WalkLink(engine::StateVisitor& state, const TroopEntity* unit);
    /// A list of units as walked: its length, then each unit's battle number, in list order.
    static void WalkLinks(engine::StateVisitor& state, const std::vector<TroopEntity*>& units);

    // ---- records ----

    const TroopInfo* GetInfo() const { return _info; }
    int GetID() const;
    int GetTID() const;
    int GetBID() const;
    const std::string& GetName() const;
    int GetCost() const;
    int GetStarCount() const;
    const std::string& GetStarImageName() const;
    const std::string& GetFlagName() const;
    float GetBarWidth() const;
    float GetRadius() const;
    float GetRange() const;
    float GetIgnore() const;
    int GetBulletSpeed() const;
    float GetFireInterval() const;
    const TroopEffectInfo* GetEffectInfo() const { return _effectInfo; }
    const TroopClipsInfo* GetTroopClipsInfo() const { return _clipsInfo; }
    /// The record's troop-sound entry, or null when the table has none.
    const TroopSoundInfo* GetTroopSoundInfo() const;
    const std::vector<engine::Handle<engine::AudioSource>>& GetSoundAudioSource() const {
        return _soundAudioSource;
    }
    engine::AudioSource* GetVoiceAudioSource() const { return _voiceAudioSource.Get(); }

    // ---- targeting and firing ----

    TroopEntity* GetFireTarget() const { return _fireTarget.Get(); }
    TroopEntity* GetManualFireTarget() const { return _manualFireTarget.Get(); }
    /// `_fireTarget` = none; RemoveFireTargetAfter(). For every unit whose target died.
    void FireTargetDead();
    /// The same as FireTargetDead(), for a target lost or replaced.
    void RemoveFireTarget();
    /// Looks for a fire target among the other side's troop list: the first unit in list order
    /// that is not IgnoreAim(), lies strictly between Ignore and Range and is in sight. With an
    /// ordered target only that unit is accepted (MoveManual2FireTarget); otherwise
    /// SetFireTarget. True when a target was taken. This is the acquisition step of the
    /// EnemyInRangeCheck leaf, which first keeps or drops a held target:
    ///   if (GetFireTarget()) { keep if FireTargetStillInRange(), else RemoveFireTarget() and,
    ///   for a movable unit, ContinueMove(); } else AcquireFireTarget().
    /// Uses the battle's spatial index (TroopGrid), which picks exactly the unit the list scan
    /// would pick.
    bool AcquireFireTarget();
    /// The same among `candidates` (the other side's troop list, in its order).
    bool AcquireFireTarget(const std::vector<TroopEntity*>& candidates);
    /// True with a fire target that lies in (Ignore, Range] and is in sight.
    bool FireTargetStillInRange() const;
    /// Line of sight to `candidate`: a ray toward it, 2 x `distance` long, against its hit-volume
    /// layer and "Wall"; the first collider hit must sit on a direct child of the candidate.
    bool InSight(const TroopEntity& candidate, float distance) const;
    /// Fires one projectile at the fire target (the caller has checked target and range).
    void FireTarget();
    /// [s, real clock] time of the last shot, pushed forward by burst and reload pauses.
    float GetLastFireTime() const { return _lastFireTime; }
    /// True when Charge is not 0 and more than Bullet shots were fired since the last reload.
    bool NeedReload() const;
    /// Reload sound, fire count 0, pause of the sound's ReloadTime, new burst length.
    void Reload();
    /// True when GapTime is not 0 and the burst is spent.
    bool NeedFireGap() const;
    /// Pause of GapTime and a new burst length.
    void FireGap();
    /// Damage of a shot striking side `posIndex` (0 front, 1 side, other back) of this unit's
    /// current fire target, with the attack factor and boost when the attack row names it.
    int GetFireDamageValue(int posIndex) const;
    /// MyBulletLayer for the player's side, EnemyTeamLayer otherwise.
    int GetBulletLayer() const;

    // ---- buffs, experience and upgrades ----

    /// Invulnerable for `delay` [s], with a colour pulse on the main part.
    void IgnoreDamage(float delay);
    bool IsIgnoreDamage() const;
    /// Restores `addRate` x full HP over `delay` [s] in whole points; nothing for a dead unit.
    void KeepRestore(float addRate, float delay);
    /// Adds `addRate` x base damage (rounded half to even) for `delay` [s].
    void AttackAddition(float addRate, float delay);
    /// The boost's share of the base damage while one runs (0.3 = +30 %), else 0.
    float GetAttackAdditionRate() const;
    /// Experience from a kill; levels the unit up at its threshold.
    void AddExperience(int experience);
    int GetCurrentExperience() const { return _killTotalSpace; }
    /// -1 above star 2, else GetSpace() x AutoLevelUp.
    int GetUpdateExperience() const;
    bool CanUpdate() const { return _nextInfo != nullptr; }
    /// Next level's Cost; 0 without a next level.
    int GetUpdateCost() const;
    /// [s] next level's Traning; 0 without a next level.
    float GetNextInfoTraning() const;
    /// Starts a paid upgrade (the caller charged it); nothing while one runs.
    void StartUpdate();
    bool IsUpdating() const { return _startUpdateTime > 0; }
    /// [s, battle clock] end of the running upgrade; 0 when none runs.
    float GetUpdateEndTime() const;
    /// Level-up to the next record if alive and one exists; always ends the upgrade clock.
    void UpdateSuccess();

    // ---- presentation ----

    /// The clip "Prefabs/Running/Clips/" + name, or null.
    static std::shared_ptr<const engine::AnimationClip> LoadClipsAsset(const std::string& name);
    /// Plays state `name` on each animator of the three parts that exists.
    void CommonAnimationPlay(const std::string& name);
    /// "Hit", when the clip record has a hit clip.
    void PlayHitAnimation();
    /// Impact effect at `position` [world], turned toward `start` [world]; skipped for type -1,
    /// a dead unit or a missing template.
    void PlayHitEffect(int bulletType, const engine::Vector3& position, const engine::Vector3& start);
    /// Construction finished.
    void PlayProudceOverEffect();
    /// Destroys `obj` after `wait` [s] of scaled time; null is ignored.
    void DestroyEffectObject(engine::GameObject* obj, float wait);
    /// Stops the particle emitters of `obj` (its own, or else its children's), then destroys it
    /// after `wait` [s]; null is ignored.
    void StopAndDestroyEffectObject(engine::GameObject* obj, float wait);

protected:
    /// The current record, or an empty one before Init (a unit that was never initialised
    /// answers zeros instead of crashing).
    const TroopInfo& _record() const;
    /// The other side's troop list; null outside a battle.
    const std::vector<TroopEntity*>* _enemyTroops() const;
    /// Binds `info` and its linked records (a link below 0 keeps the current one) and finds the
    /// next level.
    void _updateInfo(const TroopInfo* info);
    /// Draws the burst length when bursts are on.
    void _gapInit();
    /// The projectile object at the "FirePoint" marker, under TroopsParent, on the bullet layer;
    /// null (logged) without a projectile template.
    engine::GameObject* _spawnBullet();
    /// Where a shot from `origin` [world] ends: on the target's hit volume, else on the ground
    /// under the target.
    engine::Vector3 _getFireEndPoint(const engine::Vector3& origin) const;
    /// [world] the ground ("MapBottom") under `point`, or `point` itself without ground there.
    static engine::Vector3 _groundBelow(const engine::Vector3& point);
    /// Hit or miss by the hit-chance row.
    bool _checkHit() const;
    /// nearest(rate x damage) while a boost runs, else 0.
    int _damageAddition(int damage) const;
    void _supportStore(float deltaTime);
    void _checkAttackAddition();
    void _ignoreDamageShow(float delay);
    void _hideAllCircle();
    void _showSelectCircle();
    void _drawManualTarget();
    /// A new effect from the effect folder under the unit at `localPosition`; null when the
    /// template is missing.
    engine::GameObject* _spawnEffect(const std::string& name, const engine::Vector3& localPosition);
    /// [s] Duration of effect record `effectId`; 0 when there is none.
    static float _effectDuration(int effectId);
    /// True when `id` names an effect to show (not -1).
    static bool _hasEffect(int id) { return id != -1; }
    void _playDeadEffect();
    void _playDestroyEffect();
    void _playBrokenEffect();
    void _playUpdateEffect();
    /// Remembers the longest death clip bound so far.
    void _noteDeadClip(const std::shared_ptr<const engine::AnimationClip>& clip);
    void _findMarkers();
    void _bindAnimator(engine::GameObject* part, int goType, engine::Handle<engine::Animator>& slot,
                       bool searchChildren);
    void _destroyParts();

    engine::Routine _coIgnoreDamage(float delay);
    engine::Routine _coIgnoreDamageShow2(engine::Handle<engine::MeshRenderer> renderer, float delay);
    engine::Routine _coDestroyEntity(engine::Quaternion rotation);
    engine::Routine _coWait4Smash();

    // Fields, in the order of the unit's data model.
    const TroopInfo* _info = nullptr;
    const TroopInfo* _nextInfo = nullptr;
    const AttackInfo* _attackInfo = nullptr;
    const HitInfo* _hitInfo = nullptr;
    const TroopEffectInfo* _effectInfo = nullptr;
    const TroopClipsInfo* _clipsInfo = nullptr;
    engine::Transform* _tipsTran = nullptr;
    bool _selected = false;
    float _lastFireTime = 0;
    engine::Handle<TroopEntity> _fireTarget;
    int _currentHP = 0;
    bool _my = false;
    engine::GameObject* _go = nullptr;
    engine::GameObject* _go1 = nullptr;
    engine::GameObject* _go2 = nullptr;
    engine::Handle<engine::Animator> _troopAni;
    engine::Handle<engine::Animator> _troopAni1;
    engine::Handle<engine::Animator> _troopAni2;
    bool _dead = false;
    TroopCircle* _selectCircle = nullptr;

public:
    TroopCircle* RangeCircle = nullptr;

protected:
    TroopCircle* _targetCircle = nullptr;
    engine::Handle<TroopEntity> _manualFireTarget;
    engine::Handle<engine::GameObject> _fireEffect;
    engine::Handle<engine::GameObject> _bulletPoint;
    engine::Handle<engine::GameObject> _attackPoint;
    engine::Handle<engine::GameObject> _crater;
    engine::Handle<engine::GameObject> _deadEffect;
    engine::Handle<engine::GameObject> _destroyEffect;
    engine::Handle<engine::GameObject> _brokenEffect;
    float _deadClipsLength = 0;
    engine::Handle<engine::GameObject> _smash;
    engine::Handle<engine::AudioSource> _voiceAudioSource;
    std::vector<engine::Handle<engine::AudioSource>> _soundAudioSource;
    engine::GameObject* _hitBox = nullptr;
    engine::GameObject* _selectBox = nullptr;
    int _fireCount = 0;
    int _gapCount = 0;
    float _startUpdateTime = -1;
    float _endUpdateTime = 0;
    int _killTotalSpace = 0;
    engine::Handle<TroopEntity> _lastAttacker;
    float _endIgnoreTime = -1;
    float _endKeepRestoreTime = -1;
    float _lastKeepRestoreValue = 0;
    float _keepRestoreValuePerSecond = 0;
    float _endAttackAdditionTime = -1;
    float _attackAdditionRate = 0;
    int _battleNumber = 0;
};
