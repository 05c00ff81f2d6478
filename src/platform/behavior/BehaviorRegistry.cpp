/*
 * Keeps the process-wide table from leaf type names to their entries: Register refuses empty,
 * reserved and conflicting names, and Find returns null for an unknown one.
 */
#include "engine_interfaces/BehaviorTree.h"

#include "engine_interfaces/Log.h"
#include "platform/behavior/BehaviorTreeParser.h"

#include <map>

namespace engine {
namespace {

std::map<std::string, BehaviorRegistry::Entry, std::less<>>& Entries() {
    // Created on first use, so registrations made during static initialization find it ready.
    static std::map<std::string, BehaviorRegistry::Entry, std::less<>> entries;
    return entries;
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
    auto [found, added] = Entries().try_emplace(std::move(typeName), entry);
    // Registering the same factory and condition again succeeds; try_emplace leaves the first
    // entry untouched.
    if (!added && (found->second.factory != entry.factory || found->second.condition != entry.condition)) {
        Log::Error("behaviour leaf type " + found->first + " is already registered for another leaf");
        return false;
    }
    return true;
}

const BehaviorRegistry::Entry* BehaviorRegistry::Find(std::string_view typeName) {
    auto found = Entries().find(typeName);
    // Map nodes do not move, so the pointer stays valid while more types are registered.
    return found == Entries().end() ? nullptr : &found->second;
}

}  // namespace engine
