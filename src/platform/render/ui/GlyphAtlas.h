#pragma once
// Glyph coverage of the interface font cached in one-channel GL textures (pages), one entry
// per code point and pixel size, rasterised the first time a text shows it. Page 0 also holds a
// small white block that plain rectangles draw with, so they batch with the texts.
//
// Pages are added as they fill. Past kMaxPages (texts shown at many sizes, e.g. while a scale
// tween runs) the whole atlas is emptied at the start of the next frame and refilled on demand.

#include "engine_interfaces/Math.h"
#include "platform/render/ui/FontFace.h"
#include "platform/render/ui/GlTexture.h"
#include "platform/render/ui/ShelfPacker.h"
#include "platform/render/ui/TextLayout.h"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

/// Where a glyph is in the atlas and how it sits against the pen.
struct AtlasGlyph {
    uint32_t texture = 0;  ///< page texture; 0 for a glyph that draws nothing
    Vector2 uvMin;         ///< top-left texel corner (v grows downwards)
    Vector2 uvMax;         ///< bottom-right
    int width = 0;         ///< [pixels]
    int height = 0;
    int left = 0;  ///< [pixels] pen to left edge
    int top = 0;   ///< [pixels] baseline up to top edge
};

class GlyphAtlas {
public:
    static constexpr int kMaxPages = 8;

    /// Needs a current GL context. `pageSide` [texels] is clamped to 256..4096.
    GlyphAtlas(FontFace& face, int pageSide);

    /// The glyph of `codepoint` at `pixelSize` (clamped as FontFace does). A glyph the font
    /// lacks shows its missing-glyph box; that is logged once per code point.
    const AtlasGlyph& Glyph(char32_t codepoint, int pixelSize);

    /// The white block for plain rectangles: its texture and a texel coordinate inside it.
    uint32_t WhiteTexture() const { return _pages.front().texture.Name(); }
    Vector2 WhiteUv() const { return _whiteUv; }

    /// Called once before each frame's drawing: empties the atlas when it grew past kMaxPages.
    void BeginFrame();
    int PageCount() const { return static_cast<int>(_pages.size()); }

    /// The font measures at one pixel size, for laying out texts.
    class Metrics : public GlyphMetricsSource {
    public:
        Metrics(FontFace& face, int pixelSize) : _face(face), _pixelSize(pixelSize) {}
        float Advance(char32_t codepoint) override { return _face.Advance(codepoint, _pixelSize); }
        float LineHeight() const override { return _face.LineHeight(_pixelSize); }
        float Ascent() const override { return _face.Ascent(_pixelSize); }

    private:
        FontFace& _face;
        int _pixelSize;
    };
    Metrics MetricsAt(int pixelSize) { return Metrics(_face, FontFace::ClampPixelSize(pixelSize)); }

private:
    struct Page {
        GlTexture texture;
        ShelfPacker packer;
    };

    void _reset();
    void _addPage();
    AtlasGlyph _store(const GlyphBitmap& bitmap);
    void _reportMissing(char32_t codepoint);

    FontFace& _face;
    int _side;
    std::vector<Page> _pages;
    std::unordered_map<uint64_t, AtlasGlyph> _glyphs;
    std::unordered_set<char32_t> _missingReported;
    Vector2 _whiteUv;
};

}  // namespace engine
