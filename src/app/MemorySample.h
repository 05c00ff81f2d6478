#pragma once
// How much memory the process holds at one moment: the objects of the world, the blocks and
// bytes that operator new has handed out and not yet taken back, malloc's own count of the
// bytes in use, and the resident pages.

#include <cstddef>
#include <optional>

namespace engine {
class World;
}

/// The blocks and bytes of operator new that are alive.
struct HeapCount {
    long long blocks = 0;
    long long bytes = 0;  ///< [bytes] as malloc sized the blocks
};
/// Counts the live heap of operator new; empty where it cannot (a build whose allocator is
/// not ours).
using HeapCounter = std::optional<HeapCount> (*)();

struct MemorySample {
    size_t liveObjects = 0;         ///< game objects and components of the world
    std::optional<HeapCount> live;  ///< from operator new; empty: not counted
    /// [bytes] in use as malloc counts them, in every arena: blocks of C code too, but also the
    /// free blocks malloc keeps at hand for each thread, so it moves a little by itself.
    size_t mallocBytes = 0;
    size_t residentBytes = 0;  ///< [bytes] resident set of the process

    /// Now. `counter` may be null: the live heap is then not counted.
    static MemorySample Take(const engine::World& world, HeapCounter counter);
};
