/*
 * Hands out and takes back object slots, reusing the most recently freed one before growing to a
 * new index.
 */
#include "platform/core/ObjectRegistry.h"

namespace engine {

ObjectRegistry::ObjectRegistry() {
    _pages.push_back(std::make_unique<uint64_t[]>(kPageSize));
    _slot(0) = _freeSlot(0, 0);  // stays free for good: index 0 names nothing
    _count = 1;
}

ObjectId ObjectRegistry::Register(Object* object) {
    uint32_t index;
    uint32_t generation;
    if (_firstFree != 0) {
        index = _firstFree;
        const uint64_t slot = _slot(index);
        generation = static_cast<uint32_t>(slot >> 32);
        // The mask drops the generation's lowest bit, which the shift leaves in bit 31: generation
        // 3 with next 5 is 0x30000000B and gives 5.
        _firstFree = static_cast<uint32_t>(slot >> 1) & 0x7fffffffu;
    } else {
        index = _count++;
        if ((index >> kPageBits) == _pages.size()) {
            _pages.push_back(std::make_unique<uint64_t[]>(kPageSize));
        }
        generation = 1;
    }
    _slot(index) = reinterpret_cast<uintptr_t>(object);
    ++_live;
    return {index, generation};
}

void ObjectRegistry::Unregister(ObjectId id) {
    // Find reads the generation from the object, which must therefore still be alive here.
    if (Find(id) == nullptr) {
        return;
    }
    // Wraps to 1, so a reused slot never gets generation 0.
    const uint32_t next = id.generation == UINT32_MAX ? 1 : id.generation + 1;
    _slot(id.index) = _freeSlot(next, _firstFree);
    _firstFree = id.index;
    --_live;
}

}  // namespace engine
