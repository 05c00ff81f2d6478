#pragma once
// Asking the processor for memory ahead of its use. A pass over objects spread across the heap
// (units, their trees, animators, tweens) otherwise waits for memory at every object; asking
// for the objects a few places ahead lets those waits overlap the work on the current one.
// Only a hint: nothing is read, so an address that is no longer valid does no harm.

#include <cstddef>
#include <cstdint>

namespace engine {

/// Asks for every cache line that holds a byte of the `bytes` bytes at `data`.
inline void PrefetchSpan(const void* data, size_t bytes) {
    constexpr uintptr_t kCacheLine = 64;
    const auto start = reinterpret_cast<uintptr_t>(data);
    for (uintptr_t line = start & ~(kCacheLine - 1); line < start + bytes; line += kCacheLine) {
        __builtin_prefetch(reinterpret_cast<const void*>(line));
    }
}

}  // namespace engine
