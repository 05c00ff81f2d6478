#include "app/CountingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ARMORFRONT_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ARMORFRONT_ASAN 1
#endif

#ifdef ARMORFRONT_ASAN

long long LiveAllocationCount() {
    return -1;
}

#else

namespace {

// Relaxed: the count is read once per battle, on the main thread; the other threads (the HTTP
// client's) only need their blocks counted, not ordered.
std::atomic<long long> g_live{0};

void* Allocate(std::size_t size) noexcept {
    void* block = std::malloc(size ? size : 1);
    if (block) {
        g_live.fetch_add(1, std::memory_order_relaxed);
    }
    return block;
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) noexcept {
    void* block = nullptr;
    const auto bytes = static_cast<std::size_t>(alignment);
    if (posix_memalign(&block, bytes < sizeof(void*) ? sizeof(void*) : bytes, size ? size : 1) != 0) {
        return nullptr;
    }
    g_live.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void Release(void* block) noexcept {
    if (block) {
        g_live.fetch_sub(1, std::memory_order_relaxed);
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

long long LiveAllocationCount() {
    return g_live.load(std::memory_order_relaxed);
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
