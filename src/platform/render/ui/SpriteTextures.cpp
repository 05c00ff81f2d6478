/*
 * Turns a sprite's PNG bytes into a GL texture on the first request and answers later ones from a
 * map keyed by file path. On a miss, TextureOf has Upload decode the PNG, convert it to RGBA,
 * premultiply it and hand it to a GlTexture. A failed sprite is stored too, as a texture named 0,
 * so it is neither decoded nor logged again until Clear.
 */
#include "platform/render/ui/SpriteTextures.h"

#include "engine_interfaces/Log.h"
#include "engine_interfaces/ui/Sprite.h"

#include <SDL2/SDL_image.h>

#include <memory>
#include <vector>

namespace engine {
namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

/// RGBA bytes, rows top first, colours premultiplied by alpha.
std::vector<unsigned char> PremultipliedPixels(const SDL_Surface& rgba) {
    std::vector<unsigned char> pixels(static_cast<size_t>(rgba.w) * static_cast<size_t>(rgba.h) * 4);
    unsigned char* out = pixels.data();
    for (int y = 0; y < rgba.h; ++y) {
        // Surface rows may end in padding, so each is found by its pitch; the output has none.
        const auto* row = static_cast<const unsigned char*>(rgba.pixels) + static_cast<ptrdiff_t>(y) * rgba.pitch;
        for (int x = 0; x < rgba.w; ++x, out += 4) {
            const unsigned char* in = row + static_cast<ptrdiff_t>(x) * 4;
            const unsigned alpha = in[3];
            for (int channel = 0; channel < 3; ++channel) {
                // Adding 127 rounds to the nearest value: 100 at alpha 130 gives 13127 / 255 = 51,
                // where plain division would give 50.
                out[channel] = static_cast<unsigned char>((in[channel] * alpha + 127) / 255);
            }
            out[3] = in[3];
        }
    }
    return pixels;
}

GlTexture Upload(const Sprite& sprite) {
    const std::string& png = sprite.Png();
    // The stream reads the PNG bytes in place, and the final 1 makes SDL_image close it, even when
    // decoding fails.
    Surface decoded(IMG_Load_RW(SDL_RWFromConstMem(png.data(), static_cast<int>(png.size())), 1));
    if (!decoded) {
        Log::Error("sprite " + sprite.Path() + " cannot be drawn: " + IMG_GetError());
        return {};
    }
    Surface rgba(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) {
        Log::Error("sprite " + sprite.Path() + " cannot be drawn: " + SDL_GetError());
        return {};
    }
    const std::vector<unsigned char> pixels = PremultipliedPixels(*rgba);
    return GlTexture(rgba->w, rgba->h, GlTexture::Format::Rgba8, pixels.data());
}

}  // namespace

uint32_t SpriteTextures::TextureOf(const Sprite& sprite) {
    const std::string key = sprite.File().string();
    auto found = _textures.find(key);
    if (found == _textures.end()) {
        found = _textures.emplace(key, Upload(sprite)).first;
    }
    return found->second.Name();
}

}  // namespace engine
