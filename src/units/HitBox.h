#pragma once
// A unit's hit volume: sits with a trigger collider on its own child of the unit wrapper. Its
// object's layer is the unit's side (MyTeam / EnemyTeam) while it lives and "Default" after
// death. When a collider that is not a projectile enters it and the unit that owns it (the
// nearest TroopEntity up the hierarchy) is dead, the wreck is smashed: a vehicle driving into
// a wreck crushes it.

#include "engine_interfaces/Component.h"
#include "engine_interfaces/Physics.h"

class HitBox : public engine::Component, public engine::TriggerListener {
public:
    void OnTriggerEnter(engine::Collider& other) override;
};
