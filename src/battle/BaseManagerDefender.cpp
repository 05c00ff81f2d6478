// Placement of defence buildings: paid at once, dragged to a spot on the navigation mesh with
// room around it, then confirmed (construction starts) or cancelled (refunded).

#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "battle_ui/BattleUIController.h"
#include "engine_interfaces/Application.h"
#include "engine_interfaces/Gestures.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Math.h"
#include "engine_interfaces/Navigation.h"
#include "game_flow/SceneMarkers.h"
#include "tables/InfoManager.h"
#include "tables/TroopInfo.h"
#include "units/DefenderEntity.h"

#include <string>

// Begins a placement: checks the record and the funds, takes the cost, builds the unit as the
// player's own and puts it under the screen centre. It joins _troops and takes up space only when
// DefenderProduceStart confirms it.
void BaseManager::DefenderProduce(int ID, TroopItem* item) {
    if (IsPrepareDefender()) {
        // The production buttons ask CanProduce first, which refuses a second building; a
        // caller that did not would lose the paid ghost of the first.
        engine::Log::Error("BaseManager: a defence building is already being placed; " + std::to_string(ID) +
                           " is not begun");
        return;
    }
    const TroopInfo* info = InfoManager::One->AllTroopDic.Find(ID);
    // An unknown ID, a record of another kind or too little money ends the call before anything
    // has been charged.
    if (info == nullptr || info->BID != TroopEntity::BIDDefender || !_checkCharge(*info)) {
        return;
    }
    // The cost leaves both the stored amount and the display before the building exists, so the
    // failure branch below has to return it through AddResource.
    _resource -= info->Cost;
    BattleUIController::One->DecResourece(info->Cost);
    auto* building = dynamic_cast<DefenderEntity*>(BattleController::One->LoadTroopEntity(*info, true));
    if (building == nullptr) {
        engine::Log::Error("BaseManager: defence building " + std::to_string(ID) +
                           " could not be built; refunded");
        AddResource(info->Cost);
        return;
    }
    _prepareDefender = building;
    // A drag of an earlier building may have ended by its confirmation, which leaves no
    // building for the drag end to reset; the new placement starts without a drag.
    _deltaPosition = engine::InfinityVector();
    building->SetTroopItem(item);
    const engine::Vector2 centre(static_cast<float>(engine::Application::ScreenWidth()) * 0.5f,
                                 static_cast<float>(engine::Application::ScreenHeight() / 2));
    const engine::Vector3 ground = _getWorldPos(centre);
    if (engine::IsInfinity(ground)) {
        engine::Log::Error(
            "BaseManager: no ground under the screen centre; the building is placed where it was built");
    } else {
        building->GetTransform().SetPosition(ground);
    }
    BattleUIController::One->ShowPrepareDefenderTips(true);
    BattleUIController::One->SetDefenderPrepareTips(building);
    // The first verdict is given at once, so the confirm control matches the starting spot even if
    // the player never drags.
    _checkEntityInNodeAndEntity(building);
}

void BaseManager::_checkEntityInNodeAndEntity(DefenderEntity* building) {
    const float r = building->GetPrepareRadius();
    const engine::Vector3 c = building->GetPosition();
    bool valid = engine::Navigation::CheckCircleInNode(c, r);
    for (const TroopEntity* troop : BattleController::One->GetAllToops()) {
        if (!valid) {
            break;
        }
        valid = glm::distance(troop->GetPosition(), c) > 2 * r;
    }
    BattleUIController::One->SetCanPrepareDefenderProduce(valid);
}

// Gives back the full cost. Calling it with no placement open does nothing, so a repeated cancel
// cannot refund twice.
void BaseManager::CancalDefenderProduce() {
    if (_prepareDefender == nullptr) {
        return;
    }
    // The cost is read while the building is still there, ahead of its destruction and the
    // clearing of the pointer.
    const int cost = _prepareDefender->GetCost();
    engine::GameObject::Destroy(&_prepareDefender->Owner());
    BattleUIController::One->ShowPrepareDefenderTips(false);
    _prepareDefender = nullptr;
    _deltaPosition = engine::InfinityVector();
    AddResource(cost);
}

