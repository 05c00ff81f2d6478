#pragma once
// Reading a component's fields from its template entry: a key that is absent keeps the field's
// default; a value of the wrong kind is logged with the component and the key and also keeps
// the default. Never throws.

#include "engine_interfaces/Json.h"

#include <string>
#include <string_view>
#include <type_traits>

class PropertyReader {
public:
    PropertyReader(const nlohmann::json& properties, std::string_view component)
        : _properties(properties), _component(component) {}

    /// Reads `key` into `field` (a string, a bool or a number); false when absent or refused.
    template <class T>
    bool Read(std::string_view key, T& field) const {
        const nlohmann::json* value = _find(key);
        if (!value) {
            return false;
        }
        if (!_fits<T>(*value)) {
            _refuse(key);
            return false;
        }
        field = value->get<T>();
        return true;
    }

private:
    template <class T>
    static bool _fits(const nlohmann::json& value) {
        if constexpr (std::is_same_v<T, std::string>) {
            return value.is_string();
        } else if constexpr (std::is_same_v<T, bool>) {
            return value.is_boolean();
        } else {
            static_assert(std::is_arithmetic_v<T>, "strings, bools and numbers only");
            return value.is_number();
        }
    }
    const nlohmann::json* _find(std::string_view key) const;
    void _refuse(std::string_view key) const;

    const nlohmann::json& _properties;
    std::string _component;
};
