#pragma once
// The capture / loss clock of one fort, shown on a head tip that has only its progress bar.
// The HUD creates it on the first request of a fort, ticks it every fixed step and, once it is
// over, runs its callback (the fort's capture or loss completion) and destroys the bar.
//
// Capturing, the fill rises by dt / delay and is over above 1; losing, it falls and is over
// below 0. A request of the other kind reverses a running wrap from its current fill.

#include "engine_interfaces/Math.h"

#include <functional>

class HeadTips;
namespace engine {
class StateVisitor;
}

class HeadTipsFortWrap {
public:
    /// Capture: takes `tips` when the wrap has none yet; a new wrap starts empty.
    /// [in] delay seconds from empty to full (the fort's WaitForHold).
    void Hold(HeadTips* tips, float delay, std::function<void()> callback);
    /// Loss: the same, a new wrap starts full. [in] delay: the fort's WaitForLost.
    void Lost(HeadTips* tips, float delay, std::function<void()> callback);
    /// Advances the fill by deltaTime / delay (seconds) and shows it on the bar.
    void Tick(float deltaTime);
    /// Capturing: fill > 1; losing: fill < 0.
    bool IsOver() const;
    /// Runs the callback, if any.
    void DoCallback() const;
    /// Destroys the bar object.
    void Destroy();
    /// True while capturing.
    bool IsHoldOrLost() const { return _add; }
    /// [pixels] moves the bar to the screen point (depth 0).
    void SetBarPosition(const engine::Vector2& pos);

    HeadTips* GetHeadTips() const { return _headTips; }
    float GetProgress() const { return _progress; }
    /// Walks the clock: its kind, start, duration and fill.
    void Walk(engine::StateVisitor& state) const;

private:
    void _start(HeadTips* tips, float delay, std::function<void()> callback, bool add);

    HeadTips* _headTips = nullptr;
    std::function<void()> _callback;
    float _startTime = 0;  ///< [s] battle clock when the current run began
    float _duration = 0;   ///< [s] from one end to the other
    float _progress = 0;   ///< 0 empty .. 1 full
    bool _add = true;
};
