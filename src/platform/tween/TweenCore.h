#pragma once
// What single tweens and sequences share: settings, the clock of their play through delay and
// loops, and the link to a target object.
//
// Play position p runs from 0 (after the delay) to the total duration (loops × loop duration,
// infinite when endless). A position maps to a loop k and a fraction f of it; odd loops of a
// yoyo play f backwards; the eased fraction is shown by the subclass.

#include "engine_interfaces/Object.h"
#include "engine_interfaces/Tween.h"

#include <functional>

namespace engine {

class TweenCore {
public:
    virtual ~TweenCore() = default;
    TweenCore(const TweenCore&) = delete;
    TweenCore& operator=(const TweenCore&) = delete;

    Ease ease;
    int loops = 1;  ///< plays in all; -1 endless
    LoopType loopType = LoopType::Restart;
    float delay = 0;  ///< [s]
    bool unscaled = false;
    std::function<void()> onComplete;
    bool killed = false;      ///< ended; freed once the tween system is not walking its list
    bool completing = false;  ///< jumping to its end for Complete()

    /// Advances a tween that plays on its own by `delta` seconds; true once it has played to
    /// its end (the caller then runs the completion callback).
    bool Advance(double delta);
    /// Shows a tween held by a sequence at `position` seconds of its own play (delay excluded).
    void GotoNested(double position);
    /// Shows the end: of the last loop, or of the current one when endless.
    void GotoEnd();

    /// [s] one loop.
    double LoopDuration() const { return _duration; }
    /// [s] every loop, delay excluded; infinite when endless.
    double TotalDuration() const;
    bool HasStarted() const { return _started; }
    /// Loops as played: 1 for an endless tween inside a sequence, and whenever a loop is empty.
    int EffectiveLoops() const;
    bool Endless() const { return EffectiveLoops() < 0; }

    void Link(const Object& object) {
        _link = &object;
        _linkId = object.Id();
    }
    /// False once the target or the linked object is gone.
    bool TargetAlive() const;
    /// True when `key` is the tween's live target or linked object.
    bool Targets(const void* key) const;
    /// True when the tween acts on something (sequences: when a tween in it does).
    virtual bool HasTarget() const = 0;
    /// Asks the processor for what advancing the tween reads: the tween itself and, for one
    /// that moves an object, that object's placement (the tween system calls it a few tweens
    /// ahead of their turn).
    virtual void Prefetch() const;

protected:
    TweenCore(double duration, Ease defaultEase)
        : ease(defaultEase), _duration(duration > 0 ? duration : 0) {}

    void _setDuration(double duration) { _duration = duration > 0 ? duration : 0; }
    /// Takes the start values from the target; false when it is gone.
    virtual bool _begin() = 0;
    /// Shows loop `loop` at eased fraction `eased`; `forward` is false in the backward half of
    /// a yoyo.
    virtual void _show(int loop, float eased, bool forward) = 0;
    virtual bool _ownTargetAlive() const = 0;
    virtual bool _ownTargets(const void* key) const = 0;

private:
    void _goto(double position);
    void _gotoLoop(int loop, double fraction);
    bool _ensureStarted();

    double _duration;     ///< [s] one loop
    double _elapsed = 0;  ///< [s] since it was made, delay included
    bool _started = false;
    const void* _link = nullptr;
    ObjectId _linkId;
};

}  // namespace engine
