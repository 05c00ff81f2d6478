#pragma once
// How much memory the process holds at one moment: the objects of the world, the heap blocks
// and bytes in use, and the resident pages.

#include <cstddef>
#include <optional>

namespace engine {
class World;
}

struct MemorySample {
    size_t liveObjects = 0;                    ///< game objects and components of the world
    std::optional<long long> liveAllocations;  ///< blocks from operator new; empty: not counted
    size_t heapBytes = 0;                      ///< [bytes] handed out by malloc, in every arena
    size_t residentBytes = 0;                  ///< [bytes] resident set of the process

    /// Now. `liveAllocations` counts the blocks from operator new and returns a negative
    /// number where it cannot (null: none is counted).
    static MemorySample Take(const engine::World& world, long long (*liveAllocations)());
};
