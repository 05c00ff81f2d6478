/*
 * Opens a font file once per pixel size and keeps each opened size in a map until the face is
 * destroyed. Open proves the file readable with a probe font, which then serves glyph lookups and
 * stands in for sizes that fail to open. Measures and bitmaps both fetch their font through the
 * same lookup, so they agree on the size used. Bitmaps are rendered by SDL_ttf, then cropped to
 * their inked pixels.
 */
#include "platform/render/ui/FontFace.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstring>

namespace engine {
namespace {

constexpr int kProbeSize = 32;

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};

/// Alpha of the blended glyph surface (32 bits per pixel, alpha in the top byte).
unsigned char AlphaAt(const SDL_Surface& surface, int x, int y) {
    const auto* row = static_cast<const unsigned char*>(surface.pixels) + static_cast<ptrdiff_t>(y) * surface.pitch;
    Uint32 pixel = 0;
    std::memcpy(&pixel, row + static_cast<ptrdiff_t>(x) * 4, 4);
    return static_cast<unsigned char>(pixel >> surface.format->Ashift);
}

struct InkBounds {
    int minX, minY, maxX, maxY;  // inclusive; minX > maxX when nothing is inked
};

InkBounds FindInk(const SDL_Surface& surface) {
    // Starts inside out, so the first inked pixel sets all four bounds; without ink minX stays at
    // the width, above maxX at -1.
    InkBounds ink{surface.w, surface.h, -1, -1};
    for (int y = 0; y < surface.h; ++y) {
        for (int x = 0; x < surface.w; ++x) {
            if (AlphaAt(surface, x, y) != 0) {
                ink = {std::min(ink.minX, x), std::min(ink.minY, y), std::max(ink.maxX, x), std::max(ink.maxY, y)};
            }
        }
    }
    return ink;
}

/// The inked part of a rendered glyph; `originX` is the pen's column in the surface and
/// `ascent` the baseline's row.
GlyphBitmap CropGlyph(const SDL_Surface& surface, int originX, int ascent) {
    const InkBounds ink = FindInk(surface);
    GlyphBitmap bitmap;
    if (ink.minX > ink.maxX) {
        return bitmap;
    }
    // Both bounds are inclusive: ink in columns 3 to 7 is 5 wide.
    bitmap.width = ink.maxX - ink.minX + 1;
    bitmap.height = ink.maxY - ink.minY + 1;
    bitmap.left = ink.minX - originX;
    // With the baseline at row 26 and the first ink in row 6, top is 20.
    bitmap.top = ascent - ink.minY;
    bitmap.coverage.reserve(static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height));
    for (int y = ink.minY; y <= ink.maxY; ++y) {
        for (int x = ink.minX; x <= ink.maxX; ++x) {
            bitmap.coverage.push_back(AlphaAt(surface, x, y));
        }
    }
    return bitmap;
}

}  // namespace

std::unique_ptr<FontFace> FontFace::Open(const std::filesystem::path& file, int faceIndex, std::string& error) {
    // SDL_ttf counts its starts, so each face holds one; a failed open gives it back below, a
    // successful one in the destructor.
    if (TTF_Init() != 0) {
        error = std::string("SDL_ttf could not start: ") + TTF_GetError();
        return nullptr;
    }
    TTF_Font* probe = TTF_OpenFontIndex(file.c_str(), kProbeSize, faceIndex);
    if (!probe) {
        error = "cannot open font " + file.string() + ": " + TTF_GetError();
        TTF_Quit();
        return nullptr;
    }
    return std::unique_ptr<FontFace>(new FontFace(file, faceIndex, probe));
}

FontFace::FontFace(std::filesystem::path file, int faceIndex, TTF_Font* probe)
    : _file(std::move(file)), _faceIndex(faceIndex), _probe(probe) {
    // The probe joins the map so that the destructor closes it with the other sizes, exactly once.
    _sizes.emplace(kProbeSize, probe);
}

FontFace::~FontFace() {
    for (const auto& [size, font] : _sizes) {
        TTF_CloseFont(font);
    }
    // Comes after the loop because fonts must be closed while SDL_ttf is still running.
    TTF_Quit();
}

int FontFace::ClampPixelSize(int pixelSize) {
    return std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
}

TTF_Font* FontFace::_at(int pixelSize) {
    // Clamping before the lookup lets sizes 1 and 4 share one entry.
    pixelSize = ClampPixelSize(pixelSize);
    if (auto found = _sizes.find(pixelSize); found != _sizes.end()) {
        return found->second;
    }
    TTF_Font* font = TTF_OpenFontIndex(_file.c_str(), pixelSize, _faceIndex);
    if (!font) {
        // The probe is not stored under the failed size, which would make the destructor close it
        // twice; the next call tries the size again.
        return _probe;
    }
    _sizes.emplace(pixelSize, font);
    return font;
}

float FontFace::Advance(char32_t codepoint, int pixelSize) {
    int advance = 0;
    if (TTF_GlyphMetrics32(_at(pixelSize), codepoint, nullptr, nullptr, nullptr, nullptr, &advance) != 0) {
        return 0;
    }
    return static_cast<float>(advance);
}

float FontFace::LineHeight(int pixelSize) {
    return static_cast<float>(TTF_FontLineSkip(_at(pixelSize)));
}

float FontFace::Ascent(int pixelSize) {
    return static_cast<float>(TTF_FontAscent(_at(pixelSize)));
}

bool FontFace::HasGlyph(char32_t codepoint) {
    // Which characters a face provides does not depend on its size, so the probe can answer.
    return TTF_GlyphIsProvided32(_probe, codepoint) != 0;
}

GlyphBitmap FontFace::Rasterize(char32_t codepoint, int pixelSize) {
    TTF_Font* font = _at(pixelSize);
    int minX = 0;
    // A minX of -2 means ink starts 2 pixels left of the pen. The pen's column in the surface is
    // then 2, and ink in column 0 yields a left of -2.
    if (TTF_GlyphMetrics32(font, codepoint, &minX, nullptr, nullptr, nullptr, nullptr) != 0) {
        return {};
    }
    std::unique_ptr<SDL_Surface, SurfaceDeleter> surface(
        TTF_RenderGlyph32_Blended(font, codepoint, SDL_Color{255, 255, 255, 255}));
    // AlphaAt reads four bytes per pixel, so another format is turned away.
    if (!surface || surface->format->BytesPerPixel != 4) {
        return {};
    }
    // SDL_ttf starts the surface at the pen, or at the ink when a glyph reaches left of it.
    return CropGlyph(*surface, std::max(0, -minX), TTF_FontAscent(font));
}

}  // namespace engine
