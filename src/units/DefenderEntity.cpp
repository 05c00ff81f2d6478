/*
 * Takes a placed defence unit through its construction time into combat, where it aims by turning
 * its first part. InitAfter must come first: it finds the behavior tree and leaves it switched
 * off. BuildingStart then enables the tree, swaps the unit's parts for a site object and sets the
 * end time, and Heart brings the parts back once the battle clock has passed it. The site handle
 * doubles as the building flag, so whatever removes the site must also reset the handle.
 */
#include "units/DefenderEntity.h"

#include "battle/TimeSequenceController.h"
#include "battle_ui/TroopCircle.h"
#include "battle_ui/TroopItem.h"
#include "engine_interfaces/BehaviorTree.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/PathFollower.h"
#include "engine_interfaces/StateVisitor.h"
#include "engine_interfaces/Templates.h"
#include "game_flow/AssetPaths.h"
#include "tables/TroopInfo.h"
#include "units/UnitContext.h"
#include "units/UnitDrive.h"
#include "units/UnitTurn.h"

void DefenderEntity::InitAfter() {
    if (auto* follower = Owner().GetComponent<engine::PathFollower>()) {
        // Zero until BuildingStart sets the table's Radius, so a unit not yet placed takes up no
        // room as a follower.
        follower->radius = 0;
    }
    _behaviorTree = Owner().GetComponent<engine::BehaviorTree>();
    if (_behaviorTree) {
        _behaviorTree->startWhenEnabled = false;
        _behaviorTree->restartWhenComplete = true;
        _behaviorTree->SetExternalBehavior(AssetPaths::DefenderTree);
        // Comes after the tree is assigned, so the new tree is held back as well until
        // BuildingStart enables it.
        _behaviorTree->DisableBehavior();
    }
    if (RangeCircle) {
        RangeCircle->Show();
    }
}

void DefenderEntity::SetTroopItem(TroopItem* item) {
    _item = item;
}

void DefenderEntity::BuildingStart() {
    if (RangeCircle) {
        RangeCircle->Hide();
    }
    if (auto* follower = Owner().GetComponent<engine::PathFollower>()) {
        follower->radius = _info->Radius;
    }
    if (_behaviorTree) {
        _behaviorTree->EnableBehavior();
    }
    _setPartsActive(false);
    // From here on IsBuilding answers true. The end time follows at once: a start at 100 with a
    // Traning of 20 gives 120.
    _buidingObject = _makeBuildingSite();
    _buildingEndTime = units::BattleClock() + static_cast<float>(_info->Traning);
    units::WithHud([](BattleUIController& hud) { hud.AddEntityTips(); });
    if (TroopItem* item = _item.Get()) {
        item->StartDefenderProduce();
    }
}

engine::GameObject* DefenderEntity::_makeBuildingSite() {
    const std::shared_ptr<const engine::Template> site =
        units::TroopAsset(_info->ProducePrefab, BattleController::kTroopAssets);
    // Without its template (already logged by the lookup) the site is an empty stand-in, so the
    // building still goes through its construction time.
    engine::GameObject* object = site ? engine::Templates::Instantiate(site, &Owner())
                                      : engine::GameObject::Create("BuildingSite", &Owner());
    object->GetTransform().SetLocalPosition({0, 0, 0});
    return object;
}

void DefenderEntity::Heart(float deltaTime) {
    TroopEntity::Heart(deltaTime);
    // The comparison is strict, so at exactly the end time the unit is still building.
    if (IsBuilding() && _buildingEndTime < units::BattleClock()) {
        _buildingFinished();
    }
}

void DefenderEntity::_buildingFinished() {
    _setPartsActive(true);
    _destroyBuildingSite();
    PlayProudceOverEffect();
}

void DefenderEntity::_destroyBuildingSite() {
    engine::GameObject::Destroy(_buidingObject.Get());
    // Reset at once, so IsBuilding turns false without waiting for the engine to remove the
    // object.
    _buidingObject.Reset();
}

void DefenderEntity::_setPartsActive(bool active) {
    for (engine::GameObject* part : {_go, _go1, _go2}) {
        if (part) {
            part->SetActive(active);
        }
    }
}

bool DefenderEntity::IsBuilding() const {
    return static_cast<bool>(_buidingObject);
}

float DefenderEntity::GetProgressValue() const {
    if (!IsBuilding()) {
        return -1;
    }
    // Avoids a division by zero; a unit without construction time counts as complete until Heart
    // finishes it.
    if (_info->Traning <= 0) {
        return 1;
    }
    // With an end time of 120 and a Traning of 20, a clock of 105 gives 1 - 15 / 20 = 0.25. The
    // value is not clamped and can pass 1 slightly before Heart ends the building.
    return 1 - (_buildingEndTime - units::BattleClock()) / static_cast<float>(_info->Traning);
}

bool DefenderEntity::IgnoreAim() const {
    return IsBuilding() && _info->ProduceIgnoreHit;
}

float DefenderEntity::GetPrepareRadius() const {
    return _info->Radius;
}

void DefenderEntity::Walk(engine::StateVisitor& state) const {
    TroopEntity::Walk(state);
    state.Field(_aim);
    state.Field(_turretTurn.IsActive());
    state.Field(static_cast<bool>(_buidingObject));
    state.Field(_buildingEndTime);
    WalkTree(state, _behaviorTree);
}

void DefenderEntity::AimTarget() {
    // The turn's state lives in this unit, where AimReady, NeedAim and RemoveFireTargetAfter use
    // it too.
    UnitTurn::AimPart(GetGo(0), GetFireTarget(), _info->UpRoration, _aim, _turretTurn);
}

bool DefenderEntity::AimReady() const {
    return !_aim;
}

bool DefenderEntity::NeedAim() const {
    return UnitTurn::PartNeedsAim(GetGo(0), GetFireTarget(), _aim);
}

void DefenderEntity::RemoveFireTargetAfter() {
    TroopEntity::RemoveFireTargetAfter();
    if (GetManualFireTarget()) {
        ClearManualFireTarget();
    }
    // The target is gone, and a flag left set would keep AimReady false.
    _aim = false;
    // A unit without a second part has nothing to turn back against and keeps its last facing.
    if (GetGo(1) && GetGo(0)) {
        UnitTurn::TurnBack(*GetGo(0), _turretTurn);
    }
}

void DefenderEntity::Dead() {
    // Covers a death during construction: the site goes, and the item stops and leaves the time
    // sequence. A finished unit leaves its item alone.
    if (IsBuilding()) {
        _destroyBuildingSite();
        if (TroopItem* item = _item.Get()) {
            item->StopAll();
            if (TimeSequenceController::One) {
                TimeSequenceController::One->Remove(item);
            }
        }
    }
    TroopEntity::Dead();
    DetachUnitDrive(Owner());
}

void DefenderEntity::StopAll() {
    // Switches the tree off but keeps the pointer; it is null when the object has no such
    // component.
    if (_behaviorTree) {
        _behaviorTree->DisableBehavior();
    }
}
