#pragma once
// A defence building. The player places it (its range circle shows the reach), confirms the
// spot, and it is then built over the record's `Traning` seconds of battle clock behind a
// construction site before it fights; it aims by turning its main part.
//
// Life: placing (tree off, not in a troop list, follower radius 0) → BuildingStart() →
// building (parts hidden, site shown, tree running, GetProgressValue() rising 0..1) → ready
// (first step after the end time: parts shown, produce-over effect) → dead. A building that
// dies under construction stops its production button and timer.

#include "engine_interfaces/Object.h"
#include "engine_interfaces/Tween.h"
#include "units/TroopEntity.h"

#include <string>

namespace engine {
class BehaviorTree;
class GameObject;
}  // namespace engine
class TroopItem;

class DefenderEntity : public TroopEntity {
public:
    void InitAfter() override;
    void Heart(float deltaTime) override;
    /// -1 when not building; else the built fraction, 0..1.
    float GetProgressValue() const override;
    void AimTarget() override;
    bool AimReady() const override;
    bool NeedAim() const override;
    /// Drops an ordered target and turns a two-part building's turret back.
    void RemoveFireTargetAfter() override;
    void Dead() override;
    void StopAll() override;
    /// True while building if the record's ProduceIgnoreHit is set: enemies do not acquire it.
    bool IgnoreAim() const override;
    /// The unit's fields, then the aim, the construction and the tree's run.
    void Walk(engine::StateVisitor& state) const override;

    /// The production button that ordered the building (its progress follows construction).
    void SetTroopItem(TroopItem* item);
    /// The placement is confirmed: construction starts now.
    void BuildingStart();
    /// The construction site is up.
    bool IsBuilding() const;
    /// [world units] record Radius: the placement's overlap test.
    float GetPrepareRadius() const;

private:
    /// The construction site from the record's ProducePrefab, under the unit at local zero.
    engine::GameObject* _makeBuildingSite();
    /// Construction is over: parts back, site gone, produce-over effect.
    void _buildingFinished();
    void _destroyBuildingSite();
    /// Shows or hides every visual part.
    void _setPartsActive(bool active);

    bool _aim = false;
    engine::Tween _turretTurn;  ///< the turret's running turn, if any
    engine::BehaviorTree* _behaviorTree = nullptr;
    engine::Handle<engine::GameObject> _buidingObject;
    float _buildingEndTime = -1;  ///< [s, battle clock] -1 before construction starts
    engine::Handle<TroopItem> _item;
};
