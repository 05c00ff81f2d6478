#pragma once
// The timer of one production button: reports its start, progress and end to the button.

#include "battle/TimerAction.h"
#include "engine_interfaces/Object.h"

class TroopItem;

class TroopItemTimerAction : public TimerAction {
public:
    /// Stores the button, then starts the timer.
    void Add(TroopItem* troopItem, float startTime, float endTime);

    /// The button's Tick(progress rate) / StartTick() / EndTick(); nothing once it is gone.
    void TickAction() override;
    void StartAction() override;
    void EndAction() override;

private:
    engine::Handle<TroopItem> _troopItem;
};
