// The interface's font in the browser build: the page has no fontconfig, so the font comes
// packed with the assets, at the path the packing puts it (scripts/build-web).

#include "platform/render/ui/FontLocator.h"

#include <filesystem>
#include <system_error>

namespace engine {

FontLocation LocateFont(std::string_view family) {
    const std::filesystem::path packed = "/fonts/interface.ttf";
    std::error_code error;
    if (!std::filesystem::is_regular_file(packed, error)) {
        return {.message = "no font for the interface texts: " + packed.string() +
                           " is not in the packed assets (\"" + std::string(family) + "\" asked for)"};
    }
    return {true, packed, 0, "WenQuanYi Micro Hei", {}};
}

}  // namespace engine
