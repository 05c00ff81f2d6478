/*
 * Fills one memory sample from the world's object count, the optional heap counter, malloc's
 * statistics and the kernel's page count.
 */
#include "app/MemorySample.h"

#include "platform/core/World.h"

#include <malloc.h>
#include <unistd.h>

#include <fstream>

namespace {

size_t ResidentBytes() {
    // The first two fields are the total and the resident size, both in pages; 0 stands for a
    // failed read.
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    size_t resident = 0;
    if (!(statm >> pages >> resident)) {
        return 0;
    }
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace

MemorySample MemorySample::Take(const engine::World& world, HeapCounter counter) {
    MemorySample sample;
    sample.liveObjects = world.LiveObjectCount();
    if (counter) {
        sample.live = counter();
    }
    // Small blocks in the arenas plus the large ones malloc maps on their own.
    const struct mallinfo2 heap = mallinfo2();
    sample.mallocBytes = heap.uordblks + heap.hblkhd;
    sample.residentBytes = ResidentBytes();
    return sample;
}
