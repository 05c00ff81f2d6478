/*
 * Turns elapsed time into the loop and eased fraction that a subclass shows. Advance drives a
 * tween playing on its own, GotoNested one held by a sequence, and GotoEnd jumps; all three first
 * make sure _begin has succeeded and then meet in _gotoLoop.
 */
#include "platform/tween/TweenCore.h"

#include "engine_interfaces/Prefetch.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

// Frame times are summed floats; an end a rounding error away still counts as reached, so a
// tween of N frames never takes N + 1.
constexpr double kTolerance = 1e-6;

}  // namespace

int TweenCore::EffectiveLoops() const {
    if (_duration <= 0 || loops == 0) {
        return 1;  // an empty loop repeated without end would never finish
    }
    return loops < 0 ? -1 : loops;
}

double TweenCore::TotalDuration() const {
    const int count = EffectiveLoops();
    return count < 0 ? std::numeric_limits<double>::infinity() : _duration * count;
}

bool TweenCore::Advance(double delta) {
    _elapsed += delta;
    // If _begin fails, the tween reports unfinished and tries again on the next advance, while its
    // clock runs on.
    if (_elapsed + kTolerance < delay || !_ensureStarted()) {
        return false;
    }
    const double position = std::max(0.0, _elapsed - delay);
    const double total = TotalDuration();
    const bool done = position + kTolerance >= total;
    _goto(done ? total : position);
    return done;
}

void TweenCore::GotoNested(double position) {
    if (_ensureStarted()) {
        _goto(std::clamp(position, 0.0, TotalDuration()));
    }
}

void TweenCore::GotoEnd() {
    if (!_ensureStarted()) {
        return;
    }
    if (!Endless()) {
        _gotoLoop(EffectiveLoops() - 1, 1);
        return;
    }
    const double position = std::max(0.0, _elapsed - delay);
    // With no last loop, the current one is finished: at position 5 s in loops of 2 s, that is the
    // end of loop 2.
    _gotoLoop(static_cast<int>(std::floor(position / _duration)), 1);
}

void TweenCore::Prefetch() const {
    PrefetchSpan(this, sizeof(TweenCore));
}

bool TweenCore::TargetAlive() const {
    // The link is looked up by id; its address serves only as a key to compare.
    return (!_link || Object::Find(_linkId) != nullptr) && _ownTargetAlive();
}

bool TweenCore::Targets(const void* key) const {
    return TargetAlive() && ((_link && key == _link) || _ownTargets(key));
}

void TweenCore::_goto(double position) {
    const int count = EffectiveLoops();
    if (_duration <= 0) {
        _gotoLoop(count - 1, 1);
        return;
    }
    int loop = static_cast<int>(std::floor(position / _duration));
    double fraction = position / _duration - loop;
    // The exact end falls one loop too far: 6 s in three loops of 2 s gives loop 3, shown instead
    // as loop 2 at fraction 1.
    if (count > 0 && loop >= count) {
        loop = count - 1;
        fraction = 1;
    }
    _gotoLoop(loop, fraction);
}

void TweenCore::_gotoLoop(int loop, double fraction) {
    const bool backward = loopType == LoopType::Yoyo && loop % 2 == 1;
    // Mirrored before easing, so the way back retraces the same curve: 0.25 becomes 0.75.
    const auto played = static_cast<float>(backward ? 1 - fraction : fraction);
    _show(loop, EaseValue(ease, played), !backward);
}

bool TweenCore::_ensureStarted() {
    if (!_started && _begin()) {
        _started = true;
    }
    return _started;
}

}  // namespace engine
