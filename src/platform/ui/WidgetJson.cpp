/*
 * Typed readers over one widget's JSON properties. They share one pattern: look for the key, check
 * the JSON type, then convert and assign. The output is assigned just before returning true, so
 * false means either an absent key, which is silent, or a bad value, which is logged.
 */
#include "platform/ui/WidgetJson.h"

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/ui/ColorTags.h"

namespace engine {

// Holds `properties` by reference, so the JSON must outlive the reader. The label is built once
// and does not follow a later rename of the owner.
WidgetJson::WidgetJson(const nlohmann::json& properties, const char* type, const Component& component)
    : _properties(properties), _where(std::string(type) + " \"" + component.Owner().Name() + "\"") {}

void WidgetJson::Error(const char* key, const std::string& problem) const {
    Log::Error(_where + ": \"" + key + "\" " + problem);
}

bool WidgetJson::Read(const char* key, float& out) const {
    if (!Has(key)) {
        return false;
    }
    // Integers count as numbers too, so 3 is read as 3.0.
    if (!At(key).is_number()) {
        Error(key, "must be a number");
        return false;
    }
    out = At(key).get<float>();
    return true;
}

bool WidgetJson::Read(const char* key, int& out) const {
    if (!Has(key)) {
        return false;
    }
    // A value written as 2.0 is stored as floating point and is refused here.
    if (!At(key).is_number_integer()) {
        Error(key, "must be a whole number");
        return false;
    }
    out = At(key).get<int>();
    return true;
}

bool WidgetJson::Read(const char* key, bool& out) const {
    if (!Has(key)) {
        return false;
    }
    if (!At(key).is_boolean()) {
        Error(key, "must be true or false");
        return false;
    }
    out = At(key).get<bool>();
    return true;
}

bool WidgetJson::Read(const char* key, std::string& out) const {
    if (!Has(key)) {
        return false;
    }
    if (!At(key).is_string()) {
        Error(key, "must be a string");
        return false;
    }
    out = At(key).get<std::string>();
    return true;
}

bool WidgetJson::Read(const char* key, Vector2& out) const {
    if (!Has(key)) {
        return false;
    }
    const nlohmann::json& value = At(key);
    // The order matters: size and elements are examined only once the value is known to be an
    // array of two.
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) {
        Error(key, "must be an array of 2 numbers");
        return false;
    }
    out = {value[0].get<float>(), value[1].get<float>()};
    return true;
}

bool WidgetJson::ReadColor(const char* key, Vector4& out) const {
    std::string text;
    // Read has already logged a value that is not a string, so nothing more is logged here.
    if (!Read(key, text)) {
        return false;
    }
    const std::optional<Vector4> color = ParseHexColor(text);
    if (!color) {
        Error(key, "must be \"#RRGGBB\" or \"#RRGGBBAA\", not \"" + text + "\"");
        return false;
    }
    out = *color;
    return true;
}

}  // namespace engine
