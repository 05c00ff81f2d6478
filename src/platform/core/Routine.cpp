/*
 * Hands control between coroutines that await one another and records what a pausing routine waits
 * for. Awaiting a child links the two promises and starts the child; when the child finishes, the
 * parent's link is cleared and the parent resumed. The wait types store their goal when they are
 * constructed, either a mark taken from the current world's clock or a condition.
 */
#include "engine_interfaces/Routine.h"

#include "engine_interfaces/Log.h"
#include "platform/core/World.h"

#include <exception>

namespace engine {

coro::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    coro::coroutine_handle<promise_type> self) noexcept {
    // A finished child hands control straight back to the routine that awaited it.
    if (coro::coroutine_handle<> parent = self.promise().parent) {
        auto typedParent = coro::coroutine_handle<promise_type>::from_address(parent.address());
        // Cleared before the parent runs, since resuming it may destroy the child's frame and
        // leave this handle dangling.
        typedParent.promise().child = {};
        return parent;
    }
    return coro::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    // A routine that throws ends there; the game goes on.
    try {
        // Rethrows the exception in flight to learn its type; this works because the language
        // calls unhandled_exception from inside a handler.
        throw;
    } catch (const std::exception& error) {
        Log::Error(std::string("routine ended by an exception: ") + error.what());
    } catch (...) {
        Log::Error("routine ended by an unknown exception");
    }
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (_handle) {
            _handle.destroy();
        }
        _handle = std::exchange(other._handle, {});
    }
    return *this;
}

Routine::~Routine() {
    if (_handle) {
        _handle.destroy();
    }
}

coro::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    parent.promise().child = _handle;
    _handle.promise().parent = parent;
    return _handle;  // the child starts at once
}

NextFrame::NextFrame() {
    state.kind = WaitKind::NextFrame;
    state.frame = World::Current().GetClock().frameCount;
}

WaitSeconds::WaitSeconds(float seconds) {
    state.kind = WaitKind::ScaledSeconds;
    // Fixed at construction: at scaled time 10, a wait of 2 seconds stores 12.
    state.until = World::Current().GetClock().scaledTime + seconds;
}

WaitRealSeconds::WaitRealSeconds(float seconds) {
    state.kind = WaitKind::RealSeconds;
    state.until = World::Current().GetClock().realTime + seconds;
}

WaitUntil::WaitUntil(std::function<bool()> condition) {
    state.kind = WaitKind::Until;
    state.condition = std::move(condition);
}

}  // namespace engine
