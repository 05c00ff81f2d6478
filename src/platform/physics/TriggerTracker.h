#pragma once
// Turns the touching pairs of each fixed step into OnTriggerEnter calls: a pair that was not
// touching at the previous step has just entered.

#include "engine_interfaces/Object.h"
#include "engine_interfaces/Physics.h"
#include "platform/physics/CollisionWorld.h"

#include <cstdint>
#include <vector>

namespace engine {

class TriggerTracker {
public:
    /// Calls the listeners for each pair of `touching` (ordered by key) that was not touching at
    /// the previous call. The pairs are read before the first call, so listeners may add,
    /// remove and destroy colliders.
    void Update(const std::vector<TouchingPair>& touching);

private:
    // A collider as it was registered when the pair was seen; a re-registered collider has
    // another serial and no longer matches.
    struct Party {
        Handle<Collider> collider;
        uint32_t serial = 0;
    };
    struct Entry {
        Party first;
        Party second;
    };

    static Collider* _stillThere(const Party& party);
    static void _tell(const Party& trigger, const Party& other);

    std::vector<uint64_t> _previous;  ///< keys of the pairs touching at the previous call, sorted
    std::vector<uint64_t> _current;   ///< being filled with this call's keys
    std::vector<Entry> _entered;      ///< pairs new in this call, in the order they are told
};

}  // namespace engine
