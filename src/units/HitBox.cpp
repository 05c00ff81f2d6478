/*
 * Smashes a dead unit's wreck when something other than a projectile enters its volume; contact
 * with a living unit's volume does nothing.
 */
#include "units/HitBox.h"

#include "engine_interfaces/GameObject.h"
#include "units/BulletMove.h"
#include "units/TroopEntity.h"

void HitBox::OnTriggerEnter(engine::Collider& other) {
    // Shots fly through wrecks; only bodies crush them.
    if (other.Owner().GetComponent<BulletMove>() != nullptr) {
        return;
    }
    TroopEntity* owner = Owner().GetComponentInParent<TroopEntity>();
    if (owner != nullptr && owner->IsDead()) {
        owner->TroopSmash();
    }
}
