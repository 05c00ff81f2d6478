#pragma once
// The frame system that owns and advances every tween of a world. Made on first use through
// SystemHost.
//
// Tweens play in the order they were made. Ending a tween only marks it while the system runs
// a tween's code (a callback may kill any tween, its own included); marked tweens are freed
// once nothing of theirs is on the stack.

#include "engine_interfaces/Application.h"
#include "engine_interfaces/Tween.h"
#include "platform/tween/TweenCore.h"

#include <memory>
#include <vector>

namespace engine {

class TweenSystem final : public FrameSystem {
public:
    static constexpr const char* kHostName = "TweenSystem";
    /// After the behaviour trees, so a turn started by a leaf moves in the same frame.
    static constexpr int kOrder = 200;

    ~TweenSystem() override;

    TweenId Add(std::unique_ptr<TweenCore> tween);
    /// The live tween of `id`, or null when it ended (or moved into a sequence).
    TweenCore* Find(TweenId id) const;
    /// Takes the tween of `id` out of the list for a sequence; null (logged) when it has ended,
    /// is already playing, or is `sequence` itself.
    std::unique_ptr<TweenCore> TakeForSequence(TweenId id, TweenId sequence);
    /// Ends the tween; with `complete`, it first shows its end and runs its callback.
    void End(TweenId id, bool complete);
    /// Ends every tween on or linked to `key`; returns how many.
    int EndTargeting(const void* key, bool complete);
    bool IsTweening(const void* key) const;

    void FrameUpdate(float deltaTime) override;

private:
    struct Slot {
        std::unique_ptr<TweenCore> tween;
        uint32_t generation = 1;
    };

    void _prefetchAhead(size_t current, size_t count) const;
    void _finish(TweenCore& tween);
    void _collect();

    std::vector<Slot> _slots;
    std::vector<uint32_t> _freeSlots;
    std::vector<TweenId> _active;  ///< tweens playing on their own, in the order they were made
    int _busy = 0;                 ///< depth of calls into tween code; frees wait until 0
    std::vector<std::unique_ptr<TweenCore>> _freedRoom;  ///< empty; its room serves _collect
};

}  // namespace engine
