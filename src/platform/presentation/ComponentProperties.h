#pragma once
// Reading the template properties of the presentation components (meshes, particles, lines,
// animators). Adds vectors, ranges and point lists to the widget reader: a key that is absent
// leaves the field alone; a value of the wrong kind is logged with the component, its object
// and the key, and the field keeps its value.

#include "engine_interfaces/Math.h"
#include "platform/ui/WidgetJson.h"

#include <optional>
#include <vector>

namespace engine {

class ComponentProperties : public WidgetJson {
public:
    using WidgetJson::Read;
    using WidgetJson::WidgetJson;

    /// An array of three numbers.
    bool Read(const char* key, Vector3& out) const;
    /// A number (both ends take it) or [min, max] with min <= max.
    bool ReadRange(const char* key, float& min, float& max) const;
    /// A number (both ends take it) or [start, end] in any order (a size over a lifetime).
    bool ReadStartEnd(const char* key, float& start, float& end) const;
    /// A colour or [start colour, end colour].
    bool ReadColorRange(const char* key, Vector4& start, Vector4& end) const;
    /// An array of arrays of three numbers.
    bool ReadPoints(const char* key, std::vector<Vector3>& out) const;

private:
    bool _readPair(const char* key, float& first, float& second, bool ordered) const;
};

/// The three numbers of `value`, or none when it is not an array of exactly three numbers.
std::optional<Vector3> JsonVector3(const nlohmann::json& value);

}  // namespace engine
