/*
 * Carries a battle unit from set-up through fighting to its wreck. Init links the table records
 * and finds the child components; SetGo then hangs the visible parts on the unit and uses those
 * links for markers and animators. In battle HeartAll steps the units, and Damage lowers the hit
 * points and leaves the reaction to DamageAfter. Dead takes the unit out of play, and its routine
 * swaps the parts for broken ones until TroopSmash puts the final remains in their place. A change
 * of record or of the dead flag also invalidates TroopIndex.
 */
#include "units/TroopEntity.h"

#include "battle/BattleController.h"
#include "battle/BattleObserver.h"
#include "battle_ui/BattleDrawPlane.h"
#include "battle_ui/TroopCircle.h"
#include "engine_interfaces/Layers.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Prefetch.h"
#include "engine_interfaces/StateVisitor.h"
#include "engine_interfaces/Templates.h"
#include "game_flow/GameController.h"
#include "game_flow/SceneMarkers.h"
#include "shell/Tips.h"
#include "tables/InfoManager.h"
#include "units/HitBox.h"
#include "units/TroopIndex.h"
#include "units/UnitContext.h"

#include <algorithm>
#include <string>

namespace {

// Stands in while a unit has no record, so the getters return TroopInfo's default values instead
// of reading through null.
const TroopInfo kNoRecord{};

/// The record `id` of `table`, or null with an error line naming the link.
template <class Record>
const Record* LinkedRecord(const OrderedMap<Record>& table, int id, const TroopInfo& info,
                           const char* column) {
    const Record* record = table.Find(id);
    if (record == nullptr) {
        engine::Log::Error("TroopEntity: troop " + std::to_string(info.ID) + " names " + column + " " +
                           std::to_string(id) + ", which no record has");
    }
    return record;
}

/// Keeps `current` for a link below 0, else the linked record (or the current one when the
/// link is broken, already reported).
template <class Record>
const Record* Relink(const Record* current, const OrderedMap<Record>& table, int id, const TroopInfo& info,
                     const char* column) {
    // Only a negative id means "keep": 0 is looked up like any other id and is reported if no
    // record has it.
    if (id < 0) {
        return current;
    }
    const Record* linked = LinkedRecord(table, id, info, column);
    return linked != nullptr ? linked : current;
}

}  // namespace

TroopEntity::TroopEntity() = default;

TroopEntity::~TroopEntity() = default;

const TroopInfo& TroopEntity::_record() const {
    return _info != nullptr ? *_info : kNoRecord;
}

// ---- life cycle ----

void TroopEntity::SetMy() {
    // Has to come before Init, which picks the hit box layer by side and calls InitAfter, where a
    // movable unit picks its behaviour tree by side.
    _my = true;
}

void TroopEntity::Init(const TroopInfo* info) {
    if (info == nullptr) {
        engine::Log::Error("TroopEntity: Init on \"" + Owner().Name() + "\" without a troop record");
        return;
    }
    // Comes first because the steps below, InitAfter included, read the record and its links.
    _updateInfo(info);
    _dead = false;
    SetHp(info->HP);
    engine::GameObject& self = Owner();
    if (Tips* tips = self.GetComponentInChildren<Tips>(true)) {
        _tipsTran = &tips->GetTransform();
    }
    std::vector<TroopCircle*> circles = self.GetComponentsInChildren<TroopCircle>(true);
    // The circles are told apart only by the order in which they are found: select, range, target.
    // A unit with fewer leaves the later ones null.
    _selectCircle = circles.size() > 0 ? circles[0] : nullptr;
    RangeCircle = circles.size() > 1 ? circles[1] : nullptr;
    _targetCircle = circles.size() > 2 ? circles[2] : nullptr;
    _hideAllCircle();
    std::vector<engine::AudioSource*> sources = self.GetComponentsInChildren<engine::AudioSource>(true);
    // Emptied first, since a second Init would otherwise append the same sources again. The first
    // source found is kept for the voice, the others for sounds.
    _soundAudioSource.clear();
    for (size_t i = 0; i < sources.size(); ++i) {
        if (i == 0) {
            _voiceAudioSource = sources[i];
        } else {
            _soundAudioSource.emplace_back(sources[i]);
        }
    }
    if (HitBox* hitBox = self.GetComponentInChildren<HitBox>(true)) {
        _hitBox = &hitBox->Owner();
        _hitBox->SetLayer(_my ? GameController::MyTeamLayer : GameController::EnemyTeamLayer);
    }
    if (SelectBox* selectBox = self.GetComponentInChildren<SelectBox>(true)) {
        _selectBox = &selectBox->Owner();
    }
    _gapInit();
    InitAfter();
    // Set after InitAfter, so neither an upgrade nor a damage-ignore time set in that hook would
    // survive. -1 means "not running" for both.
    _startUpdateTime = -1;
    _endIgnoreTime = -1;
    // A new unit is about to join a troop list.
    TroopIndex::Invalidate();
}

