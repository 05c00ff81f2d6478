/*
 * Keeps two process-wide tables: leaf types by name, each with its factory and ports, and named
 * integer constants. Registering checks the name first and then inserts. Repeating the same
 * registration succeeds, while a conflicting one is logged and refused, and the first entry stays
 * in both cases. Lookups give null or an empty optional for an unknown name.
 */
#include "engine_interfaces/BehaviorTree.h"

#include "engine_interfaces/Log.h"
#include "platform/behavior/BehaviorTreeParser.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace engine {
namespace {

// Built on first use, so registrations that run during static initialization find the map ready
// whatever the order of the source files. std::less<> lets Find search with a string_view without
// making a string.
std::map<std::string, BehaviorRegistry::Entry, std::less<>>& Entries() {
    static std::map<std::string, BehaviorRegistry::Entry, std::less<>> entries;
    return entries;
}

std::map<std::string, int64_t, std::less<>>& Enums() {
    static std::map<std::string, int64_t, std::less<>> enums;
    return enums;
}

// Accepts "kIdle_2" but not "2nd", "a-b" or an empty name. The casts matter because the character
// functions are undefined for negative char values.
bool IsIdentifier(std::string_view name) {
    const auto identifierChar = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    };
    return !name.empty() && !std::isdigit(static_cast<unsigned char>(name.front())) &&
           std::all_of(name.begin(), name.end(), identifierChar);
}

// Ports are looked up by name, so a second one of the same name could not be told from the first.
bool HasTwinPorts(const std::vector<BehaviorPort>& ports) {
    for (size_t i = 0; i < ports.size(); ++i) {
        for (size_t j = i + 1; j < ports.size(); ++j) {
            if (ports[i].name == ports[j].name) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

bool BehaviorRegistry::Register(std::string typeName, const Entry& entry) {
    if (typeName.empty() || !entry.factory) {
        Log::Error("behaviour leaf registration needs a type name and a factory");
        return false;
    }
    if (IsReservedBehaviorNodeName(typeName)) {
        Log::Error("behaviour leaf type " + typeName + " would hide the built-in node of that name");
        return false;
    }
    if (HasTwinPorts(entry.ports)) {
        Log::Error("behaviour leaf type " + typeName + " declares a port twice");
        return false;
    }
    // try_emplace leaves an existing entry unchanged. The name may have been moved into the map,
    // so the message below reads it from `found`.
    auto [found, added] = Entries().try_emplace(std::move(typeName), entry);
    if (!added && (found->second.factory != entry.factory || found->second.condition != entry.condition)) {
        Log::Error("behaviour leaf type " + found->first + " is already registered for another leaf");
        return false;
    }
    return true;
}

const BehaviorRegistry::Entry* BehaviorRegistry::Find(std::string_view typeName) {
    auto found = Entries().find(typeName);
    // Map elements do not move when others are added, so the pointer outlasts later registrations.
    return found == Entries().end() ? nullptr : &found->second;
}

bool BehaviorRegistry::RegisterEnum(std::string name, int64_t value) {
    if (!IsIdentifier(name)) {
        Log::Error("behaviour enum name '" + name + "' is no identifier");
        return false;
    }
    auto [found, added] = Enums().try_emplace(std::move(name), value);
    // Registering a name again with the same value is accepted; only a different value is a
    // conflict.
    if (!added && found->second != value) {
        Log::Error("behaviour enum name " + found->first + " is already registered for " +
                   std::to_string(found->second));
        return false;
    }
    return true;
}

std::optional<int64_t> BehaviorRegistry::FindEnum(std::string_view name) {
    auto found = Enums().find(name);
    return found == Enums().end() ? std::nullopt : std::optional<int64_t>(found->second);
}

}  // namespace engine
