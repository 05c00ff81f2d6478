/*
 * Asks fontconfig for the font closest to a family name and returns its file and face index, or a
 * message saying which step failed. Since the closest match can be a font without Chinese, the
 * result counts only after its character set has been checked.
 */
#include "platform/render/ui/FontLocator.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace engine {
namespace {

// Two characters every battle screen shows ("funds"); a face without them cannot draw the game.
constexpr FcChar32 kProbeCharacters[] = {0x8D44, 0x91D1};

struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

std::string NotFound(std::string_view family, std::string_view why) {
    return "no font for the interface texts: " + std::string(why) + " for \"" + std::string(family) +
           "\" (install fonts-wqy-microhei, e.g. with scripts/install-deps)";
}

bool DrawsChinese(FcPattern* match) {
    // Points into the pattern, which keeps ownership, so it is not destroyed here.
    FcCharSet* characters = nullptr;
    if (FcPatternGetCharSet(match, FC_CHARSET, 0, &characters) != FcResultMatch) {
        return false;
    }
    for (const FcChar32 probe : kProbeCharacters) {
        if (!FcCharSetHasChar(characters, probe)) {
            return false;
        }
    }
    return true;
}

std::string StringOf(FcPattern* pattern, const char* object) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch) {
        return {};
    }
    // Copied into a string here, because the value belongs to the pattern and goes away with it.
    return reinterpret_cast<const char*>(value);
}

}  // namespace

FontLocation LocateFont(std::string_view family) {
    if (!FcInit()) {
        return {.message = NotFound(family, "fontconfig could not start")};
    }
    Pattern wanted(FcPatternCreate());
    // The view need not end in a zero byte, hence the temporary string; fontconfig copies the text
    // into the pattern, so the temporary may end with this statement.
    FcPatternAddString(wanted.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(std::string(family).c_str()));
    FcPatternAddString(wanted.get(), FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
    // Both substitutions have to run before the match: they apply the user's configuration and
    // fill in defaults the matcher relies on.
    FcConfigSubstitute(nullptr, wanted.get(), FcMatchPattern);
    FcDefaultSubstitute(wanted.get());
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(nullptr, wanted.get(), &result));
    if (!match || result != FcResultMatch) {
        return {.message = NotFound(family, "fontconfig matched no font")};
    }
    if (!DrawsChinese(match.get())) {
        return {.message = NotFound(family, "the closest font (\"" + StringOf(match.get(), FC_FAMILY) +
                                                "\") has no Chinese glyphs")};
    }
    int faceIndex = 0;
    // Without an index in the pattern, faceIndex keeps its 0, the first face of the file.
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &faceIndex);
    const std::string file = StringOf(match.get(), FC_FILE);
    if (file.empty()) {
        return {.message = NotFound(family, "the matched font has no file")};
    }
    return {true, file, faceIndex, StringOf(match.get(), FC_FAMILY), {}};
}

}  // namespace engine