void TroopEntity::_updateInfo(const TroopInfo* info) {
    _info = info;
    // The radius comes with the record: the vacancy test's reach, taken from the snapshots,
    // must see a level-up made between two fixed steps (the HUD completes upgrades).
    TroopIndex::Invalidate();
    const InfoManager* tables = InfoManager::One;
    if (tables == nullptr) {
        engine::Log::Error("TroopEntity: no table registry to link troop " + std::to_string(info->ID));
        // Without the registry the four links keep their old values, but the next star is cleared,
        // because it would belong to the previous record.
        _nextInfo = nullptr;
        return;
    }
    // At a level-up a link below 0 carries over from the star before: with HitID -1 the unit keeps
    // the hit record it already had.
    _effectInfo = Relink(_effectInfo, tables->TroopEffectDic, info->EffectID, *info, "EffectID");
    _hitInfo = Relink(_hitInfo, tables->HitDic, info->HitID, *info, "HitID");
    _attackInfo = Relink(_attackInfo, tables->AttackDic, info->AttackID, *info, "AttackID");
    _clipsInfo = Relink(_clipsInfo, tables->TroopClipsDic, info->ClipsID, *info, "ClipsID");
    _nextInfo = nullptr;
    if (info->Star == StarMax) {
        return;
    }
    // The next star is the record with the same TID and one Star more, so a Star 2 record leads to
    // Star 3 of its TID. If there is none, _nextInfo stays null.
    for (const auto& entry : tables->AllTroopDic) {
        if (entry.Item.TID == info->TID && entry.Item.Star == info->Star + 1) {
            _nextInfo = &entry.Item;
            return;
        }
    }
}

void TroopEntity::SetGo(const std::vector<engine::GameObject*>& go) {
    engine::GameObject& self = Owner();
    if (!go.empty() && go[0] != nullptr) {
        _go = go[0];
        // Keeps the part's world placement while changing its parent; only the rotation is then
        // reset, so an offset from the unit survives.
        _go->SetParent(&self, true);
        _go->GetTransform().SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
        // Runs after the rotation reset: the markers keep their world placement when moved onto
        // the part, so turning it afterwards would carry them off the record's offsets.
        _findMarkers();
        if (_clipsInfo != nullptr) {
            _bindAnimator(_go, 0, _troopAni, true);
        }
    }
    engine::GameObject** extra[] = {&_go1, &_go2};
    engine::Handle<engine::Animator>* animators[] = {&_troopAni1, &_troopAni2};
    // Slot numbers are kept: part 1 goes to _go1 and part 2 to _go2, a null entry is skipped
    // without shifting the rest, and entries from the fourth on are ignored.
    for (size_t part = 1; part < std::min<size_t>(go.size(), 3); ++part) {
        engine::GameObject* object = go[part];
        if (object == nullptr) {
            continue;
        }
        *extra[part - 1] = object;
        object->SetParent(&self, false);
        object->GetTransform().SetLocalPosition(engine::Vector3(0));
        object->GetTransform().SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
        if (_clipsInfo != nullptr) {
            _bindAnimator(object, static_cast<int>(part), *animators[part - 1], false);
        }
    }
}

