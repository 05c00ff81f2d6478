#pragma once
// Lays out the blackboard of an asset while its trees are read: which names of which tree are
// one entry. The main tree and every SubTree in it have names of their own; a SubTree's port
// ties one of its names to an entry of its parent (`port="{key}"`, `{=}` for the same name)
// or gives it a first value, and `_autoremap` ties all its other names to the parent's, but
// for names starting with '_', which stay its own. "@name" is the main tree's name.

#include "platform/behavior/Blackboard.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// The entry that a port's text names: "key" for "{key}", `port` for "{=}", none for a value
/// (no braces) and "" for "{}".
std::optional<std::string_view> EntryKeyOf(std::string_view text, std::string_view port);

class BlackboardLayout {
public:
    explicit BlackboardLayout(std::vector<BlackboardSlot>& slots) : _slots(slots) {}

    /// Opens the names of tree `tree` below the current one (the first call: the main tree).
    /// The path of SubTree IDs down to it prefixes its entries' names in messages.
    void Enter(std::string_view tree, bool autoremap);
    void Leave();
    /// The current tree's `name` is its parent's entry `parentName`.
    void Remap(std::string name, std::string parentName);
    /// The current tree's own `name` starts as `value` (written `at`).
    void Preset(const std::string& name, BehaviorValue value, std::string at);

    /// The slot of `name` in the current tree, made on first use.
    uint32_t Resolve(std::string_view name);
    /// Gives `slot` the type a port of `type` needs (written `at`) and marks it declared;
    /// false with why when it already has another type.
    bool Declare(uint32_t slot, PortType type, const std::string& at, std::string& why);
    /// Converts the first values to their entries' types; false with why when one is none.
    bool Finish(std::string& why);

private:
    struct Scope {
        Scope* parent = nullptr;
        std::string path;
        bool autoremap = false;
        std::map<std::string, std::string, std::less<>> remapped;
        std::map<std::string, uint32_t, std::less<>> own;
    };
    uint32_t _resolve(Scope& scope, std::string_view name);
    uint32_t _own(Scope& scope, std::string_view name);

    std::vector<BlackboardSlot>& _slots;
    std::vector<std::unique_ptr<Scope>> _scopes;  ///< every scope, kept while the asset is read
    Scope* _current = nullptr;
};

}  // namespace engine
