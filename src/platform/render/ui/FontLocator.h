#pragma once
// Finds the font file that draws the interface's texts through fontconfig.

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

struct FontLocation {
    bool found = false;
    std::filesystem::path file;
    int faceIndex = 0;    ///< face inside a collection (.ttc)
    std::string family;   ///< the family fontconfig matched
    std::string message;  ///< why nothing was found; empty when found
};

/// The installed font best matching `family` that has glyphs for Chinese. Fontconfig always
/// offers some fallback face; one without Chinese glyphs (all texts would show boxes) is
/// refused with a message naming the family and the package that provides it.
FontLocation LocateFont(std::string_view family);

}  // namespace engine
