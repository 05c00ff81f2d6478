/*
 * Holds the table of built-in tree nodes and the rules for the numbers their ports give. A node is
 * looked up by element name, which yields its type, child limits and ports, or its ports are found
 * again by type and child count. PortNumber turns one port value into an integer, and
 * SetNodeNumbers then stores the collected integers in the node and checks them against its
 * children. The order of the ports in each array is part of the contract, since SetNodeNumbers
 * picks its numbers by position.
 */
#include "platform/behavior/BehaviorNodeCatalog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace engine {
namespace {

using P = BuiltInPort;
using T = BuiltInPortType;

// SetNodeNumbers reads success_count as number 0 and failure_count as number 1, so their order
// must stay. Negative counts are taken from the number of children: with 3 children the defaults
// mean 3 successes or 1 failure.
constexpr P kParallelPorts[] = {{"success_count", T::Int, "-1"}, {"failure_count", T::Int, "1"}};
constexpr P kParallelAllPorts[] = {{"max_failures", T::Int, "1"}};
constexpr P kTryCatchPorts[] = {{"catch_on_halt", T::Bool, "false"}};
// SwitchN reads `variable` and the first N cases.
constexpr P kSwitchPorts[] = {{"variable", T::Text, ""}, {"case_1", T::Text, ""}, {"case_2", T::Text, ""},
                              {"case_3", T::Text, ""},   {"case_4", T::Text, ""}, {"case_5", T::Text, ""},
                              {"case_6", T::Text, ""}};
// A required port has an empty default, which is not a value to fall back on.
constexpr P kRepeatPorts[] = {{"num_cycles", T::Int, "", true}};
constexpr P kRetryPorts[] = {{"num_attempts", T::Int, "", true}};
constexpr P kTimeoutPorts[] = {{"msec", T::Msec, "", true}};
constexpr P kDelayPorts[] = {{"delay_msec", T::Msec, "", true}};
constexpr P kRunOncePorts[] = {{"then_skip", T::Bool, "true"}};
constexpr P kEventPorts[] = {{"event", T::Event, "", true}};
constexpr P kSleepPorts[] = {{"msec", T::Msec, "", true}};
// Shared by the four Loop nodes, which differ only in the value type in their `variant`.
constexpr P kLoopPorts[] = {
    {"queue", T::Queue, "", true}, {"if_empty", T::Status, "SUCCESS"}, {"value", T::Entry, ""}};
// Shared by SkipUnlessUpdated, WaitValueUpdate and WasEntryUpdated.
constexpr P kEntryPorts[] = {{"entry", T::Entry, "", true}};
constexpr P kSetPorts[] = {{"value", T::Text, "", true}, {"output_key", T::Entry, "", true}};
constexpr P kUnsetPorts[] = {{"key", T::Entry, "", true}};
constexpr P kScriptPorts[] = {{"code", T::Script, "", true}};
constexpr P kPreconditionPorts[] = {{"if", T::Script, "", true}, {"else", T::Status, "FAILURE"}};

// One more than the cases, because `variable` comes first: SwitchPorts(2) gives variable, case_1
// and case_2. The array ends at case_6, so `cases` must not exceed 6.
constexpr std::span<const P> SwitchPorts(size_t cases) {
    return std::span<const P>(kSwitchPorts).first(cases + 1);
}

using K = NodeKind;
using N = NodeType;
using S = TaskStatus;
constexpr uint8_t kAny = kAnyChildren;

// The columns follow BuiltInNode: name, type, kind, least and most children, ports, then the
// status mapping and `variant` where a node needs them. Several names may share one type and
// differ only in those last columns; Inverter, ForceSuccess and ForceFailure are all PassThrough.
// Rows that share a type must also share their ports, except for Switch, because BuiltInPortsOf
// stops at the first match. A SwitchN row takes exactly N + 1 children.
constexpr BuiltInNode kNodes[] = {
    {"Sequence", N::Sequence, K::Control, 1, kAny, {}},
    {"Fallback", N::Fallback, K::Control, 1, kAny, {}},
    {"SequenceWithMemory", N::SequenceWithMemory, K::Control, 1, kAny, {}},
    {"AsyncSequence", N::AsyncSequence, K::Control, 1, kAny, {}},
    {"AsyncFallback", N::AsyncFallback, K::Control, 1, kAny, {}},
    {"ReactiveSequence", N::ReactiveSequence, K::Control, 1, kAny, {}},
    {"ReactiveFallback", N::ReactiveFallback, K::Control, 1, kAny, {}},
    {"Parallel", N::Parallel, K::Control, 1, kAny, kParallelPorts},
    {"ParallelAll", N::ParallelAll, K::Control, 1, kAny, kParallelAllPorts},
    {"IfThenElse", N::IfThenElse, K::Control, 2, 3, {}},
    {"WhileDoElse", N::WhileDoElse, K::Control, 2, 3, {}},
    {"TryCatch", N::TryCatch, K::Control, 2, kAny, kTryCatchPorts},
    {"Switch2", N::Switch, K::Control, 3, 3, SwitchPorts(2)},
    {"Switch3", N::Switch, K::Control, 4, 4, SwitchPorts(3)},
    {"Switch4", N::Switch, K::Control, 5, 5, SwitchPorts(4)},
    {"Switch5", N::Switch, K::Control, 6, 6, SwitchPorts(5)},
    {"Switch6", N::Switch, K::Control, 7, 7, SwitchPorts(6)},
    {"Inverter", N::PassThrough, K::Decorator, 1, 1, {}, TaskStatus::Failure, TaskStatus::Success},
    {"ForceSuccess", N::PassThrough, K::Decorator, 1, 1, {}, TaskStatus::Success, TaskStatus::Success},
    {"ForceFailure", N::PassThrough, K::Decorator, 1, 1, {}, TaskStatus::Failure, TaskStatus::Failure},
    {"Repeat", N::Repeat, K::Decorator, 1, 1, kRepeatPorts},
    {"RetryUntilSuccessful", N::RetryUntilSuccessful, K::Decorator, 1, 1, kRetryPorts},
    {"KeepRunningUntilFailure", N::KeepRunningUntilFailure, K::Decorator, 1, 1, {}},
    {"Timeout", N::Timeout, K::Decorator, 1, 1, kTimeoutPorts},
    {"Delay", N::Delay, K::Decorator, 1, 1, kDelayPorts},
    {"RunOnce", N::RunOnce, K::Decorator, 1, 1, kRunOncePorts},
    {"WaitForEvent", N::WaitForEvent, K::Decorator, 1, 1, kEventPorts},
    {"LoopInt", N::Loop, K::Decorator, 1, 1, kLoopPorts, S::Success, S::Failure, int32_t(PortType::Int)},
    {"LoopBool", N::Loop, K::Decorator, 1, 1, kLoopPorts, S::Success, S::Failure, int32_t(PortType::Bool)},
    {"LoopDouble", N::Loop, K::Decorator, 1, 1, kLoopPorts, S::Success, S::Failure,
     int32_t(PortType::Double)},
    {"LoopString", N::Loop, K::Decorator, 1, 1, kLoopPorts, S::Success, S::Failure,
     int32_t(PortType::String)},
    {"SkipUnlessUpdated", N::EntryUpdated, K::Decorator, 1, 1, kEntryPorts, S::Success, S::Failure,
     int32_t(S::Skipped)},
    {"WaitValueUpdate", N::EntryUpdated, K::Decorator, 1, 1, kEntryPorts, S::Success, S::Failure,
     int32_t(S::Running)},
    {"Precondition", N::Precondition, K::Decorator, 1, 1, kPreconditionPorts},
    {"AlwaysSuccess", N::AlwaysSuccess, K::Action, 0, 0, {}},
    {"AlwaysFailure", N::AlwaysFailure, K::Action, 0, 0, {}},
    {"Sleep", N::Sleep, K::Action, 0, 0, kSleepPorts},
    {"SetBlackboard", N::SetBlackboard, K::Action, 0, 0, kSetPorts},
    {"UnsetBlackboard", N::UnsetBlackboard, K::Action, 0, 0, kUnsetPorts},
    {"WasEntryUpdated", N::WasEntryUpdated, K::Action, 0, 0, kEntryPorts},
    {"Script", N::Script, K::Action, 0, 0, kScriptPorts},
    {"ScriptCondition", N::ScriptCondition, K::Condition, 0, 0, kScriptPorts},
};

// Indexed by the value of NodeKind, so the names must stay in the order of that enum.
constexpr std::array<std::string_view, 4> kKindNames = {"Control", "Decorator", "Action", "Condition"};

constexpr std::pair<std::string_view, TaskStatus> kStatusNames[] = {
    {"SUCCESS", TaskStatus::Success},
    {"FAILURE", TaskStatus::Failure},
    {"RUNNING", TaskStatus::Running},
    {"SKIPPED", TaskStatus::Skipped},
};

// Turns a count below 0 into one from the end: with 4 children, -1 becomes 4 and -2 becomes 3. A
// count that reaches too far, such as -6, comes out as -1 and is left for CountWithin to refuse.
int32_t FromEnd(int32_t count, uint32_t children) {
    return count >= 0 ? count : static_cast<int32_t>(children) + count + 1;
}

// Expects the count after FromEnd, so the message names the resolved number and not the one
// written in the tree. A 0 is refused, and with no children every count is.
bool CountWithin(int32_t count, uint32_t children, const char* what, std::string& why) {
    if (count >= 1 && count <= static_cast<int32_t>(children)) {
        return true;
    }
    why = std::string(what) + " must come to 1.." + std::to_string(children) + " for its children, not " +
          std::to_string(count);
    return false;
}

}  // namespace

