#pragma once
// The production timers of the troop list: at most one per button, advanced once per fixed step
// of the battle. A timer that ends in a step stays, marked ended, until the next step removes it.

#include "battle/TimerAction.h"
#include "game_flow/BaseController.h"

#include <memory>
#include <utility>
#include <vector>

class TroopItem;

class TimeSequenceController : public BaseController<TimeSequenceController> {
public:
    /// Starts a timer of `delay` seconds on the battle clock for `item`; nothing when the button
    /// has one running. An ended one not yet removed is replaced.
    void AddTroopProduceTimer(TroopItem* item, float delay);
    /// One step [s] for every timer, in the order they were added; the ended ones are removed
    /// after the pass.
    void Heart(float deltaTime);
    /// Drops the button's timer at once, without its end action; nothing without a timer.
    void Remove(TroopItem* item);
    /// Drops every timer, without end actions.
    void ClearUp();

    /// The button's timer; null when it has none.
    const TimerAction* Find(const TroopItem* item) const;
    /// Walks the timers in their order, each with the record of its button.
    void Walk(engine::StateVisitor& state) const;

private:
    using Entry = std::pair<const TroopItem*, std::unique_ptr<TimerAction>>;

    /// Drops the entries whose timer was removed.
    void _eraseEmptied();
    /// Takes the timer out of its entry (see Remove).
    void _retire(Entry& entry);

    /// Running timers by button, in the order they were added (a handful of buttons: a list
    /// beats a hash map here and walks in a stable order).
    std::vector<Entry> _sequence;
    std::vector<const TroopItem*> _removeKeys;
    std::vector<std::unique_ptr<TimerAction>> _retired;  ///< removed during the current pass
    bool _stepping = false;                              ///< inside Heart's pass over the timers
};
