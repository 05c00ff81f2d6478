/*
 * Turns the hooks of the base timer into calls on one production button.
 */
#include "battle/TroopItemTimerAction.h"

#include "battle_ui/TroopItem.h"

void TroopItemTimerAction::Add(TroopItem* troopItem, float startTime, float endTime) {
    _troopItem = troopItem;
    // Comes last because the base Add calls StartAction at once, which already reads the stored
    // button.
    TimerAction::Add(startTime, endTime);
}

void TroopItemTimerAction::TickAction() {
    if (TroopItem* item = _troopItem.Get()) {
        item->Tick(GetProgressRate());
    }
}

void TroopItemTimerAction::StartAction() {
    if (TroopItem* item = _troopItem.Get()) {
        item->StartTick();
    }
}

void TroopItemTimerAction::EndAction() {
    if (TroopItem* item = _troopItem.Get()) {
        item->EndTick();
    }
}
