#pragma once
// The coroutine support of the standard library, under one name on every toolchain the game
// builds with: `<coroutine>` where it exists, the browser build's `<experimental/coroutine>`
// (the same types, from before C++20 named them) elsewhere.

#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace engine::coro
#else
#include <experimental/coroutine>
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace engine::coro
#endif
