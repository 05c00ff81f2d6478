// Production and upgrade orders of the player's base.

#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "battle_ui/BattleUIController.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Random.h"
#include "shell/UIController.h"
#include "tables/AttachmentInfo.h"
#include "tables/InfoManager.h"
#include "units/MovableEntity.h"

#include <string>

namespace {

/// Where a delivered unit drives first, from the base, before its prepare point.
const engine::Vector3 kLeaveBaseOffset(10, 0, 0);

// Logs an unknown ID itself, so callers only need to stop on null.
const TroopInfo* FindTroop(int troopId) {
    const TroopInfo* info = InfoManager::One->AllTroopDic.Find(troopId);
    if (info == nullptr) {
        engine::Log::Error("BaseManager: no troop record " + std::to_string(troopId) + " to order");
    }
    return info;
}

}  // namespace

// Tests the funds first, so a player short of both sees only the resource tip. Exact amounts pass:
// a cost of 100 with 100 in hand, or 2 more space at 18 of 20, while 3 more is refused.
bool BaseManager::_checkCharge(const TroopInfo& info) {
    if (_resource < info.Cost) {
        engine::Log::Debug("need more resourece");
        UIController::One->ShowGameTips(NeedMoreResourece);
        return false;
    }
    if (_currentSpace + info.Space > _totalSpace) {
        engine::Log::Debug("need more space");
        UIController::One->ShowGameTips(NeedMoreSpace);
        return false;
    }
    return true;
}

// Not a silent query: a refusal by _checkCharge shows the player a tip. A second defence building
// during a placement is refused without one.
bool BaseManager::CanProduce(int troopId) {
    const TroopInfo* info = FindTroop(troopId);
    if (info == nullptr || !_checkCharge(*info)) {
        return false;
    }
    return !(info->BID == TroopEntity::BIDDefender && IsPrepareDefender());
}

// Takes the cost and reserves the space when the order is made, before the unit exists. The charge
// is tested again because funds or space may have changed since CanProduce.
void BaseManager::ProduceCharge(int troopId, float /*delay*/) {
    const TroopInfo* info = FindTroop(troopId);
    if (info == nullptr || !_checkCharge(*info)) {
        return;
    }
    _resource -= info->Cost;
    _currentSpace += info->Space;
    BattleUIController::One->DecResourece(info->Cost);
}

void BaseManager::ProduceCancel(int troopId) {
    if (const TroopInfo* info = FindTroop(troopId)) {
        _refund(*info);
    }
}

// The exact reverse of ProduceCharge. It must follow a charge for the same record, or the used
// space falls below what the troops really take.
void BaseManager::_refund(const TroopInfo& info) {
    AddResource(info.Cost);
    _currentSpace -= info.Space;
}

// Expects ProduceCharge to have run for this order: it adds no cost or space, and on failure it
// refunds both.
void BaseManager::ProduceNow(const TroopInfo& info) {
    TroopEntity* unit = BattleController::One->LoadTroopEntity(info, true);
    if (unit == nullptr) {
        // The factory has logged why; the player gets the order back rather than a lost slot.
        engine::Log::Debug("produce refunded, troop " + std::to_string(info.ID) + " cannot be built");
        _refund(info);
        return;
    }
    unit->Owner().GetTransform().SetPosition(_producePoint);
    if (auto* movable = dynamic_cast<MovableEntity*>(unit)) {
        const engine::Vector3 prepare = _getRandomPrepare();
        // The unit first drives clear of the base, then to its prepare point: from a produce point
        // of (5, 0, 5) the first stop is (15, 0, 5).
        movable->Add2Path(_producePoint + kLeaveBaseOffset);
        movable->Add2Path(prepare);
        engine::GameObject& object = unit->Owner();
        // Puts the record ID in front of the object's name: ID 7 on "entity_12" gives
        // "7_entity_12".
        object.SetName(std::to_string(info.ID) + "_" + object.Name());
        // The routine waits a frame before it moves the unit, so _addTroop below has already run
        // by then.
        StartRoutine(_coStartMove(movable), "_coStartMove");
    }
    _addTroop(unit);
}

engine::Vector3 BaseManager::_getRandomPrepare() const {
    const std::vector<engine::Vector3>& points = _attachmentInfo->PreparePoints;
    if (points.empty()) {
        return _producePoint;  // a map without prepare points keeps its units at the base
    }
    // The size is passed as the upper bound and relies on Range leaving it out: three points give
    // index 0, 1 or 2.
    return points[engine::Random::Shared().Range(0, static_cast<int>(points.size()))];
}

// Takes a handle rather than a pointer because the unit may be destroyed during the wait; Get then
// returns null and nothing moves.
engine::Routine BaseManager::_coStartMove(engine::Handle<MovableEntity> unit) {
    engine::Log::Debug("ready move in path");
    co_await engine::NextFrame{};
    engine::Log::Debug("cal move in path");
    if (MovableEntity* movable = unit.Get()) {
        movable->MoveInPath();
    }
}

// --- Upgrades ----------------------------------------------------------------------------------

const TroopInfo* BaseManager::GetUpdateTroopInfo() const {
    // The next level is the table record with the same TID and one more star, so TID 4 at star 1
    // looks for TID 4 at star 2. The result is null without a selection, at StarMax, or when the
    // table has no such record. The pointer belongs to the table.
    if (_selectedEntity == nullptr || _selectedEntity->GetStarCount() == TroopEntity::StarMax) {
        return nullptr;
    }
    const int tid = _selectedEntity->GetTID();
    const int nextStar = _selectedEntity->GetStarCount() + 1;
    for (const auto& entry : InfoManager::One->AllTroopDic) {
        if (entry.Item.TID == tid && entry.Item.Star == nextStar) {
            return &entry.Item;
        }
    }
    return nullptr;
}

bool BaseManager::IsUpdating() const {
    return _selectedEntity != nullptr && _selectedEntity->IsUpdating();
}

void BaseManager::StartUpdateTroop() {
    TroopEntity* unit = _selectedEntity;
    // Without a next level there is nothing to pay for (the HUD asks first, but a stale tap
    // must not take funds for nothing).
    if (unit == nullptr || unit->IsDead() || unit->IsUpdating() || !unit->CanUpdate()) {
        return;
    }
    // The cost is read once, so the amount taken from the funds and the amount shown by the HUD
    // are the same.
    const int cost = unit->GetUpdateCost();
    _resource -= cost;
    BattleUIController::One->DecResourece(cost);
    unit->StartUpdate();
    BattleUIController::One->ShowTroopUpdate(unit);
}
