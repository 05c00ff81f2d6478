#include "battle/TimeSequenceController.h"

#include "battle/BattleController.h"
#include "battle/TroopItemTimerAction.h"
#include "battle_ui/TroopItem.h"
#include "engine_interfaces/StateVisitor.h"
#include "tables/SupportInfo.h"
#include "tables/TroopInfo.h"

#include <algorithm>

namespace {

template <class Entries>
auto FindEntry(Entries& entries, const TroopItem* item) {
    return std::find_if(entries.begin(), entries.end(),
                        [item](const auto& entry) { return entry.first == item; });
}

}  // namespace

void TimeSequenceController::AddTroopProduceTimer(TroopItem* item, float delay) {
    auto found = FindEntry(_sequence, item);
    if (found != _sequence.end() && found->second) {
        if (!found->second->IsEnd()) {
            return;
        }
        // Ended and waiting for the next step to sweep it: the button already shows idle, and
        // an order it accepts now has been paid for, so the new run replaces the ended one.
        _retire(*found);
    }
    const float start = BattleController::One->GetBattlePass();
    auto timer = std::make_unique<TroopItemTimerAction>();
    TroopItemTimerAction* raw = timer.get();
    if (found != _sequence.end()) {
        found->second = std::move(timer);  // an entry removed during this step's pass
    } else {
        _sequence.emplace_back(item, std::move(timer));
    }
    // Stored before it starts, so a start action that asks for a timer of its own button is
    // refused like any second timer.
    raw->Add(item, start, start + delay);
}

void TimeSequenceController::Heart(float deltaTime) {
    // Indices, not iterators: an end action may deliver a unit whose set-up adds or removes
    // timers of other buttons.
    _stepping = true;
    for (size_t i = 0; i < _sequence.size(); ++i) {
        TimerAction* timer = _sequence[i].second.get();
        if (timer == nullptr) {
            continue;  // removed during this pass
        }
        if (timer->IsEnd()) {
            _removeKeys.push_back(_sequence[i].first);
        } else {
            timer->Heart(deltaTime);
        }
    }
    _stepping = false;
    for (const TroopItem* key : _removeKeys) {
        auto found = FindEntry(_sequence, key);
        if (found != _sequence.end() && found->second && found->second->IsEnd()) {
            _sequence.erase(found);
        }
    }
    _removeKeys.clear();
    _retired.clear();
    _eraseEmptied();
}

void TimeSequenceController::_eraseEmptied() {
    _sequence.erase(
        std::remove_if(_sequence.begin(), _sequence.end(), [](const Entry& entry) { return !entry.second; }),
        _sequence.end());
}

void TimeSequenceController::Remove(TroopItem* item) {
    auto found = FindEntry(_sequence, item);
    if (found != _sequence.end()) {
        _retire(*found);
    }
    if (!_stepping) {
        _eraseEmptied();
    }
}

void TimeSequenceController::ClearUp() {
    for (Entry& entry : _sequence) {
        _retire(entry);
    }
    if (!_stepping) {
        _eraseEmptied();
    }
}

void TimeSequenceController::_retire(Entry& entry) {
    if (_stepping && entry.second) {
        // Inside Heart's pass the call may come from this very timer's action: it stays alive
        // until the pass is over, and its emptied entry is swept then.
        _retired.push_back(std::move(entry.second));
    }
    entry.second.reset();
}

const TimerAction* TimeSequenceController::Find(const TroopItem* item) const {
    auto found = FindEntry(_sequence, item);
    return found == _sequence.end() ? nullptr : found->second.get();
}

void TimeSequenceController::Walk(engine::StateVisitor& state) const {
    state.Field(_sequence.size());
    for (const auto& [item, timer] : _sequence) {
        state.RecordLink(item->GetTroopInfo());
        state.RecordLink(item->GetSupportInfo());
        state.Field(timer != nullptr);
        if (timer) {
            timer->Walk(state);
        }
    }
}
