#pragma once
// A sequence: tweens and callbacks placed on one timeline, played as one tween.
//
// Each frame the sequence sweeps its timeline from the time shown last to the time now: every
// tween whose span meets the swept stretch is shown at its clamped local time (so a frame that
// jumps past a tween's end still leaves it at its end value), in order of start going
// forwards and in reverse going back (yoyo), and every callback crossed is called. A frame
// longer than a whole loop finishes the loop shown and starts the one reached; the loops in
// between are skipped.

#include "platform/tween/TweenCore.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {

class SequenceTween final : public TweenCore {
public:
    SequenceTween() : TweenCore(0, Ease::Linear) {}

    /// Places `tween` at `at` seconds (its own delay is added). An endless tween plays once.
    void AddTween(std::unique_ptr<TweenCore> tween, double at);
    void AddCallback(std::function<void()> callback, double at);
    void AddInterval(double seconds);
    /// [s] where an appended item goes: the end of everything so far.
    double End() const { return _end; }
    /// [s] start of the item added last, where a joined tween goes.
    double LastStart() const { return _lastStart; }

    bool HasTarget() const override;

private:
    struct Item {
        double at = 0;      ///< [s] start on the sequence's timeline
        double length = 0;  ///< [s] 0 for a callback
        std::unique_ptr<TweenCore> tween;
        std::function<void()> callback;
    };

    bool _begin() override;
    void _show(int loop, float eased, bool forward) override;
    bool _ownTargetAlive() const override;
    bool _ownTargets(const void* /*key*/) const override { return false; }

    void _sweep(double from, double to);
    void _sweepForward(double from, double to);
    void _sweepBackward(double from, double to);
    void _place(Item item, double at);

    std::vector<Item> _items;  ///< ordered by start once playing
    double _end = 0;
    double _lastStart = 0;
    int _shownLoop = 0;
    double _shown = -1;  ///< [s] time shown last; below 0 before the loop's start was shown
};

}  // namespace engine
