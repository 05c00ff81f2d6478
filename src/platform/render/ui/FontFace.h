#pragma once
// One font file opened through SDL_ttf at every pixel size the texts ask for: glyph measures
// for the layout and glyph coverage bitmaps for the atlas.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct _TTF_Font;

namespace engine {

/// A glyph's coverage, placed against the pen position on the baseline.
struct GlyphBitmap {
    int width = 0;   ///< [pixels] 0 for a glyph that draws nothing (a space)
    int height = 0;  ///< [pixels]
    int left = 0;    ///< [pixels] from the pen to the bitmap's left column
    int top = 0;     ///< [pixels] from the baseline up to the bitmap's top row
    std::vector<unsigned char> coverage;  ///< width × height, rows top to bottom, 0..255
};

class FontFace {
public:
    static constexpr int kMinPixelSize = 4;
    static constexpr int kMaxPixelSize = 256;

    /// Opens face `faceIndex` of `file`. Null with `error` set when SDL_ttf cannot read it.
    static std::unique_ptr<FontFace> Open(const std::filesystem::path& file, int faceIndex, std::string& error);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    /// [pixels] `pixelSize` is clamped to kMinPixelSize..kMaxPixelSize in every call below.
    float Advance(char32_t codepoint, int pixelSize);
    float LineHeight(int pixelSize);
    float Ascent(int pixelSize);
    /// Whether the face has its own glyph for `codepoint` (else the missing-glyph box is drawn).
    bool HasGlyph(char32_t codepoint);
    /// The coverage of `codepoint` at `pixelSize`; the missing-glyph box for a glyph the face
    /// lacks.
    GlyphBitmap Rasterize(char32_t codepoint, int pixelSize);

    static int ClampPixelSize(int pixelSize);

private:
    FontFace(std::filesystem::path file, int faceIndex, _TTF_Font* probe);
    /// The face opened at `pixelSize` (opened on first use; the probe size if that fails).
    _TTF_Font* _at(int pixelSize);

    std::filesystem::path _file;
    int _faceIndex;
    _TTF_Font* _probe;
    std::map<int, _TTF_Font*> _sizes;
};

}  // namespace engine
