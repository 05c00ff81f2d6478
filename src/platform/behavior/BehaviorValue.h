#pragma once
// A value of a blackboard entry, of a port or of a script: nothing, a truth value, a number or
// text, and how a value of one kind reads as another.

#include "engine_interfaces/BehaviorTree.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct BehaviorValue {
    enum class Kind : uint8_t { Empty, Bool, Number, String };

    Kind kind = Kind::Empty;
    double number = 0;  ///< Bool (0 or 1) and Number
    std::string text;   ///< String

    static BehaviorValue Bool(bool value) { return {Kind::Bool, value ? 1.0 : 0.0, {}}; }
    static BehaviorValue Number(double value) { return {Kind::Number, value, {}}; }
    static BehaviorValue String(std::string value) { return {Kind::String, 0, std::move(value)}; }

    bool IsEmpty() const { return kind == Kind::Empty; }
    bool operator==(const BehaviorValue&) const = default;
};

/// "int", "double", ...: for messages.
std::string_view PortTypeName(PortType type);

/// `value` as a value of `type`, which an entry of that type holds: Bool and Int take truth
/// values, numbers and texts that read as them ("true", "3", an enum name); Double takes numbers
/// and texts that read as numbers; String takes text only; Any takes everything. Int numbers
/// must be whole. None, with why, when `value` is no such value.
std::optional<BehaviorValue> ConvertBehaviorValue(const BehaviorValue& value, PortType type,
                                                  std::string& why);

/// `value` as a truth value: Bool, a number (0 is false) or "true"/"false"/"1"/"0".
std::optional<bool> BehaviorTruth(const BehaviorValue& value);
/// `value` as a number: Number, Bool (0 or 1), a text that reads as a number or an enum name.
std::optional<double> BehaviorNumber(const BehaviorValue& value);
/// `value` as text: a number in its shortest form ("2.5", "3"), "true"/"false", the text.
std::string BehaviorText(const BehaviorValue& value);

/// "'text'", "3", "true" or "nothing": a value as a message shows it.
std::string DescribeBehaviorValue(const BehaviorValue& value);

}  // namespace engine
