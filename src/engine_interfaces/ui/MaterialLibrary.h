#pragma once
// Materials shared by name, so that every widget given "ImageGrey" draws with the one object
// (and a tween on its colour shows on all of them).
//
// The widget layer knows one name, kImageGrey: the picture drawn in grey (disabled buttons,
// lost results). The drawing backend decides how each name looks; an unknown name is drawn
// like the plain material.

#include <memory>
#include <string_view>

namespace engine {

class Material;

class MaterialLibrary {
public:
    static constexpr std::string_view kImageGrey = "ImageGrey";

    /// The shared material of `name`, made on its first request. Never null.
    static std::shared_ptr<Material> Named(std::string_view name);
};

}  // namespace engine
