#pragma once
// Resumable routines: C++20 coroutines owned by an object (a game object or a component).
//
//   engine::Routine _coLogoWait() {
//       co_await engine::WaitSeconds{3.0f};   // scaled game time
//       ...
//   }
//   StartRoutine(_coLogoWait(), "_coLogoWait");
//
// A routine runs at once until its first wait, then is resumed by the frame loop once its wait
// is over (checked once per frame, after the components' Update). Stopping the owner's
// routines, deactivating the owner's game object or destroying it ends them: their frames are
// destroyed (locals' destructors run) and nothing resumes into a destroyed object.
// A routine may `co_await` another routine; the inner one runs to completion first.

#include "engine_interfaces/Coroutine.h"

#include <functional>
#include <string>
#include <utility>

namespace engine {

enum class WaitKind { None, NextFrame, ScaledSeconds, RealSeconds, Until };

struct WaitState {
    WaitKind kind = WaitKind::None;
    double until = 0;                 ///< [s] clock value to reach for timed waits
    long long frame = 0;              ///< frame in which a NextFrame wait was issued
    std::function<bool()> condition;  ///< for Until
};

class Routine {
public:
    struct promise_type {
        WaitState wait;
        coro::coroutine_handle<promise_type> child;  ///< routine awaited by this one
        coro::coroutine_handle<> parent;             ///< routine awaiting this one

        Routine get_return_object() {
            return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            coro::coroutine_handle<> await_suspend(coro::coroutine_handle<promise_type> self) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle handle) : _handle(handle) {}
    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    ~Routine();

    /// Releases the coroutine to a new owner (the scheduler).
    Handle Release() { return std::exchange(_handle, {}); }
    bool Valid() const { return static_cast<bool>(_handle); }

    // Awaiting a routine runs it as a child of the awaiting one.
    bool await_ready() const noexcept { return !_handle || _handle.done(); }
    coro::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}

private:
    Handle _handle;
};

/// Common base of the wait awaitables: records the wait in the routine's promise.
struct WaitAwaiter {
    WaitState state;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle routine) noexcept { routine.promise().wait = std::move(state); }
    void await_resume() const noexcept {}
};

/// Resume in the next frame.
struct NextFrame : WaitAwaiter {
    NextFrame();
};
/// Resume once `seconds` of scaled game time have passed (stands still at time scale 0).
struct WaitSeconds : WaitAwaiter {
    explicit WaitSeconds(float seconds);
};
/// Resume once `seconds` of unscaled real time have passed.
struct WaitRealSeconds : WaitAwaiter {
    explicit WaitRealSeconds(float seconds);
};
/// Resume in the first frame in which `condition` returns true (checked once per frame).
struct WaitUntil : WaitAwaiter {
    explicit WaitUntil(std::function<bool()> condition);
};

/// Identifies one started routine, for stopping it alone.
struct RoutineId {
    unsigned long long value = 0;
    explicit operator bool() const { return value != 0; }
};

}  // namespace engine
