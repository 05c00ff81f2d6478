/*
 * Reads a value of one kind as another and renders it as text for messages. BehaviorTruth and
 * BehaviorNumber do the loose reading and give none for what does not read; ConvertBehaviorValue
 * builds on them, adds the stricter rule of the port type and fills `why` when it refuses. The
 * functions change nothing but that message.
 */
#include "platform/behavior/BehaviorValue.h"

#include <array>
#include <charconv>
#include <cmath>

namespace engine {
namespace {

// Indexed by the numeric value of PortType, so the order must follow the enum; a type without a
// name here would make PortTypeName read past the end.
constexpr std::array<std::string_view, 5> kTypeNames = {"any", "bool", "int", "double", "string"};

// The whole text must be used up: "3" gives 3, while "3x", " 3" and "" give none. from_chars
// ignores the locale, so the decimal separator is a point everywhere.
std::optional<double> ReadDouble(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Only these spellings count: "yes" gives none, which a caller can tell apart from false.
std::optional<bool> ReadTruth(std::string_view text) {
    for (std::string_view truth : {"true", "True", "TRUE", "1"}) {
        if (text == truth) {
            return true;
        }
    }
    for (std::string_view falsehood : {"false", "False", "FALSE", "0"}) {
        if (text == falsehood) {
            return false;
        }
    }
    return std::nullopt;
}

bool IsWhole(double number) {
    // Beyond 2^53 a double no longer holds every whole number; such ports are out of range.
    constexpr double kLimit = 9007199254740992.0;
    return std::isfinite(number) && std::trunc(number) == number && std::fabs(number) <= kLimit;
}

}  // namespace

std::string_view PortTypeName(PortType type) {
    return kTypeNames[static_cast<size_t>(type)];
}

std::optional<bool> BehaviorTruth(const BehaviorValue& value) {
    switch (value.kind) {
        case BehaviorValue::Kind::Bool:
        case BehaviorValue::Kind::Number:
            // A Bool keeps its 0 or 1 in `number` as well, so both kinds share one test.
            return value.number != 0;
        case BehaviorValue::Kind::String:
            return ReadTruth(value.text);
        case BehaviorValue::Kind::Empty:
            break;
    }
    return std::nullopt;
}

std::optional<double> BehaviorNumber(const BehaviorValue& value) {
    switch (value.kind) {
        case BehaviorValue::Kind::Bool:
        case BehaviorValue::Kind::Number:
            return value.number;
        case BehaviorValue::Kind::String:
            if (std::optional<double> number = ReadDouble(value.text)) {
                return number;
            }
            // Enum names are looked up only after the text failed to read as a number.
            if (std::optional<int64_t> named = BehaviorRegistry::FindEnum(value.text)) {
                return static_cast<double>(*named);
            }
            return std::nullopt;
        case BehaviorValue::Kind::Empty:
            break;
    }
    return std::nullopt;
}

std::string BehaviorText(const BehaviorValue& value) {
    switch (value.kind) {
        case BehaviorValue::Kind::Bool:
            return value.number != 0 ? "true" : "false";
        case BehaviorValue::Kind::Number: {
            // The shortest form of a double takes at most 24 characters, so the buffer suffices
            // and the error code needs no check.
            std::array<char, 32> buffer{};
            const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value.number);
            return std::string(buffer.data(), result.ptr);
        }
        case BehaviorValue::Kind::String:
            return value.text;
        case BehaviorValue::Kind::Empty:
            break;
    }
    return {};
}

std::string DescribeBehaviorValue(const BehaviorValue& value) {
    if (value.IsEmpty()) {
        return "nothing";
    }
    // The quotes let a message tell the text '3' from the number 3.
    return value.kind == BehaviorValue::Kind::String ? "'" + value.text + "'" : BehaviorText(value);
}

std::optional<BehaviorValue> ConvertBehaviorValue(const BehaviorValue& value, PortType type,
                                                  std::string& why) {
    // An empty value passes for every type, so an entry of a fixed type can still hold nothing.
    if (value.IsEmpty() || type == PortType::Any) {
        return value;
    }
    const std::string shown = DescribeBehaviorValue(value);
    switch (type) {
        case PortType::Bool:
            // A number must be exactly 0 or 1: 2 is refused here although BehaviorTruth reads it
            // as true.
            if (std::optional<bool> truth = BehaviorTruth(value);
                truth &&
                (value.kind != BehaviorValue::Kind::Number || value.number == 0 || value.number == 1)) {
                return BehaviorValue::Bool(*truth);
            }
            why = shown + " is not true or false";
            return std::nullopt;
        case PortType::Int:
        case PortType::Double:
            if (std::optional<double> number = BehaviorNumber(value)) {
                // Int and Double both yield a Number; "2.5" reads as a number but fails for Int. A
                // Bool arrives as 0 or 1.
                if (type == PortType::Double || IsWhole(*number)) {
                    return BehaviorValue::Number(*number);
                }
                why = shown + " is not a whole number";
                return std::nullopt;
            }
            why = shown + " is not a number";
            return std::nullopt;
        case PortType::String:
            if (value.kind == BehaviorValue::Kind::String) {
                return value;
            }
            why = shown + " is not text";
            return std::nullopt;
        case PortType::Any:
            break;
    }
    return value;
}

}  // namespace engine
