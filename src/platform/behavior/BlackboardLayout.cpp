/*
 * Maps the names used in nested trees to slot indices while an asset is read. Enter and Leave move
 * `_current` down and up the scopes; Remap and Preset fill the current one, and Resolve follows
 * the ties upward until a scope owns the name. A lookup sees only the ties recorded so far, so
 * they belong before the names that use them. Finish comes last, because it converts the first
 * values to the types that Declare settled.
 */
#include "platform/behavior/BlackboardLayout.h"

namespace engine {

// "{target}" gives "target", "{=}" gives `port`, and "3" gives none. The result is a view into one
// of the arguments and must not outlive it.
std::optional<std::string_view> EntryKeyOf(std::string_view text, std::string_view port) {
    if (text.size() < 2 || text.front() != '{' || text.back() != '}') {
        return std::nullopt;
    }
    const std::string_view key = text.substr(1, text.size() - 2);
    return key == "=" ? port : key;
}

void BlackboardLayout::Enter(std::string_view tree, bool autoremap) {
    auto scope = std::make_unique<Scope>();
    scope->parent = _current;
    if (_current) {
        scope->path = (_current->path.empty() ? "" : _current->path + "/") + std::string(tree);
    }
    // The main tree has no parent, so the flag is dropped there and _resolve can follow `parent`
    // without a null check.
    scope->autoremap = autoremap && _current;
    _current = scope.get();
    _scopes.push_back(std::move(scope));
}

void BlackboardLayout::Leave() {
    _current = _current->parent;
}

void BlackboardLayout::Remap(std::string name, std::string parentName) {
    _current->remapped[std::move(name)] = std::move(parentName);
}

void BlackboardLayout::Preset(const std::string& name, BehaviorValue value, std::string at) {
    // Goes straight to the scope's own names, past remaps and autoremap, so the value never lands
    // in a parent's entry.
    BlackboardSlot& slot = _slots[_own(*_current, name)];
    slot.initial = std::move(value);
    slot.initialAt = std::move(at);
}

uint32_t BlackboardLayout::Resolve(std::string_view name) {
    return _resolve(*_current, name);
}

uint32_t BlackboardLayout::_resolve(Scope& scope, std::string_view name) {
    if (name.starts_with('@')) {
        return _resolve(*_scopes.front(), name.substr(1));
    }
    if (auto remapped = scope.remapped.find(name); remapped != scope.remapped.end()) {
        // The parent applies its own rules to the new name, so a tie can climb several levels.
        return _resolve(*scope.parent, remapped->second);
    }
    // Checked before autoremap, so that a name given a first value by Preset stays the scope's
    // own.
    if (auto own = scope.own.find(name); own != scope.own.end()) {
        return own->second;
    }
    if (scope.autoremap && !name.starts_with('_')) {
        return _resolve(*scope.parent, name);
    }
    return _own(scope, name);
}

uint32_t BlackboardLayout::_own(Scope& scope, std::string_view name) {
    // The size is taken before the slot is appended, so it is the index the new slot will get; a
    // known name keeps its old index.
    auto [found, added] = scope.own.try_emplace(std::string(name), static_cast<uint32_t>(_slots.size()));
    if (added) {
        BlackboardSlot& slot = _slots.emplace_back();
        slot.name = scope.path.empty() ? std::string(name) : scope.path + "/" + std::string(name);
    }
    return found->second;
}

bool BlackboardLayout::Declare(uint32_t slot, PortType type, const std::string& at, std::string& why) {
    BlackboardSlot& entry = _slots[slot];
    entry.declared = true;
    // Any neither sets a type nor conflicts with one: int, then Any, then double is refused only
    // at the double.
    if (type == PortType::Any || entry.type == type) {
        return true;
    }
    if (entry.type != PortType::Any) {
        why = "entry '" + entry.name + "' is " + std::string(PortTypeName(entry.type)) + " since " +
              entry.typedAt + ", not " + std::string(PortTypeName(type));
        return false;
    }
    entry.type = type;
    entry.typedAt = at;
    return true;
}

bool BlackboardLayout::Finish(std::string& why) {
    for (BlackboardSlot& slot : _slots) {
        std::string problem;
        std::optional<BehaviorValue> value = ConvertBehaviorValue(slot.initial, slot.type, problem);
        if (!value) {
            why = slot.initialAt + ": entry '" + slot.name + "' is " + std::string(PortTypeName(slot.type)) +
                  " since " + slot.typedAt + ": " + problem;
            return false;
        }
        slot.initial = std::move(*value);
    }
    return true;
}

}  // namespace engine
