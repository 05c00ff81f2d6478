/*
 * Replaces the global operator new and delete so that two shared counters follow the live heap
 * blocks and their bytes. Every form of new goes through Allocate or AllocateAligned, every form
 * of delete through Release, and LiveHeapCount reads the totals. Memory taken directly with malloc
 * is not counted. Under AddressSanitizer none of this is compiled and the count is reported as
 * empty.
 */
#include "app/CountingAllocator.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// The test is nested because a compiler without __has_feature could not parse the call, even
// behind a defined() in the same condition.
#define ARMORFRONT_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ARMORFRONT_ASAN 1
#endif

#ifdef ARMORFRONT_ASAN

std::optional<HeapCount> LiveHeapCount() {
    return std::nullopt;
}

#else

namespace {

// Relaxed: the counts are read once per battle, on the main thread; the other threads (the HTTP
// client's) only need their blocks counted, not ordered.
std::atomic<long long> g_blocks{0};
std::atomic<long long> g_bytes{0};

// Counts the usable size, not the requested one, because the block can report it again at release.
// If a 10-byte request gets 24 usable bytes, 24 are added now and 24 taken off later, with no size
// stored.
void Count(void* block, long long sign) {
    g_blocks.fetch_add(sign, std::memory_order_relaxed);
    g_bytes.fetch_add(sign * static_cast<long long>(malloc_usable_size(block)), std::memory_order_relaxed);
}

void* Allocate(std::size_t size) noexcept {
    // malloc(0) may return null, which OrThrow would take for exhausted memory, so an empty
    // request asks for one byte.
    void* block = std::malloc(size ? size : 1);
    if (block) {
        Count(block, 1);
    }
    return block;
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) noexcept {
    void* block = nullptr;
    const auto bytes = static_cast<std::size_t>(alignment);
    // posix_memalign accepts only multiples of the pointer size: with 8-byte pointers, an
    // alignment of 4 is raised to 8. It reports failure through its return value, not errno.
    if (posix_memalign(&block, bytes < sizeof(void*) ? sizeof(void*) : bytes, size ? size : 1) != 0) {
        return nullptr;
    }
    Count(block, 1);
    return block;
}

void Release(void* block) noexcept {
    if (block) {
        // Must come before free, since the size can only be asked of a live block.
        Count(block, -1);
        std::free(block);
    }
}

void* OrThrow(void* block) {
    if (!block) {
        throw std::bad_alloc();
    }
    return block;
}

}  // namespace

// The two loads are separate, so an allocation on another thread between them can show in one
// number and not the other.
std::optional<HeapCount> LiveHeapCount() {
    return HeapCount{g_blocks.load(std::memory_order_relaxed), g_bytes.load(std::memory_order_relaxed)};
}

void* operator new(std::size_t size) {
    return OrThrow(Allocate(size));
}
void* operator new[](std::size_t size) {
    return OrThrow(Allocate(size));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return OrThrow(AllocateAligned(size, alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return OrThrow(AllocateAligned(size, alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment);
}

// One Release serves all the forms below, because free takes blocks from both malloc and
// posix_memalign. The size and alignment arguments can be ignored.
void operator delete(void* block) noexcept {
    Release(block);
}
void operator delete[](void* block) noexcept {
    Release(block);
}
void operator delete(void* block, std::size_t) noexcept {
    Release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    Release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    Release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    Release(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
    Release(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    Release(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    Release(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    Release(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    Release(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    Release(block);
}

#endif