// Turns the ghost into a regular troop at its present position. The spot is not tested again here;
// the verdict that counts is the last one _checkEntityInNodeAndEntity gave the UI.
void BaseManager::DefenderProduceStart() {
    if (_prepareDefender == nullptr) {
        return;
    }
    DefenderEntity* building = _prepareDefender;
    building->BuildingStart();
    _addTroop(building);
    // Space is charged only on confirmation, which is why a cancelled placement returns money but
    // no space.
    _currentSpace += building->GetSpace();
    BattleUIController::One->ShowPrepareDefenderTips(false);
    _prepareDefender = nullptr;
    _deltaPosition = engine::InfinityVector();
}

bool BaseManager::IsPrepareDefender() const {
    return _prepareDefender != nullptr;
}

// True only for the select box directly under the building being placed. The box of a finished
// building also has a DefenderEntity above it, but its parent is a different object.
bool BaseManager::IsPrepareDefender(const engine::GameObject* obj) const {
    return _prepareDefender != nullptr && obj != nullptr && obj->GetComponent<SelectBox>() != nullptr &&
           obj->GetComponentInParent<DefenderEntity>() != nullptr &&
           obj->Parent() == &_prepareDefender->Owner();
}

// A finite _deltaPosition means a drag is in progress; the infinity vector stands for none, so
// each path that ends a drag or a placement has to restore it.
bool BaseManager::IsMovePrepareDefender() const {
    return _prepareDefender != nullptr && !engine::IsInfinity(_deltaPosition);
}

// The infinity vector tells the caller that no building is being placed.
engine::Vector3 BaseManager::GetPrepareDefenderPosition() const {
    return _prepareDefender != nullptr ? _prepareDefender->GetPosition() : engine::InfinityVector();
}

// Remembers where on the building the finger took hold, so the building does not jump to centre
// itself under the finger. A touch at x 5 on a building at x 3 stores 2; when the finger reaches x
// 9 the building goes to x 7. A drag begun elsewhere stores nothing, so _moveDefenderPrepare
// ignores it.
void BaseManager::_moveDefenderPrepareStart(const engine::Gesture& gesture) {
    const engine::GameObject* picked = gesture.PickedObject();
    if (IsPrepareDefender(picked)) {
        _deltaPosition =
            gesture.TouchToWorldPoint(picked->GetTransform().Position()) - _prepareDefender->GetPosition();
    }
}

void BaseManager::_moveDefenderPrepare(const engine::Gesture& gesture) {
    if (!IsMovePrepareDefender()) {
        return;
    }
    const engine::GameObject* picked = gesture.PickedObject();
    // The finger can slide off the box during a drag; the building's own position then supplies
    // the depth for the conversion to world space.
    const engine::Vector3 depthOf =
        picked != nullptr ? picked->GetTransform().Position() : _prepareDefender->GetPosition();
    const engine::Vector3 p = gesture.TouchToWorldPoint(depthOf) - _deltaPosition;
    engine::Transform& transform = _prepareDefender->GetTransform();
    // Only x and z follow the finger. The height is kept, since the converted touch point may lie
    // above or below the ground.
    transform.SetPosition({p.x, transform.Position().y, p.z});
    BattleUIController::One->SetDefenderPrepareTips(_prepareDefender);
    _checkEntityInNodeAndEntity(_prepareDefender);
}

// Forgets the grip but keeps the placement open, so the building can be picked up again or
// confirmed where it lies.
void BaseManager::_moveDefenderPrepareEnd(const engine::Gesture& /*gesture*/) {
    if (IsPrepareDefender()) {
        _deltaPosition = engine::InfinityVector();
    }
}
