#pragma once
// A material: the named colour properties a renderer or an image draws with ("_Color", the main
// tint). Shared by whatever draws with it (held by std::shared_ptr); tweens on it keep only a
// weak reference, so a material that is dropped ends them silently.
//
// Colours are RGBA with each channel in 0..1.

#include "engine_interfaces/Math.h"

#include <map>
#include <string>
#include <string_view>

namespace engine {

class Material {
public:
    /// The main tint property.
    static constexpr std::string_view kColor = "_Color";

    explicit Material(std::string name = {}) : _name(std::move(name)) {}

    /// Name the material was made or loaded under ("ImageGrey"); may be empty.
    const std::string& Name() const { return _name; }

    /// The colour of `property`, or opaque white when the material has none of that name.
    Vector4 GetColor(std::string_view property = kColor) const {
        auto found = _colors.find(property);
        return found == _colors.end() ? Vector4(1, 1, 1, 1) : found->second;
    }
    void SetColor(std::string_view property, const Vector4& color) {
        auto found = _colors.find(property);
        if (found == _colors.end()) {
            _colors.emplace(std::string(property), color);
        } else {
            found->second = color;
        }
    }
    bool HasColor(std::string_view property) const { return _colors.find(property) != _colors.end(); }

private:
    std::string _name;
    std::map<std::string, Vector4, std::less<>> _colors;
};

}  // namespace engine
