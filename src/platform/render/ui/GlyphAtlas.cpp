/*
 * Turns a code point and pixel size into a place in a texture page, rasterising on the first
 * request and answering from a map afterwards. On a miss, _store packs the bitmap into the newest
 * page and adds a page when it does not fit. After construction the cache is emptied only in
 * BeginFrame, so texture names and coordinates handed out during a frame stay valid until the next
 * one begins.
 */
#include "platform/render/ui/GlyphAtlas.h"

#include "engine_interfaces/Log.h"

#include <algorithm>
#include <cstdio>

namespace engine {
namespace {

// One empty texel column and row between glyphs keeps linear filtering from bleeding.
constexpr int kPadding = 1;
// The white block is 3 × 3 so its centre texel filters to pure white.
constexpr int kWhiteSide = 3;

// The size fills the upper 32 bits and the code point the lower 32, so 'A' (0x41) at size 16 gives
// 0x1000000041.
uint64_t Key(char32_t codepoint, int pixelSize) {
    return (static_cast<uint64_t>(pixelSize) << 32) | codepoint;
}

}  // namespace

GlyphAtlas::GlyphAtlas(FontFace& face, int pageSide) : _face(face), _side(std::clamp(pageSide, 256, 4096)) {
    _reset();
}

void GlyphAtlas::_reset() {
    _glyphs.clear();
    _pages.clear();
    _addPage();
    const std::vector<unsigned char> white(kWhiteSide * kWhiteSide, 255);
    const std::optional<ShelfPacker::Spot> spot = _pages.front().packer.Place(kWhiteSide, kWhiteSide);
    _pages.front().texture.Write(spot->x, spot->y, kWhiteSide, kWhiteSide, white.data());
    // The block lands at (0, 0) of the fresh page, so its centre is at 1.5 texels, or 1.5 / 1024
    // on a page of side 1024.
    _whiteUv = Vector2(spot->x + kWhiteSide * 0.5f, spot->y + kWhiteSide * 0.5f) / static_cast<float>(_side);
}

void GlyphAtlas::_addPage() {
    // Cleared to zero so padding texels read as empty.
    const std::vector<unsigned char> empty(static_cast<size_t>(_side) * static_cast<size_t>(_side), 0);
    _pages.push_back({GlTexture(_side, _side, GlTexture::Format::Red8, empty.data()), ShelfPacker(_side, kPadding)});
}

void GlyphAtlas::BeginFrame() {
    if (static_cast<int>(_pages.size()) > kMaxPages) {
        Log::Debug("glyph atlas full: emptied and refilled");
        _reset();
    }
}

const AtlasGlyph& GlyphAtlas::Glyph(char32_t codepoint, int pixelSize) {
    // Clamping before the key is made lets sizes beyond the limit share one entry.
    pixelSize = FontFace::ClampPixelSize(pixelSize);
    const uint64_t key = Key(codepoint, pixelSize);
    if (auto found = _glyphs.find(key); found != _glyphs.end()) {
        return found->second;
    }
    if (!_face.HasGlyph(codepoint)) {
        _reportMissing(codepoint);
    }
    // Rehashing does not move the map's entries, so a returned reference stays valid until _reset
    // clears the map.
    return _glyphs.emplace(key, _store(_face.Rasterize(codepoint, pixelSize))).first->second;
}

AtlasGlyph GlyphAtlas::_store(const GlyphBitmap& bitmap) {
    AtlasGlyph glyph{0, {}, {}, bitmap.width, bitmap.height, bitmap.left, bitmap.top};
    if (bitmap.width == 0 || bitmap.height == 0) {
        return glyph;
    }
    std::optional<ShelfPacker::Spot> spot = _pages.back().packer.Place(bitmap.width, bitmap.height);
    // Only the newest page is tried; room left in earlier pages stays unused.
    if (!spot) {
        _addPage();
        spot = _pages.back().packer.Place(bitmap.width, bitmap.height);
    }
    if (!spot) {  // larger than a whole page: not drawn
        glyph.width = glyph.height = 0;
        return glyph;
    }
    Page& page = _pages.back();
    page.texture.Write(spot->x, spot->y, bitmap.width, bitmap.height, bitmap.coverage.data());
    const auto side = static_cast<float>(_side);
    glyph.texture = page.texture.Name();
    glyph.uvMin = Vector2(spot->x, spot->y) / side;
    glyph.uvMax = Vector2(spot->x + bitmap.width, spot->y + bitmap.height) / side;
    return glyph;
}

void GlyphAtlas::_reportMissing(char32_t codepoint) {
    // _reset leaves this set alone, so refilling the atlas does not log the same code point again.
    if (_missingReported.insert(codepoint).second) {
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(codepoint));
        Log::Error(std::string("the interface font has no glyph for ") + name + ": drawn as a box");
    }
}

}  // namespace engine
