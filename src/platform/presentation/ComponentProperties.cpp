/*
 * Turns JSON property values into vectors, ranges, colours and points. Each reader returns false
 * for an absent key without logging, then checks the whole value before it writes any output. The
 * exception is a single colour, which is handed to ReadColor. False therefore covers both an
 * absent key and a bad value.
 */
#include "platform/presentation/ComponentProperties.h"

#include "engine_interfaces/ui/ColorTags.h"

namespace engine {

std::optional<Vector3> JsonVector3(const nlohmann::json& value) {
    // The size test comes before the indexing, so value[2] is reached only in an array that has
    // it.
    if (!value.is_array() || value.size() != 3 || !value[0].is_number() || !value[1].is_number() ||
        !value[2].is_number()) {
        return std::nullopt;
    }
    return Vector3(value[0].get<float>(), value[1].get<float>(), value[2].get<float>());
}

bool ComponentProperties::Read(const char* key, Vector3& out) const {
    if (!Has(key)) {
        return false;
    }
    const std::optional<Vector3> vector = JsonVector3(At(key));
    if (!vector) {
        Error(key, "must be an array of 3 numbers");
        return false;
    }
    out = *vector;
    return true;
}

bool ComponentProperties::ReadRange(const char* key, float& min, float& max) const {
    return _readPair(key, min, max, true);
}

bool ComponentProperties::ReadStartEnd(const char* key, float& start, float& end) const {
    return _readPair(key, start, end, false);
}

bool ComponentProperties::_readPair(const char* key, float& first, float& second, bool ordered) const {
    if (!Has(key)) {
        return false;
    }
    const nlohmann::json& value = At(key);
    if (value.is_number()) {
        first = second = value.get<float>();
        return true;
    }
    // [5, 2] passes as a start and end but is refused as a range; [2, 2] passes as both.
    if (value.is_array() && value.size() == 2 && value[0].is_number() && value[1].is_number() &&
        (!ordered || value[0].get<float>() <= value[1].get<float>())) {
        first = value[0].get<float>();
        second = value[1].get<float>();
        return true;
    }
    Error(key,
          ordered ? "must be a number or [min, max] with min <= max" : "must be a number or [start, end]");
    return false;
}

bool ComponentProperties::ReadColorRange(const char* key, Vector4& start, Vector4& end) const {
    if (!Has(key)) {
        return false;
    }
    const nlohmann::json& value = At(key);
    if (value.is_string()) {
        if (!ReadColor(key, start)) {
            return false;
        }
        end = start;
        return true;
    }
    if (value.is_array() && value.size() == 2 && value[0].is_string() && value[1].is_string()) {
        const std::optional<Vector4> first = ParseHexColor(value[0].get<std::string>());
        const std::optional<Vector4> last = ParseHexColor(value[1].get<std::string>());
        // Both colours are parsed before either output is written, so one bad string leaves both
        // alone and falls through to the error.
        if (first && last) {
            start = *first;
            end = *last;
            return true;
        }
    }
    Error(key, "must be \"#RRGGBB[AA]\" or [start, end] of such colours");
    return false;
}

bool ComponentProperties::ReadPoints(const char* key, std::vector<Vector3>& out) const {
    if (!Has(key)) {
        return false;
    }
    const nlohmann::json& value = At(key);
    std::vector<Vector3> points;
    if (value.is_array()) {
        for (const nlohmann::json& entry : value) {
            const std::optional<Vector3> point = JsonVector3(entry);
            if (!point) {
                break;
            }
            points.push_back(*point);
        }
    }
    // Stopping at a bad entry leaves fewer points than entries, such as 1 against 3 when the
    // second is bad. The array test is still needed, because a JSON null has size 0 and would
    // match the empty list. An empty array is accepted and empties the output.
    if (!value.is_array() || points.size() != value.size()) {
        Error(key, "must be an array of [x, y, z] points");
        return false;
    }
    out = std::move(points);
    return true;
}

}  // namespace engine