// Msec is an integer to the blackboard; that it may not be negative is checked in PortNumber, not
// by the entry's type. The types without a number or truth value put no limit on what their entry
// holds.
PortType EntryTypeOf(BuiltInPortType type) {
    switch (type) {
        case BuiltInPortType::Int:
        case BuiltInPortType::Msec:
            return PortType::Int;
        case BuiltInPortType::Bool:
            return PortType::Bool;
        default:
            return PortType::Any;
    }
}

// Meant for Int, Msec and Bool ports. `out` is written only on success and `why` only on failure.
bool PortNumber(BuiltInPortType type, const BehaviorValue& value, int32_t& out, std::string& why) {
    if (type == BuiltInPortType::Bool) {
        const std::optional<bool> truth = BehaviorTruth(value);
        if (!truth) {
            why = "must be true or false, not " + DescribeBehaviorValue(value);
            return false;
        }
        out = *truth ? 1 : 0;
        return true;
    }
    const std::optional<double> number = BehaviorNumber(value);
    // The range is checked before the cast below, because converting a double outside int32_t is
    // undefined. 2147483648 and 2.5 both fail here, and so does NaN, for which the comparisons are
    // false.
    const bool fits = number && *number >= std::numeric_limits<int32_t>::min() &&
                      *number <= std::numeric_limits<int32_t>::max() && std::trunc(*number) == *number;
    if (!fits) {
        why = "must be an integer, not " + DescribeBehaviorValue(value);
        return false;
    }
    if (type == BuiltInPortType::Msec && *number < 0) {
        why = "must be 0 or more milliseconds, not " + DescribeBehaviorValue(value);
        return false;
    }
    out = static_cast<int32_t>(*number);
    return true;
}

