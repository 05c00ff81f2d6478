#pragma once
// The slots behind object handles: every live Object holds one, named by an index and a
// generation (ObjectId); a slot freed by a destroyed object is handed out again with the next
// generation, so an old handle never finds the newcomer.
//
// Memory: 8 bytes a slot, in pages that never move (no doubling copies while a battle of
// thousands of units is built; an address taken here stays good). A slot holds the live
// object's address; a free slot holds the generation it hands out next and the next free
// slot, marked by its lowest bit (object addresses are even). The generation of a live object
// is read from the object itself.

#include "engine_interfaces/Object.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class ObjectRegistry {
public:
    ObjectRegistry();

    /// A slot for `object` (never index 0, so a zero ObjectId names nothing).
    ObjectId Register(Object* object);
    /// Frees the slot of `id`; nothing when `id` names no live object.
    void Unregister(ObjectId id);
    /// The live object of `id`, or null.
    Object* Find(ObjectId id) const {
        if (id.index == 0 || id.index >= _count) {
            return nullptr;
        }
        const uint64_t slot = _slot(id.index);
        if (slot & kFree) {
            return nullptr;
        }
        Object* object = reinterpret_cast<Object*>(static_cast<uintptr_t>(slot));
        return object->Id().generation == id.generation ? object : nullptr;
    }
    /// Objects registered now.
    size_t LiveCount() const { return _live; }

private:
    static constexpr uint64_t kFree = 1;
    static constexpr uint32_t kPageBits = 12;
    static constexpr uint32_t kPageSize = 1u << kPageBits;  ///< slots per page

    uint64_t& _slot(uint32_t index) { return _pages[index >> kPageBits][index & (kPageSize - 1)]; }
    const uint64_t& _slot(uint32_t index) const {
        return _pages[index >> kPageBits][index & (kPageSize - 1)];
    }
    static uint64_t _freeSlot(uint32_t generation, uint32_t nextFree) {
        return static_cast<uint64_t>(generation) << 32 | static_cast<uint64_t>(nextFree) << 1 | kFree;
    }

    std::vector<std::unique_ptr<uint64_t[]>> _pages;
    uint32_t _count = 0;      ///< slots handed out so far, free ones included
    uint32_t _firstFree = 0;  ///< 0: none
    size_t _live = 0;
};

}  // namespace engine
