#pragma once
// An OpenGL 2D texture owned by one object (freed with it, on the context current then).

#include <cstdint>

namespace engine {

class GlTexture {
public:
    enum class Format { Red8, Rgba8 };

    GlTexture() = default;
    /// Makes a `width` × `height` texture with linear filtering and clamped edges, filled from
    /// `pixels` (rows top first, tightly packed) or left undefined when `pixels` is null.
    GlTexture(int width, int height, Format format, const void* pixels);
    ~GlTexture();
    GlTexture(GlTexture&& other) noexcept;
    GlTexture& operator=(GlTexture&& other) noexcept;
    GlTexture(const GlTexture&) = delete;
    GlTexture& operator=(const GlTexture&) = delete;

    /// Writes `pixels` (tightly packed rows) into the block at column `x`, row `y`.
    void Write(int x, int y, int width, int height, const void* pixels);

    /// The GL texture name; 0 for none.
    uint32_t Name() const { return _name; }

private:
    uint32_t _name = 0;
    Format _format = Format::Rgba8;
};

}  // namespace engine
