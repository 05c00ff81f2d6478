#include "battle/TimerAction.h"

#include "engine_interfaces/StateVisitor.h"

void TimerAction::Add(float startTime, float endTime) {
    _startTime = startTime;
    _endTime = endTime;
    _progress = 0;
    _end = false;
    StartAction();
}

void TimerAction::Heart(float deltaTime) {
    if (_end) {
        return;
    }
    _progress += deltaTime;
    // Driven step time, not the battle clock: a timer stands still exactly when the drive does.
    if (_endTime < _startTime + _progress) {
        EndAction();
        _end = true;
    } else {
        TickAction();
    }
}

void TimerAction::Walk(engine::StateVisitor& state) const {
    state.Field(_startTime);
    state.Field(_endTime);
    state.Field(_progress);
    state.Field(_end);
}
