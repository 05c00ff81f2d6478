#pragma once
// A production timer: counts driven step time from its start to its end, reporting its start,
// each step and its end through three hooks the derived timers fill.

namespace engine {
class StateVisitor;
}

class TimerAction {
public:
    virtual ~TimerAction() = default;

    virtual void TickAction() {}
    virtual void StartAction() {}
    virtual void EndAction() {}

    /// Starts the timer: [s] battle-clock start and end; progress 0; then StartAction().
    void Add(float startTime, float endTime);
    /// One step [s]: nothing once ended; otherwise the progress grows by deltaTime and the timer
    /// ends (EndAction) when the end lies strictly before start + progress, else TickAction.
    void Heart(float deltaTime);

    float GetStartTime() const { return _startTime; }
    float GetEndTime() const { return _endTime; }
    float GetProgressTime() const { return _progress; }
    /// Progress / duration; for a duration of 0 the timer ends in its first step before a tick
    /// could ask.
    float GetProgressRate() const { return _progress / (_endTime - _startTime); }
    bool IsEnd() const { return _end; }
    /// Walks the start, end, progress and ended flag.
    void Walk(engine::StateVisitor& state) const;

private:
    float _startTime = 0;
    float _endTime = 0;
    float _progress = 0;  ///< [s] sum of the driven step lengths
    bool _end = false;
};
