#pragma once
// The built-in autoplayer of `armorfront simulate --player auto`: a fair, human-paced player
// that reads what the battle screen shows (funds, population, units, forts, the state of the
// buttons) and acts only through taps and drags, at most one gesture every kActionGap seconds
// of battle time.
//
// Its plan, in order of urgency: finish what it began (a bombardment waiting for its target, a
// defence building being placed, orders to units); call the supports that help now (shield
// for a base under fire, repairs for a hurt army, a bombardment on a cluster of enemies, funds
// or population when short); place defence buildings on the enemy's road in front of the
// base; keep the income busy with a mix of infantry, armour and tanks; send pairs of units to
// take the forts; turn the fire of the units nearby on the enemy closest to the base; once the
// enemy has sent all its troops, go after those that stand out in the field instead of coming
// on; upgrade veterans. It decides from the battle clock and the game state alone, so the same battle
// gives the same gestures.

#include "app/BattleSimulation.h"
#include "engine_interfaces/Math.h"
#include "engine_interfaces/Object.h"

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

class TroopEntity;
class TroopItem;
class SupportInfo;

class AutoPlayer : public SimulatedPlayer {
public:
    /// [s of battle time] shortest pause between two gestures.
    static constexpr float kActionGap = 0.35f;

    void Frame() override;

private:
    /// One order to one unit: select it with a tap, then tap its destination, its target or
    /// the upgrade button.
    struct UnitOrder {
        enum class Kind { Move, Attack, Upgrade };
        Kind kind = Kind::Move;
        engine::Handle<TroopEntity> unit;
        engine::Handle<TroopEntity> target;  ///< Attack
        engine::Vector3 point{0, 0, 0};      ///< [world] Move
        int gestures = 0;                    ///< made for this order so far
    };

    /// A production or support button to press, with the taps that open its tab first.
    struct Press {
        engine::Handle<TroopItem> item;
        int tab = 0;
        int gestures = 0;
    };

    /// At most one gesture; true when one was made.
    bool _act();
    bool _continueBombardment();
    bool _continuePlacement();
    bool _continuePress();
    bool _continueOrder();

    bool _callSupports();
    bool _placeDefence();
    bool _train();
    bool _sendToForts();
    bool _focusFire();
    bool _huntStragglers();
    bool _upgradeVeteran();

    /// Whether support `info` should be called now; for a bombardment also where.
    bool _supportHelps(const SupportInfo& info, engine::Vector3& target) const;
    bool _bombardmentTarget(const SupportInfo& info, engine::Vector3& target) const;
    /// The idle production button of `tab` that best fills the mix, or null.
    TroopItem* _bestTrainable(int tab, float& score) const;
    /// [world] the spot for defence building `index` (and its alternatives by `attempt`).
    engine::Vector3 _defenceSpot(int index, int attempt) const;
    /// Notes where each living enemy stands; returns those that have stood in one place for
    /// kStragglerSeconds.
    std::vector<TroopEntity*> _standingEnemies();
    /// Mobile units of the player that no order has touched for `restSeconds`.
    std::vector<TroopEntity*> _restingUnits(float restSeconds) const;
    void _queueOrder(UnitOrder order);
    /// Orders the `count` units of `candidates` nearest to `target` to attack it.
    void _orderAttacks(std::vector<TroopEntity*> candidates, TroopEntity& target, int count);
    /// Taps the back button or the panel button until the troop list shows; true when it
    /// already does (no gesture made).
    bool _troopListShown(bool& tapped) const;

    float _now() const;

    float _nextGesture = 0;  ///< [s of battle time]
    float _nextFocusFire = 0;
    float _nextUpgrade = 0;
    float _nextHunt = 0;
    float _nextPlacement = 0;
    std::deque<UnitOrder> _orders;
    bool _pressing = false;
    Press _press;
    bool _placing = false;
    int _placementIndex = 0;    ///< buildings begun so far
    int _placementAttempt = 0;  ///< spot alternative tried for the current building
    int _placementGestures = 0;
    engine::Vector3 _bombardPoint{0, 0, 0};
    std::map<uint64_t, float> _lastOrder;  ///< unit id -> battle time of its latest order
    std::map<int, int> _ordered;           ///< troop record type -> units ordered of it
    /// Where an enemy was last seen to have moved to, and since when it stands there.
    struct Standing {
        engine::Vector3 place{0, 0, 0};
        float since = 0;  ///< [s of battle time]
    };
    std::map<uint64_t, Standing> _enemyStanding;  ///< enemy unit id -> where it stands
};
