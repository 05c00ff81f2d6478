/*
 * Maps sprite paths to small integer ids, which index a list of GL texture names. The first
 * request for a path reads the image, converts it to RGBA8, flips it and uploads it with mipmaps;
 * later requests come from the map. Failures are stored as id 0 too, so a bad path is neither
 * retried nor logged again. GL calls run in the constructor, the destructor and on first use of a
 * path, so the context must be current for each.
 */
#include "platform/render/TextureCache.h"

#include "engine_interfaces/Log.h"
#include "engine_interfaces/Resources.h"

#include <SDL2/SDL_image.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace engine {
namespace {

/// Uploads RGBA8 rows into a new texture; rows are given top first, GL wants the bottom first
/// (so v = 0 is the image's bottom edge).
GLuint Upload(int width, int height, const uint8_t* topRow, int pitch) {
    std::vector<uint8_t> flipped(static_cast<size_t>(width) * height * 4);
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int row = 0; row < height; ++row) {
        // Source rows lie `pitch` bytes apart and may carry padding, while the copy is tightly
        // packed. In an image 3 rows high, row 0 goes to slot 2.
        std::memcpy(flipped.data() + rowBytes * (height - 1 - row), topRow + static_cast<size_t>(pitch) * row,
                    rowBytes);
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    // The minifying filter reads mipmaps, so without the full chain the texture would be
    // incomplete.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePointer = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

}  // namespace

TextureCache::TextureCache() {
    const uint8_t white[4] = {255, 255, 255, 255};
    // Must be the first entry, because id 0 stands for white throughout.
    _names.push_back(Upload(1, 1, white, 4));
}

TextureCache::~TextureCache() {
    glDeleteTextures(static_cast<GLsizei>(_names.size()), _names.data());
}

int TextureCache::TextureFor(const std::string& spritePath) {
    if (spritePath.empty()) {
        return 0;
    }
    auto found = _ids.find(spritePath);
    if (found == _ids.end()) {
        // Stores whatever _load returns, including 0 for a failure.
        found = _ids.emplace(spritePath, _load(spritePath)).first;
    }
    return found->second;
}

int TextureCache::_load(const std::string& spritePath) {
    const std::optional<std::string> png = Resources::Shared().LoadText(spritePath, ResourceKind::Sprite);
    if (!png) {
        Log::Error("Renderer: no sprite \"" + spritePath + "\" under the asset root; drawn without texture");
        return 0;
    }
    // The stream reads straight from `png` without copying, so that string must outlive the
    // decoding. The final 1 makes SDL_image close the stream, even on failure.
    SurfacePointer loaded(IMG_Load_RW(SDL_RWFromConstMem(png->data(), static_cast<int>(png->size())), 1));
    if (!loaded) {
        Log::Error("Renderer: sprite \"" + spritePath + "\" cannot be read (" + IMG_GetError() +
                   "); drawn without texture");
        return 0;
    }
    // RGBA32 names the byte order in memory (R, G, B, A) whatever the machine's endianness.
    SurfacePointer rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) {
        Log::Error("Renderer: sprite \"" + spritePath + "\" cannot be converted (" + SDL_GetError() + ")");
        return 0;
    }
    _names.push_back(Upload(rgba->w, rgba->h, static_cast<const uint8_t*>(rgba->pixels), rgba->pitch));
    // An id is the position in _names, so entries must not be removed or reordered; the first
    // loaded sprite gets 1.
    return static_cast<int>(_names.size() - 1);
}

}  // namespace engine