void TroopEntity::_findMarkers() {
    if (_effectInfo == nullptr) {
        return;
    }
    // Made under the unit at the record's offsets, then moved onto the main part so they turn
    // with it (the turret of a multi-part unit).
    auto makeMarker = [this](const char* name, const engine::Vector3& localPosition) {
        engine::GameObject* marker = engine::GameObject::Create(name, &Owner());
        marker->GetTransform().SetLocalPosition(localPosition);
        marker->SetParent(_go, true);
        return marker;
    };
    _bulletPoint = makeMarker("FirePoint", _effectInfo->BulletPos);
    _attackPoint = makeMarker("AttackPoint", _effectInfo->AttackPos);
}

void TroopEntity::SetGoLocalPosition(const engine::Vector3& localPosition) {
    if (_go != nullptr) {
        _go->GetTransform().SetLocalPosition(localPosition);
    }
}

engine::GameObject* TroopEntity::GetGo(int index) const {
    switch (index) {
        case 1:
            return _go1;
        case 2:
            return _go2;
        default:
            return _go;
    }
}

void TroopEntity::_destroyParts() {
    for (engine::GameObject** part : {&_go, &_go1, &_go2}) {
        // Clearing each pointer matters as much as destroying the object, because GetGo and the
        // null checks in the death steps tell from it whether a part exists.
        engine::GameObject::Destroy(*part);
        *part = nullptr;
    }
    _troopAni.Reset();
    _troopAni1.Reset();
    _troopAni2.Reset();
}

// ---- hit points and per-step work ----

void TroopEntity::Damage(int value, TroopEntity* attacker) {
    // Hits are ignored strictly before the end time: with an end of 12.0, a hit at 11.9 does
    // nothing and one at 12.0 counts. An ignored hit does not change _lastAttacker either.
    if (_endIgnoreTime > 0 && _endIgnoreTime > units::BattleClock()) {
        return;
    }
    _lastAttacker = attacker;
    const int before = _currentHP;
    // Stops at 0, and the observer gets the points really lost: a hit of 50 on a unit with 30 left
    // reports 30. A hit that takes nothing is not reported, yet DamageAfter still runs.
    _currentHP = std::max(0, _currentHP - value);
    BattleObserver* observer = BattleController::Observer();
    if (observer != nullptr && _currentHP < before) {
        observer->UnitDamaged(*this, attacker, before - _currentHP);
    }
    DamageAfter();
}

void TroopEntity::SetHp(int hp) {
    _currentHP = hp;
}

int TroopEntity::GetFullHP() const {
    return _record().HP;
}

void TroopEntity::Heart(float deltaTime) {
    // A selected unit's upgrade is completed by the HUD, which shows its progress.
    if (!_selected && !_dead && _startUpdateTime > 0 && _endUpdateTime <= units::BattleClock()) {
        UpdateSuccess();
    }
    _supportStore(deltaTime);
    _checkAttackAddition();
}

void TroopEntity::HeartAll(const std::vector<TroopEntity*>& troops, float deltaTime) {
    // The units lie spread over the heap and each step reads a handful of their fields: the
    // unit kAhead places on is asked for while this one steps.
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < troops.size();) {
        if (i + kAhead < troops.size()) {
            engine::PrefetchSpan(troops[i + kAhead], sizeof(TroopEntity));
        }
        TroopEntity* troop = troops[i];
        troop->Heart(deltaTime);
        // A unit may leave the list during its own step. With A, B, C and A removed at index 0, B
        // slides into slot 0; advancing then would skip B's step, so the index moves on only if
        // the slot still holds the same unit.
        if (i < troops.size() && troops[i] == troop) {
            ++i;
        }
    }
}

// ---- selection ----

