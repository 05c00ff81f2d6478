#pragma once
// The GL textures of sprites: each PNG is decoded (SDL_image) and uploaded the first time a
// widget draws it, with its colours premultiplied by alpha (so filtered edges of transparent
// pictures do not darken), and kept until Clear.

#include "platform/render/ui/GlTexture.h"

#include <string>
#include <unordered_map>

namespace engine {

class Sprite;

class SpriteTextures {
public:
    /// The texture of `sprite` (rows top first), or 0 when its file cannot be decoded; that is
    /// logged once per file ("sprite <path> cannot be drawn: <reason>") and the answer kept.
    uint32_t TextureOf(const Sprite& sprite);
    /// Frees every texture (asset reloads).
    void Clear() { _textures.clear(); }

private:
    std::unordered_map<std::string, GlTexture> _textures;
};

}  // namespace engine
