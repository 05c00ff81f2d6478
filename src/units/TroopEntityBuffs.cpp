// TroopEntity: invulnerability, restoration over time, attack boost, experience and upgrades.

#include "units/TroopEntity.h"

#include "engine_interfaces/Log.h"
#include "tables/TroopInfo.h"
#include "units/NearestEven.h"
#include "units/UnitContext.h"

#include <algorithm>
#include <cmath>

// ---- invulnerability ----

void TroopEntity::IgnoreDamage(float delay) {
    // The end time is overwritten, so a later call replaces the running window instead of adding
    // to it. The deadline is kept on the battle clock, while the routine that clears it waits on
    // scaled game time.
    _endIgnoreTime = units::BattleClock() + delay;
    StartRoutine(_coIgnoreDamage(delay), "_coIgnoreDamage");
    _ignoreDamageShow(delay);
}

engine::Routine TroopEntity::_coIgnoreDamage(float delay) {
    co_await engine::WaitSeconds{delay};
    _endIgnoreTime = -1;
}

bool TroopEntity::IsIgnoreDamage() const {
    return _endIgnoreTime > units::BattleClock();
}

// ---- restoration over time ----

void TroopEntity::KeepRestore(float addRate, float delay) {
    if (_dead) {
        return;
    }
    // A new call replaces both the end time and the rate of a running restoration. With 200 full
    // HP, an addRate of 0.3 and a delay of 10, the rate is 6 points per second.
    _endKeepRestoreTime = units::BattleClock() + delay;
    // A window of no length restores nothing; its rate is never applied.
    _keepRestoreValuePerSecond = delay > 0 ? static_cast<float>(GetFullHP()) * addRate / delay : 0.0f;
}

void TroopEntity::_supportStore(float deltaTime) {
    if (_dead || !(_endKeepRestoreTime > 0)) {
        return;
    }
    if (_endKeepRestoreTime > units::BattleClock()) {
        // Hit points are whole numbers, so the fraction is carried between steps. At 6 points per
        // second and steps of 0.02 s each step adds 0.12: eight steps give 0.96 and no point, the
        // ninth reaches 1.08, adds 1 and carries 0.08.
        float accumulated = _lastKeepRestoreValue + _keepRestoreValuePerSecond * deltaTime;
        float whole = std::floor(accumulated);
        _currentHP = std::min(_currentHP + static_cast<int>(whole), GetFullHP());
        _lastKeepRestoreValue = accumulated - whole;
    } else {
        _endKeepRestoreTime = -1;
        _keepRestoreValuePerSecond = 0;
    }
}

// ---- attack boost ----

void TroopEntity::AttackAddition(float addRate, float delay) {
    _endAttackAdditionTime = units::BattleClock() + delay;
    _attackAdditionRate = addRate;
}

void TroopEntity::_checkAttackAddition() {
    // This only resets the fields; GetAttackAdditionRate() compares with the clock itself, so the
    // boost ends on time even before the next step runs.
    if (_endAttackAdditionTime > 0 && _endAttackAdditionTime <= units::BattleClock()) {
        _endAttackAdditionTime = -1;
        _attackAdditionRate = 0;
    }
}

float TroopEntity::GetAttackAdditionRate() const {
    return _endAttackAdditionTime > 0 && _endAttackAdditionTime > units::BattleClock() ? _attackAdditionRate
                                                                                       : 0.0f;
}

int TroopEntity::_damageAddition(int damage) const {
    // Halves go to the even neighbour: a rate of 0.5 on 5 damage gives 2.5 and adds 2, on 7 damage
    // it gives 3.5 and adds 4.
    return NearestEven(GetAttackAdditionRate() * static_cast<float>(damage));
}

// ---- experience and upgrades ----

void TroopEntity::AddExperience(int experience) {
    if (_nextInfo == nullptr) {
        return;
    }
    _killTotalSpace += experience;
    // Only -1 switches experience level-ups off; any other product is a threshold.
    int threshold = GetSpace() * _record().AutoLevelUp;
    if (threshold != -1 && _killTotalSpace >= threshold) {
        // Must be read before UpdateSuccess(), which always resets the upgrade clock. A call gains
        // at most one level, and experience beyond the threshold is dropped.
        bool upgrading = IsUpdating();
        UpdateSuccess();
        if (upgrading) {
            units::WithHud([this](BattleUIController& hud) { hud.UpdateImmediate(this); });
        }
    }
    units::WithHud([this](BattleUIController& hud) { hud.SetTroopEntityExpValueAndStar(this); });
}

int TroopEntity::GetUpdateExperience() const {
    return _record().Star > 2 ? -1 : GetSpace() * _record().AutoLevelUp;
}

int TroopEntity::GetUpdateCost() const {
    return _nextInfo != nullptr ? _nextInfo->Cost : 0;
}

float TroopEntity::GetNextInfoTraning() const {
    return _nextInfo != nullptr ? static_cast<float>(_nextInfo->Traning) : 0.0f;
}

void TroopEntity::StartUpdate() {
    // A repeated call must not restart the clock of a running upgrade.
    if (_startUpdateTime > 0) {
        return;
    }
    if (_nextInfo == nullptr) {
        engine::Log::Error("TroopEntity: upgrade of troop " + std::to_string(GetID()) +
                           " without a next level");
        return;
    }
    _startUpdateTime = units::BattleClock();
    _endUpdateTime = _startUpdateTime + GetNextInfoTraning();
}

float TroopEntity::GetUpdateEndTime() const {
    return _startUpdateTime < 0 ? 0.0f : _endUpdateTime;
}

void TroopEntity::UpdateSuccess() {
    if (!_dead && _nextInfo != nullptr) {
        // Must come first: it switches the current record and finds the following level, so
        // _record().HP below is already the new level's value.
        _updateInfo(_nextInfo);
        _killTotalSpace = 0;
        SetHp(_record().HP);
        if (AudioController* audio = AudioController::One) {
            audio->PlayUpdateSuccess(AudioController::SourceList(_soundAudioSource));
        }
        _playUpdateEffect();
    }
    // Runs even for a dead unit or one without a next level, so IsUpdating() turns false in every
    // case.
    _startUpdateTime = -1;
    units::WithHud([this](BattleUIController& hud) { hud.SetAttackValue(this); });
}
