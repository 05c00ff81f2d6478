#pragma once
// The blackboard of one tree: its entries, which ports written "{key}" and scripts share.
//
// Every name a tree uses is found when the asset is read: each SubTree has its own names, tied
// to its parent's by its ports and `_autoremap`, so the asset lists one slot per distinct
// entry and a tick reads and writes entries by index, never by name.

#include "platform/behavior/BehaviorValue.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// An entry as the asset describes it.
struct BlackboardSlot {
    std::string name;  ///< as written, with the SubTree path before it ("Combat/target")
    PortType type = PortType::Any;
    /// A port names it, so it exists from the start: a script may assign it with '='.
    bool declared = false;
    /// What it holds when the tree is made (a SubTree port's text, a default); Empty for none.
    BehaviorValue initial;
    std::string typedAt;    ///< where its type was set, for messages
    std::string initialAt;  ///< where its first value was written, for messages
};

struct BlackboardEntry {
    BehaviorValue value;
    /// Counts the writes; read by the nodes that act on an update.
    uint32_t version = 0;
};

class Blackboard {
public:
    /// Uses `entries`, one per slot of `slots`, made with their initial values.
    void Attach(const std::vector<BlackboardSlot>& slots, BlackboardEntry* entries);

    const BehaviorValue& Value(uint32_t slot) const { return _entries[slot].value; }
    uint32_t Version(uint32_t slot) const { return _entries[slot].version; }
    const BlackboardSlot& Slot(uint32_t slot) const { return (*_slots)[slot]; }

    /// Writes `value`, converted to the entry's type; false with why when it is none.
    bool Set(uint32_t slot, const BehaviorValue& value, std::string& why);
    /// Empties the entry (a write too).
    void Unset(uint32_t slot);

private:
    const std::vector<BlackboardSlot>* _slots = nullptr;
    BlackboardEntry* _entries = nullptr;
};

}  // namespace engine
