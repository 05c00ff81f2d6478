#pragma once
// Where the scene collector turns sprite paths into texture ids: the GL texture cache in the
// renderer, a plain table in tests.

#include <string>

namespace engine {

class TextureSource {
public:
    /// The id of the texture of sprite resource `spritePath` (loaded on first use), or 0 for ""
    /// and for a sprite that cannot be loaded (reported once per path).
    virtual int TextureFor(const std::string& spritePath) = 0;

protected:
    ~TextureSource() = default;  // not owned through this interface
};

}  // namespace engine
