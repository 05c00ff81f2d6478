#include "platform/behavior/BehaviorNodeCatalog.h"

#include <algorithm>
#include <array>

namespace engine {
namespace {

using P = BuiltInPort;
using T = BuiltInPortType;

constexpr P kParallelPorts[] = {{"success_count", T::Int, "-1"}, {"failure_count", T::Int, "1"}};
constexpr P kParallelAllPorts[] = {{"max_failures", T::Int, "1"}};
constexpr P kTryCatchPorts[] = {{"catch_on_halt", T::Bool, "false"}};
// SwitchN reads `variable` and the first N cases.
constexpr P kSwitchPorts[] = {{"variable", T::Text, ""}, {"case_1", T::Text, ""}, {"case_2", T::Text, ""},
                              {"case_3", T::Text, ""},   {"case_4", T::Text, ""}, {"case_5", T::Text, ""},
                              {"case_6", T::Text, ""}};
constexpr P kRepeatPorts[] = {{"num_cycles", T::Int, "", true}};
constexpr P kRetryPorts[] = {{"num_attempts", T::Int, "", true}};
constexpr P kTimeoutPorts[] = {{"msec", T::Msec, "", true}};
constexpr P kDelayPorts[] = {{"delay_msec", T::Msec, "", true}};
constexpr P kRunOncePorts[] = {{"then_skip", T::Bool, "true"}};
constexpr P kEventPorts[] = {{"event", T::Event, "", true}};
constexpr P kSleepPorts[] = {{"msec", T::Msec, "", true}};

constexpr std::span<const P> SwitchPorts(size_t cases) {
    return std::span<const P>(kSwitchPorts).first(cases + 1);
}

using K = NodeKind;
using N = NodeType;
constexpr uint8_t kAny = kAnyChildren;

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
    {"AlwaysSuccess", N::AlwaysSuccess, K::Action, 0, 0, {}},
    {"AlwaysFailure", N::AlwaysFailure, K::Action, 0, 0, {}},
    {"Sleep", N::Sleep, K::Action, 0, 0, kSleepPorts},
};

constexpr std::array<std::string_view, 4> kKindNames = {"Control", "Decorator", "Action", "Condition"};

constexpr std::pair<std::string_view, TaskStatus> kStatusNames[] = {
    {"SUCCESS", TaskStatus::Success},
    {"FAILURE", TaskStatus::Failure},
    {"RUNNING", TaskStatus::Running},
    {"SKIPPED", TaskStatus::Skipped},
};

}  // namespace

std::string_view NodeKindName(NodeKind kind) {
    return kKindNames[static_cast<size_t>(kind)];
}

const BuiltInNode* FindBuiltInNode(std::string_view name) {
    const auto found = std::find_if(std::begin(kNodes), std::end(kNodes),
                                    [name](const BuiltInNode& node) { return node.name == name; });
    return found == std::end(kNodes) ? nullptr : found;
}

std::optional<TaskStatus> ParseStatusName(std::string_view text) {
    for (const auto& [name, status] : kStatusNames) {
        if (name == text) {
            return status;
        }
    }
    return std::nullopt;
}

}  // namespace engine