void TroopEntity::Selected() {
    if (!_my) {
        // An enemy "selected" by the player is the ordered target of the player's unit.
        _drawManualTarget();
        return;
    }
    _selected = true;
    _showSelectCircle();
    units::WithSounds(*this, [](AudioController& audio, const TroopSoundInfo& sounds,
                                AudioController::SourceList sources) { audio.PlaySelect(sounds, sources); });
    SelectedAfter();
    units::WithHud([this](BattleUIController& hud) { hud.SelectEntity(this); });
}

void TroopEntity::CancelSelect() {
    // Makes no check of side, unlike Selected(), so an enemy marked as an ordered target can have
    // its circles hidden here too.
    _selected = false;
    _hideAllCircle();
    CancelSelectAfter();
}

// ---- death ----

void TroopEntity::SetDeadState() {
    // Sets the flag alone: no effects, no wreck, no removal from the battle and no experience. A
    // later Dead() returns at once, so those steps do not follow.
    _dead = true;
    TroopIndex::Invalidate();
}

void TroopEntity::Dead() {
    if (_dead) {
        // Dying twice would leave the registries twice and pay the killer twice.
        return;
    }
    // Set before the steps below, so that a call from any of them back into Dead() ends at the
    // check above.
    _dead = true;
    if (_hitBox != nullptr) {
        int defaultLayer = engine::Layers::NameToLayer(GameController::DefaultLayerName);
        _hitBox->SetLayer(defaultLayer >= 0 ? defaultLayer : GameController::DefaultLayer);
    }
    if (_selectBox != nullptr) {
        _selectBox->SetActive(false);
    }
    _hideAllCircle();
    // Taken now and handed to the routine by value, because the parts are destroyed before the
    // broken ones can be given this angle.
    engine::Quaternion rotation =
        _go != nullptr ? _go->GetTransform().LocalRotation() : engine::Quaternion(1, 0, 0, 0);
    if (!_record().Crater.empty()) {
        if (auto crater = units::TroopAsset(_record().Crater, BattleController::kSceneAssets)) {
            // Made under the unit rather than under a part, so it stays when _destroyParts()
            // clears the parts.
            engine::GameObject* made = engine::Templates::Instantiate(crater, &Owner());
            if (made != nullptr) {
                made->GetTransform().SetLocalPosition(engine::Vector3(0, 0.1f, 0));
                _crater = made;
            }
        }
    }
    if (_effectInfo != nullptr && _hasEffect(_effectInfo->Dead)) {
        _playDeadEffect();
    }
    PlayDeadAnimation();
    StartRoutine(_coDestroyEntity(rotation), "_coDestroyEntity");
    units::WithSounds(*this, [](AudioController& audio, const TroopSoundInfo& sounds,
                                AudioController::SourceList sources) { audio.PlayDeath(sounds, sources); });
    if (_selected && BattleDrawPlane::One != nullptr) {
        BattleDrawPlane::One->DestroyDraw();
    }
    TroopIndex::Invalidate();
    if (BattleController::One != nullptr) {
        BattleController::One->RemoveTroop(this);
    }
    // The experience goes to whoever hit last, not to whoever did the most damage, and equals the
    // dead unit's Space. The handle is null if nobody is recorded or that unit is gone.
    if (TroopEntity* killer = _lastAttacker.Get()) {
        killer->AddExperience(GetSpace());
    }
    _endIgnoreTime = -1;
    _endKeepRestoreTime = -1;
}

