// The fort presence check of the player's base.

#include "battle/BaseManager.h"
#include "battle/FortEntity.h"
#include "engine_interfaces/Math.h"
#include "units/TroopEntity.h"

// Reports each fort on every call: Hold if at least one living unit of the player that is not a
// building is strictly inside the scope, otherwise Lost. With a scope of 10, a unit at exactly 10
// does not count.
void BaseManager::_fortHeart() {
    for (FortEntity* fort : _fortList) {
        const engine::Vector3 position = fort->Owner().GetTransform().Position();
        const float scope = fort->GetScope();
        bool near = false;
        for (const TroopEntity* troop : _troops) {
            if (troop->IsDead() || troop->GetBID() == TroopEntity::BIDDefender) {
                continue;
            }
            if (glm::distance(troop->GetPosition(), position) < scope) {
                near = true;
                break;
            }
        }
        if (near) {
            fort->Hold();
        } else {
            fort->Lost();
        }
    }
}
