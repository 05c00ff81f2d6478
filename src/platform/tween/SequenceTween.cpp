/*
 * Plays nested tweens and callbacks placed on a common time line. The Add methods place items and
 * extend the duration, _begin sorts them by time, and _show sweeps from the time last shown to the
 * new one, forward or backward, so items passed between two frames are not skipped. _shown and
 * _shownLoop remember where the last sweep ended.
 */
#include "platform/tween/SequenceTween.h"

#include "engine_interfaces/Log.h"

#include <algorithm>

namespace engine {

void SequenceTween::AddTween(std::unique_ptr<TweenCore> tween, double at) {
    if (tween->Endless()) {
        Log::Error("tween sequence: an endless tween inside a sequence plays once");
        tween->loops = 1;
    }
    // The length is read after an endless tween was cut to one loop and before the pointer is
    // moved away. At 1 with a delay of 0.5 and a length of 2, the item covers 1.5 to 3.5, while
    // _lastStart is 1, without the delay.
    const double length = tween->TotalDuration();
    const double delay = std::max(0.0f, tween->delay);
    _place({0, length, std::move(tween), {}}, at + delay);
    _lastStart = std::max(0.0, at);
}

void SequenceTween::AddCallback(std::function<void()> callback, double at) {
    _place({0, 0, nullptr, std::move(callback)}, at);
    _lastStart = std::max(0.0, at);
}

void SequenceTween::AddInterval(double seconds) {
    _lastStart = _end;
    _end += std::max(0.0, seconds);
    _setDuration(_end);
}

// The end only grows: an item from 1 to 2 leaves an end of 3 as it is.
void SequenceTween::_place(Item item, double at) {
    item.at = std::max(0.0, at);
    _end = std::max(_end, item.at + item.length);
    _setDuration(_end);
    _items.push_back(std::move(item));
}

bool SequenceTween::HasTarget() const {
    return std::any_of(_items.begin(), _items.end(),
                       [](const Item& item) { return item.tween && item.tween->HasTarget(); });
}

bool SequenceTween::_begin() {
    // _sweepForward stops at the first item past its target time, so the order matters. The stable
    // sort keeps items with equal times in the order they were added.
    std::stable_sort(_items.begin(), _items.end(), [](const Item& a, const Item& b) { return a.at < b.at; });
    return true;
}

void SequenceTween::_show(int loop, float eased, bool forward) {
    const double length = LoopDuration();
    const double time = std::clamp(eased * length, 0.0, length);
    if (loop != _shownLoop) {
        // Before a new loop is shown, the old one is swept to its end, so its last callbacks still
        // fire. For Yoyo the odd loops run backward and end at 0.
        const bool shownForward = !(loopType == LoopType::Yoyo && _shownLoop % 2 == 1);
        _sweep(_shown, shownForward ? length : 0);
        // A callback in that sweep may have killed the sequence.
        if (killed) {
            return;
        }
        _shownLoop = loop;
        if (loopType == LoopType::Yoyo) {
            _shown = forward ? 0 : length;  // turning round where the last loop ended
        } else {
            // With 0 here, a callback at 0 would count as already passed, since its end would not
            // lie after `from`.
            _shown = -1;  // a new loop from its start, callbacks at 0 included
        }
    }
    _sweep(_shown, time);
    _shown = time;
}

void SequenceTween::_sweep(double from, double to) {
    if (to >= from) {
        _sweepForward(from, to);
    } else {
        _sweepBackward(from, to);
    }
}

void SequenceTween::_sweepForward(double from, double to) {
    for (size_t i = 0; i < _items.size() && !killed; ++i) {
        Item& item = _items[i];
        if (item.at > to) {
            break;
        }
        const double end = item.at + item.length;
        // An item ending exactly at `from` was handled by the sweep that reached it, so a callback
        // fires once per pass.
        if (end <= from) {
            continue;  // shown at its end already
        }
        if (item.callback) {
            item.callback();
            continue;
        }
        // The time is capped at the item's end, so a large step still leaves the nested tween at
        // its final value.
        item.tween->GotoNested(std::min(to, end) - item.at);
        if (to >= end && item.tween->onComplete) {
            item.tween->onComplete();
        }
    }
}

// Runs from last to first, so where items overlap the earlier one has the final say. An item
// starting at or after `from` has already been rewound or was not reached. Going from 3 to 1, an
// item from 0 to 2 is shown at 1 and one from 2 to 4 at 0.
void SequenceTween::_sweepBackward(double from, double to) {
    for (size_t i = _items.size(); i-- > 0 && !killed;) {
        Item& item = _items[i];
        if (item.at >= from || item.at + item.length < to) {
            continue;
        }
        if (item.callback) {
            item.callback();
        } else {
            item.tween->GotoNested(std::max(to, item.at) - item.at);
        }
    }
}

// One living target keeps the sequence alive. A sequence with callbacks and intervals alone has no
// target to lose and counts as alive.
bool SequenceTween::_ownTargetAlive() const {
    bool anyTarget = false;
    for (const Item& item : _items) {
        if (item.tween && item.tween->HasTarget()) {
            if (item.tween->TargetAlive()) {
                return true;
            }
            anyTarget = true;
        }
    }
    return !anyTarget;
}

}  // namespace engine