engine::Routine TroopEntity::_coDestroyEntity(engine::Quaternion rotation) {
    if (_deadClipsLength > 0) {
        co_await engine::WaitSeconds{_deadClipsLength};
    } else {
        // Even with no death clip the parts stay until the next frame, so they are not swapped
        // within the step that killed the unit.
        co_await engine::NextFrame{};
    }
    // Read after the clip's wait, unlike the rotation, so the wreck lies where the part ended up.
    // It must precede _destroyParts(), which nulls _go.
    engine::Vector3 localPosition = _go != nullptr ? _go->GetTransform().LocalPosition() : engine::Vector3(0);
    _destroyParts();
    auto makeBroken = [this](const std::string& name) -> engine::GameObject* {
        if (name.empty()) {
            return nullptr;
        }
        auto broken = units::TroopAsset(name, BattleController::kTroopAssets);
        return broken ? engine::Templates::Instantiate(broken, &Owner()) : nullptr;
    };
    const TroopInfo& info = _record();
    std::vector<engine::GameObject*> parts = {makeBroken(info.BrokenPrefab), makeBroken(info.BrokenPrefab1),
                                              makeBroken(info.BrokenPrefab2)};
    // Trims only trailing gaps, since the position in the list chooses the slot: {a, null, null}
    // becomes {a}, while {a, null, c} stays whole so that c still lands in _go2. With nothing
    // left, SetGo is skipped.
    while (!parts.empty() && parts.back() == nullptr) {
        parts.pop_back();
    }
    if (!parts.empty()) {
        SetGo(parts);
        SetGoLocalPosition(localPosition);
    }
    if (_go != nullptr) {
        // Has to follow SetGo, which resets the main part's rotation.
        _go->GetTransform().SetLocalRotation(rotation);
    }
    _playDestroyEffect();
    if (_go != nullptr) {
        StartRoutine(_coWait4Smash(), "_coWait4Smash");
    } else {
        // With no main broken part there is no wreck to leave standing, so the remains come
        // without the kSmashDelay wait.
        TroopSmash();
    }
}

engine::Routine TroopEntity::_coWait4Smash() {
    co_await engine::WaitSeconds{kSmashDelay};
    TroopSmash();
}

void TroopEntity::TroopSmash() {
    // The remains are made once, though both the timed wait and a vehicle crushing the wreck can
    // ask for them.
    if (_smash) {
        return;
    }
    if (_effectInfo != nullptr && _hasEffect(_effectInfo->Destroy)) {
        StopAndDestroyEffectObject(_destroyEffect.Get(), _effectDuration(_effectInfo->Destroy));
        _destroyEffect.Reset();
    }
    // Ends a wait still pending when the wreck is crushed early; a _coDestroyEntity left running
    // would put broken parts back after the smash.
    StopAllRoutines();
    engine::Quaternion rotation(1, 0, 0, 0);
    if (_go != nullptr) {
        rotation = _go->GetTransform().Rotation();
    }
    if (_go1 != nullptr) {
        // The second part's rotation wins when there is one, because the main part of such a unit
        // may have been turned to aim. Both are read before the parts are destroyed.
        rotation = _go1->GetTransform().Rotation();
    }
    _destroyParts();
    const std::string& smash = _record().Smash;
    if (smash.empty()) {
        return;
    }
    auto remains = units::TroopAsset(smash, BattleController::kTroopAssets);
    engine::GameObject* made = remains ? engine::Templates::Instantiate(remains, &Owner()) : nullptr;
    if (made == nullptr) {
        return;
    }
    made->GetTransform().SetLocalPosition(engine::Vector3(0));
    // Set as a world rotation because it was read as one above.
    made->GetTransform().SetRotation(rotation);
    _smash = made;
    _playBrokenEffect();
}

// ---- state and records ----

engine::Vector3 TroopEntity::GetPosition() const {
    return Owner().GetTransform().Position();
}

engine::Vector3 TroopEntity::GetTipsPosition() const {
    engine::Vector3 anchor = _tipsTran != nullptr ? _tipsTran->Position() : GetPosition();
    return anchor + engine::Vector3(0, 0, _record().BarPosZ);
}

int TroopEntity::GetHitBoxLayer() const {
    // -1 means there is no hit box. Dead() moves the box to the default layer, so a dead unit no
    // longer reports its side here.
    return _hitBox != nullptr ? _hitBox->Layer() : -1;
}

const std::string& TroopEntity::GetHitBoxLayerName() const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string kNone;
    return _hitBox != nullptr ? engine::Layers::LayerToName(_hitBox->Layer()) : kNone;
}

