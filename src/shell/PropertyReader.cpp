/*
 * Looks keys up for the header's Read template; properties that are not an object count as having
 * no keys, so defaults stay without a log entry.
 */
#include "shell/PropertyReader.h"

#include "engine_interfaces/Log.h"

const nlohmann::json* PropertyReader::_find(std::string_view key) const {
    if (!_properties.is_object()) {
        return nullptr;
    }
    auto found = _properties.find(key);
    return found == _properties.end() ? nullptr : &*found;
}

void PropertyReader::_refuse(std::string_view key) const {
    engine::Log::Error(_component + ": property \"" + std::string(key) + "\" has the wrong kind of value; default kept");
}
