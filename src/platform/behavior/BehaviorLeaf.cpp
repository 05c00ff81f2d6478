#include "engine_interfaces/BehaviorTree.h"

#include "engine_interfaces/Log.h"
#include "platform/behavior/BehaviorTreeAsset.h"

namespace engine {

std::optional<std::string_view> BehaviorLeaf::GetStringPort(std::string_view name) const {
    for (const auto& [port, value] : _source->ports) {
        if (port == name) {
            return value;
        }
    }
    return std::nullopt;
}

std::optional<double> BehaviorLeaf::GetNumberPort(std::string_view name) const {
    const std::optional<std::string_view> text = GetStringPort(name);
    if (!text) {
        return std::nullopt;
    }
    double value = 0;
    if (!ParseDouble(*text, value)) {
        Log::Error(_source->location + ": port " + std::string(name) + " of " + _source->type +
                   " is not a number: '" + std::string(*text) + "'");
        return std::nullopt;
    }
    return value;
}

}  // namespace engine