void TroopEntity::Walk(engine::StateVisitor& state) const {
    // The order of fields is part of what the visitor sees, and derived units append theirs after
    // calling this. Other units are given by battle number, not by pointer.
    state.Field(_battleNumber);
    state.RecordLink(_info);
    state.RecordLink(_nextInfo);
    state.RecordLink(_attackInfo);
    state.RecordLink(_hitInfo);
    state.RecordLink(_effectInfo);
    state.RecordLink(_clipsInfo);
    state.Field(_my);
    state.Field(_dead);
    state.Field(_selected);
    state.Field(_currentHP);
    WalkLink(state, _fireTarget.Get());
    WalkLink(state, _manualFireTarget.Get());
    WalkLink(state, _lastAttacker.Get());
    state.Field(_lastFireTime);
    state.Field(_fireCount);
    state.Field(_gapCount);
    state.Field(_deadClipsLength);
    state.Field(_startUpdateTime);
    state.Field(_endUpdateTime);
    state.Field(_killTotalSpace);
    state.Field(_endIgnoreTime);
    state.Field(_endKeepRestoreTime);
    state.Field(_lastKeepRestoreValue);
    state.Field(_keepRestoreValuePerSecond);
    state.Field(_endAttackAdditionTime);
    state.Field(_attackAdditionRate);
    const engine::Transform& placement = Owner().GetTransform();
    state.Field(placement.Position());
    state.Field(placement.Rotation());
    // The main part turns on its own when it is a turret.
    state.Field(_go != nullptr ? _go->GetTransform().LocalRotation() : engine::Quaternion());
    state.Field(GetHitBoxLayer());
    WalkRoutines(state);
}

void TroopEntity::WalkLink(engine::StateVisitor& state, const TroopEntity* unit) {
    // -1 takes the place of a missing unit, so the number of fields stays the same with or without
    // a link.
    state.Field(unit != nullptr ? unit->_battleNumber : -1);
}

void TroopEntity::WalkLinks(engine::StateVisitor& state, const std::vector<TroopEntity*>& units) {
    // The length goes first, so two neighbouring lists cannot be mistaken for one another when a
    // unit moves between them.
    state.Field(units.size());
    for (const TroopEntity* unit : units) {
        WalkLink(state, unit);
    }
}

int TroopEntity::GetID() const {
    // This getter and those below read the current record, so their values change with a level-up.
    // A string reference taken earlier still points into the old record and should be fetched
    // again.
    return _record().ID;
}
int TroopEntity::GetTID() const {
    return _record().TID;
}
int TroopEntity::GetBID() const {
    return _record().BID;
}
const std::string& TroopEntity::GetName() const {
    return _record().Name;
}
int TroopEntity::GetSpace() const {
    return _record().Space;
}
int TroopEntity::GetCost() const {
    return _record().Cost;
}
int TroopEntity::GetStarCount() const {
    return _record().Star;
}
const std::string& TroopEntity::GetStarImageName() const {
    return _record().StarImageName;
}
const std::string& TroopEntity::GetFlagName() const {
    return _record().TroopFlagImageName;
}
float TroopEntity::GetBarWidth() const {
    return _record().BarWidth;
}
float TroopEntity::GetRadius() const {
    return _record().Radius;
}
float TroopEntity::GetRange() const {
    return _record().Range;
}
float TroopEntity::GetIgnore() const {
    return _record().Ignore;
}
int TroopEntity::GetBulletSpeed() const {
    // Speed here is the projectile's; a movable unit's own driving speed comes from the record's
    // Move.
    return _record().Speed;
}
float TroopEntity::GetFireInterval() const {
    return _record().Interval;
}

const TroopSoundInfo* TroopEntity::GetTroopSoundInfo() const {
    // Looked up at each call, so a new record's SoundID takes effect at once. Null without a
    // registry or a matching record, which callers must allow for.
    return InfoManager::One != nullptr ? InfoManager::One->TroopSoundDic.Find(_record().SoundID) : nullptr;
}
