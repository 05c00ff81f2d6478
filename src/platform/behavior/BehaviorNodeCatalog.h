#pragma once
// The built-in node types of the tree files: their element names, what kind of node an editor
// shows them as, how many children they take and the ports they read.

#include "platform/behavior/BehaviorTreeAsset.h"
#include "platform/behavior/BehaviorValue.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine {

/// The element name of a node's generic form (<Control ID="Sequence">) and its family.
enum class NodeKind : uint8_t { Control, Decorator, Action, Condition };

/// "Control", "Decorator", "Action" or "Condition".
std::string_view NodeKindName(NodeKind kind);

/// How a built-in node reads a port's attribute. Every type but Event and Entry takes a value
/// or "{key}", the entry that holds it.
enum class BuiltInPortType : uint8_t {
    Int,     ///< a whole number
    Msec,    ///< [ms] a whole number, 0 or more
    Bool,    ///< true / false
    Text,    ///< any text
    Status,  ///< SUCCESS, FAILURE, RUNNING or SKIPPED
    Queue,   ///< values parted by ';' ("1;2;3"), or an entry holding such a text
    Event,   ///< an event name, never an entry
    Entry,   ///< the name of an entry, written "key" or "{key}"
    Script,  ///< a script (BehaviorScript.h), never an entry
};

/// The type an entry takes from a port of `type` that names it.
PortType EntryTypeOf(BuiltInPortType type);

struct BuiltInPort {
    std::string_view name;
    BuiltInPortType type;
    /// Used when the attribute is absent; empty with `required`.
    std::string_view defaultValue;
    bool required = false;
};

struct BuiltInNode {
    std::string_view name;
    NodeType type;
    NodeKind kind;
    uint8_t minChildren;
    uint8_t maxChildren;  ///< kAnyChildren: no limit
    std::span<const BuiltInPort> ports;
    /// Inverter, ForceSuccess, ForceFailure: what a child's Success and Failure become.
    TaskStatus onSuccess = TaskStatus::Success;
    TaskStatus onFailure = TaskStatus::Failure;
    /// Loop: the PortType of its values; SkipUnlessUpdated, WaitValueUpdate: the TaskStatus it
    /// answers while its entry has not been written.
    int32_t variant = 0;
};

constexpr uint8_t kAnyChildren = 255;

/// The built-in node named `name` (element name or generic form ID), or null.
const BuiltInNode* FindBuiltInNode(std::string_view name);

/// The ports of the built-in nodes of `type` with `children` children.
std::span<const BuiltInPort> BuiltInPortsOf(NodeType type, uint32_t children);

/// "SUCCESS", "FAILURE", "RUNNING" or "SKIPPED" as a status; none for other text.
std::optional<TaskStatus> ParseStatusName(std::string_view text);

/// `value`, the value of an Int, Msec or Bool port, as the node keeps it (a bool as 0 or 1);
/// false with why ("must be an integer, not 'x'") when it is none.
bool PortNumber(BuiltInPortType type, const BehaviorValue& value, int32_t& out, std::string& why);

/// Sets what `node` keeps from its ports (its `first`, `second` and flags; see BehaviorNode)
/// from `numbers`, the values of its Int, Msec and Bool ports in catalog order (0 for the
/// others). False with why when they make no such node (a Parallel needing more successes than
/// it has children).
bool SetNodeNumbers(BehaviorNode& node, std::span<const int32_t> numbers, std::string& why);

}  // namespace engine
