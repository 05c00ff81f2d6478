#pragma once
// The built-in node types of the tree files: their element names, what kind of node an editor
// shows them as, how many children they take and the ports they read.

#include "platform/behavior/BehaviorTreeAsset.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace engine {

/// The element name of a node's generic form (<Control ID="Sequence">) and its family.
enum class NodeKind : uint8_t { Control, Decorator, Action, Condition };

/// "Control", "Decorator", "Action" or "Condition".
std::string_view NodeKindName(NodeKind kind);

/// How a built-in node reads a port's attribute.
enum class BuiltInPortType : uint8_t {
    Int,     ///< a whole number
    Msec,    ///< [ms] a whole number, 0 or more
    Bool,    ///< true / false
    Text,    ///< any text
    Status,  ///< SUCCESS, FAILURE, RUNNING or SKIPPED
    Event,   ///< an event name, literal only
};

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
};

constexpr uint8_t kAnyChildren = 255;

/// The built-in node named `name` (element name or generic form ID), or null.
const BuiltInNode* FindBuiltInNode(std::string_view name);

/// "SUCCESS", "FAILURE", "RUNNING" or "SKIPPED" as a status; none for other text.
std::optional<TaskStatus> ParseStatusName(std::string_view text);

}  // namespace engine
