/*
 * Writes typed values into an entry array that the caller owns; Attach must come first, since Set
 * and Unset index the slots and entries unchecked.
 */
#include "platform/behavior/Blackboard.h"

namespace engine {

void Blackboard::Attach(const std::vector<BlackboardSlot>& slots, BlackboardEntry* entries) {
    _slots = &slots;
    _entries = entries;
    for (size_t i = 0; i < slots.size(); ++i) {
        // An initial value counts as the first write; other entries are left untouched.
        if (!slots[i].initial.IsEmpty()) {
            _entries[i].value = slots[i].initial;
            _entries[i].version = 1;
        }
    }
}

bool Blackboard::Set(uint32_t slot, const BehaviorValue& value, std::string& why) {
    std::optional<BehaviorValue> converted = ConvertBehaviorValue(value, Slot(slot).type, why);
    if (!converted) {
        why = "entry '" + Slot(slot).name + "' (" + std::string(PortTypeName(Slot(slot).type)) + "): " + why;
        return false;
    }
    BlackboardEntry& entry = _entries[slot];
    entry.value = std::move(*converted);
    // Rises even when the new value equals the old; a refused write never gets here.
    ++entry.version;
    return true;
}

void Blackboard::Unset(uint32_t slot) {
    BlackboardEntry& entry = _entries[slot];
    entry.value = {};
    ++entry.version;
}

}  // namespace engine
