#pragma once
// Reading a navigation component's fields from its template entry: a value of the wrong type
// is logged with the component and key and leaves the field at its default.

#include "engine_interfaces/Log.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>

namespace engine {

template <class T>
bool FieldFits(const nlohmann::json& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return value.is_boolean();
    } else if constexpr (std::is_same_v<T, float>) {
        return value.is_number() && std::isfinite(value.get<float>());
    } else if constexpr (std::is_same_v<T, uint32_t>) {
        return value.is_number_unsigned() && value.get<uint64_t>() <= 0xffffffffu;
    } else {
        return value.is_number_integer();
    }
}

template <class T>
const char* FieldExpectation() {
    if constexpr (std::is_same_v<T, bool>) {
        return "true or false";
    } else if constexpr (std::is_same_v<T, float>) {
        return "a number";
    } else if constexpr (std::is_same_v<T, uint32_t>) {
        return "a 32-bit mask";
    } else {
        return "a whole number";
    }
}

template <class T>
void ReadField(const nlohmann::json& properties, const char* component, const char* key, T& field) {
    if (!properties.is_object() || !properties.contains(key)) {
        return;
    }
    const auto& value = properties[key];
    if (FieldFits<T>(value)) {
        field = value.get<T>();
    } else {
        Log::Error(std::string(component) + ": \"" + key + "\" must be " + FieldExpectation<T>() + ", not " +
                   value.dump());
    }
}

}  // namespace engine