// `numbers` must hold an element for each port index read here, and childCount must already be
// set, since the Parallel counts are resolved against it. The node's fields are written before
// they are checked, so after a false return they hold the refused values.
bool SetNodeNumbers(BehaviorNode& node, std::span<const int32_t> numbers, std::string& why) {
    switch (node.type) {
        case NodeType::Parallel:
            node.first = FromEnd(numbers[0], node.childCount);
            node.second = FromEnd(numbers[1], node.childCount);
            // Remembers that the success count was given relative to the children, which `first`
            // no longer shows once resolved. The bit is also cleared, so a later call with a
            // positive count leaves no old flag behind.
            node.flags = numbers[0] < 0 ? node.flags | BehaviorNode::kNegativeSuccessCount
                                        : node.flags & ~BehaviorNode::kNegativeSuccessCount;
            // Both counts must lie in 1..childCount; `why` describes the first one that does not.
            // With 3 children, counts of -1 and 1 resolve to 3 and 1 and pass.
            return CountWithin(node.first, node.childCount, "Parallel counts", why) &&
                   CountWithin(node.second, node.childCount, "Parallel counts", why);
        case NodeType::ParallelAll:
            node.first = FromEnd(numbers[0], node.childCount);
            return CountWithin(node.first, node.childCount, "max_failures", why);
        case NodeType::Repeat:
        case NodeType::RetryUntilSuccessful:
            node.first = numbers[0];
            // -1 stands for endless and 0 is accepted; anything lower is refused.
            if (node.first < -1) {
                why = std::string(node.type == NodeType::Repeat ? "num_cycles" : "num_attempts") +
                      " must be -1 (endless) or more";
                return false;
            }
            return true;
        case NodeType::Timeout:
        case NodeType::Delay:
        case NodeType::Sleep:
        case NodeType::RunOnce:
        case NodeType::TryCatch:
            // PortNumber has already limited these to 0 or more milliseconds, or to 0 or 1 for a
            // bool, so there is nothing left to check.
            node.first = numbers[0];
            return true;
        // Nodes of other types keep nothing from `numbers`, so an empty span will do for them.
        default:
            return true;
    }
}

std::string_view NodeKindName(NodeKind kind) {
    return kKindNames[static_cast<size_t>(kind)];
}

// The match is exact, including case. The result points into the static table, so it stays valid
// and the caller does not own it.
const BuiltInNode* FindBuiltInNode(std::string_view name) {
    const auto found = std::find_if(std::begin(kNodes), std::end(kNodes),
                                    [name](const BuiltInNode& node) { return node.name == name; });
    return found == std::end(kNodes) ? nullptr : found;
}

std::span<const BuiltInPort> BuiltInPortsOf(NodeType type, uint32_t children) {
    for (const BuiltInNode& node : kNodes) {
        // Switch is the one type whose rows differ in ports, so the child count selects the row: 4
        // children find Switch3, with `variable` and three cases. A Switch with a count outside
        // 3..7 matches no row and gets no ports.
        if (node.type == type && (type != NodeType::Switch || node.maxChildren == children)) {
            return node.ports;
        }
    }
    return {};
}

// Compares whole names with their case, so "success" or a name with spaces around it gives none.
std::optional<TaskStatus> ParseStatusName(std::string_view text) {
    for (const auto& [name, status] : kStatusNames) {
        if (name == text) {
            return status;
        }
    }
    return std::nullopt;
}

}  // namespace engine
