#include "platform/tween/TweenSystem.h"

#include "engine_interfaces/Log.h"
#include "engine_interfaces/Time.h"
#include "platform/tween/PropertyTween.h"

#include <algorithm>

namespace engine {

TweenSystem::~TweenSystem() {
    _slots.clear();
    _freedRoom.clear();
    PropertyTween::ReleaseSpareMemory();
}

TweenId TweenSystem::Add(std::unique_ptr<TweenCore> tween) {
    uint32_t index;
    if (!_freeSlots.empty()) {
        index = _freeSlots.back();
        _freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(_slots.size());
        _slots.emplace_back();
    }
    _slots[index].tween = std::move(tween);
    const TweenId id{index, _slots[index].generation};
    _active.push_back(id);
    return id;
}

TweenCore* TweenSystem::Find(TweenId id) const {
    if (id.index >= _slots.size() || _slots[id.index].generation != id.generation) {
        return nullptr;
    }
    TweenCore* tween = _slots[id.index].tween.get();
    return tween && !tween->killed ? tween : nullptr;
}

std::unique_ptr<TweenCore> TweenSystem::TakeForSequence(TweenId id, TweenId sequence) {
    TweenCore* tween = Find(id);
    if (!tween || id == sequence) {
        Log::Error("tween sequence: only a live tween other than the sequence itself can be added");
        return nullptr;
    }
    if (tween->HasStarted()) {
        Log::Error("tween sequence: a tween that already plays cannot be added");
        return nullptr;
    }
    Slot& slot = _slots[id.index];
    std::unique_ptr<TweenCore> taken = std::move(slot.tween);
    ++slot.generation;  // its entry in the list goes at the next collection
    _freeSlots.push_back(id.index);
    return taken;
}

void TweenSystem::End(TweenId id, bool complete) {
    TweenCore* tween = Find(id);
    if (!tween || tween->completing) {
        return;
    }
    if (!complete) {
        tween->killed = true;
        _collect();
        return;
    }
    ++_busy;
    tween->completing = true;
    tween->GotoEnd();
    if (!tween->killed) {  // a callback on the way may have killed it: then no completion
        _finish(*tween);
    }
    --_busy;
    _collect();
}

int TweenSystem::EndTargeting(const void* key, bool complete) {
    std::vector<TweenId> matching;
    for (const TweenId& id : _active) {
        const TweenCore* tween = Find(id);
        if (tween && tween->Targets(key)) {
            matching.push_back(id);
        }
    }
    int ended = 0;
    for (const TweenId& id : matching) {
        if (Find(id)) {  // completing one may have ended another
            End(id, complete);
            ++ended;
        }
    }
    return ended;
}

bool TweenSystem::IsTweening(const void* key) const {
    return std::any_of(_active.begin(), _active.end(), [&](const TweenId& id) {
        const TweenCore* tween = Find(id);
        return tween && tween->Targets(key);
    });
}

void TweenSystem::FrameUpdate(float deltaTime) {
    ++_busy;
    const float unscaledDelta = Time::UnscaledDeltaTime();
    const size_t count = _active.size();  // tweens made during the pass start next frame
    for (size_t i = 0; i < count; ++i) {
        _prefetchAhead(i, count);
        TweenCore* tween = Find(_active[i]);
        if (!tween) {
            continue;
        }
        if (!tween->TargetAlive()) {
            tween->killed = true;  // its target is gone: stop without a word
            continue;
        }
        if (tween->Advance(tween->unscaled ? unscaledDelta : deltaTime) && !tween->killed) {
            _finish(*tween);
        }
    }
    --_busy;
    _collect();
}

// Tweens and the objects they move lie spread over the heap. While one tween advances, the one
// eight places on is asked for, and the memory of the one four on (which has arrived by then)
// with its target's.
void TweenSystem::_prefetchAhead(size_t current, size_t count) const {
    constexpr size_t kAhead = 8;
    if (current + kAhead < count) {
        __builtin_prefetch(_slots[_active[current + kAhead].index].tween.get());
    }
    if (current + kAhead / 2 < count) {
        if (const TweenCore* tween = _slots[_active[current + kAhead / 2].index].tween.get()) {
            tween->Prefetch();
        }
    }
}

void TweenSystem::_finish(TweenCore& tween) {
    tween.killed = true;
    if (std::function<void()> callback = std::move(tween.onComplete)) {
        callback();
    }
}

void TweenSystem::_collect() {
    if (_busy > 0) {
        return;
    }
    // The list keeps its room from one collection to the next (a nested collection started
    // by a freed callback's captures finds it empty and makes its own).
    std::vector<std::unique_ptr<TweenCore>> freed = std::move(_freedRoom);
    std::erase_if(_active, [&](const TweenId& id) {
        Slot& slot = _slots[id.index];
        if (slot.generation != id.generation) {
            return true;  // taken into a sequence
        }
        if (!slot.tween->killed) {
            return false;
        }
        freed.push_back(std::move(slot.tween));
        ++slot.generation;
        _freeSlots.push_back(id.index);
        return true;
    });
    // The freed tweens go here, once the list is whole again: a callback's captures may call
    // back in.
    freed.clear();
    _freedRoom = std::move(freed);
}

}  // namespace engine
