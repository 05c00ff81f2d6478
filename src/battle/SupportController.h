#pragma once
// The player's supports: keeps each support's cool-down on the battle clock and dispatches a
// call by the support's type; the effects are carried out by the player's base.

#include "engine_interfaces/Object.h"
#include "game_flow/BaseController.h"

#include <unordered_map>

class SupportInfo;
class TroopItem;
namespace engine {
class StateVisitor;
}

class SupportController : public BaseController<SupportController> {
public:
    // Support types, matched against the record's TID.
    static constexpr int STIDSpace = 0;            ///< population limit + Space
    static constexpr int STIDResource = 1;         ///< funds + Resource
    static constexpr int STIDIgnoreBase = 2;       ///< the base takes no damage for Duration
    static constexpr int STIDSoldierRestore = 3;   ///< infantry restore hit points
    static constexpr int STIDTankRestore = 4;      ///< armoured vehicles and tanks restore
    static constexpr int STIDBuildingRestore = 5;  ///< defence buildings restore
    static constexpr int STIDAttack = 6;           ///< every unit of the player deals more damage
    static constexpr int STIDCallSupport = 7;      ///< bombardment of a tapped point
    static constexpr int STIDRandom = 10;          ///< no effect

    /// False for a bombardment while another waits for its target; true without a cool-down
    /// entry; otherwise true when the cool-down ended strictly before the battle clock.
    bool CanSupport(const SupportInfo& info) const;
    /// Calls the support when CanSupport allows: starts its cool-down, then its effect.
    void CallSupport(const SupportInfo& info);
    /// CallSupport(info), then `item` is the button waiting for the bombardment's target.
    void CallSupport(const SupportInfo& info, TroopItem* item);
    /// The bombardment has its target: the waiting button's timer starts.
    void CallAttackSupport();
    /// The waiting bombardment is called off; it can be called again at once.
    void CallAttackCancel(const SupportInfo& info);
    /// Forgets every cool-down and the waiting button.
    void BattleCleanUp();
    /// Walks the cool-downs by support ID and the support of the waiting button.
    void Walk(engine::StateVisitor& state) const;

private:
    std::unordered_map<int, float> _endColddown;  ///< support ID -> battle-clock end [s]
    engine::Handle<TroopItem> _callTroopItem;
};
