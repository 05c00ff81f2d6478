#pragma once
// Reading widget fields from template entries. A key that is absent leaves the field alone; a
// value of the wrong kind is logged with the widget and the key, and the field keeps its value.

#include "engine_interfaces/Component.h"
#include "engine_interfaces/Math.h"

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <string>
#include <utility>

namespace engine {

class WidgetJson {
public:
    /// `type` and `component` name the widget in log lines: Image "Flag".
    WidgetJson(const nlohmann::json& properties, const char* type, const Component& component);

    bool Has(const char* key) const { return _properties.contains(key); }
    const nlohmann::json& At(const char* key) const { return _properties.at(key); }

    bool Read(const char* key, float& out) const;
    bool Read(const char* key, int& out) const;
    bool Read(const char* key, bool& out) const;
    bool Read(const char* key, std::string& out) const;
    /// An array of two numbers.
    bool Read(const char* key, Vector2& out) const;
    /// "#RRGGBB" or "#RRGGBBAA".
    bool ReadColor(const char* key, Vector4& out) const;

    /// One of a fixed set of names, e.g. {{"flexible", Flexible}, {"columns", FixedColumnCount}}.
    template <class Enum>
    bool ReadName(const char* key, std::initializer_list<std::pair<const char*, Enum>> names,
                  Enum& out) const {
        std::string name;
        if (!Read(key, name)) {
            return false;
        }
        for (const auto& [candidate, value] : names) {
            if (name == candidate) {
                out = value;
                return true;
            }
        }
        Error(key, "\"" + name + "\" is not one of the known names");
        return false;
    }

    /// Logs a bad value of `key`.
    void Error(const char* key, const std::string& problem) const;

private:
    const nlohmann::json& _properties;
    std::string _where;
};

}  // namespace engine
