#pragma once
// GL textures of sprite resources (PNG under the asset root), loaded on first use and kept
// for the renderer's life. Id 0 is a 1 × 1 white texture, so untextured draws sample white.
// Textures repeat (lines tile along their length) and are mipmapped.

#include "platform/render/Gl.h"
#include "platform/render/TextureSource.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class TextureCache final : public TextureSource {
public:
    /// Makes the white texture; the GL context must be current.
    TextureCache();
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    /// A sprite that is missing or unreadable logs one error naming the path and then draws
    /// untextured (id 0).
    int TextureFor(const std::string& spritePath) override;
    /// The GL name of texture `id` (an id from TextureFor; 0: white).
    GLuint Name(int id) const { return _names[static_cast<size_t>(id)]; }

private:
    int _load(const std::string& spritePath);

    std::vector<GLuint> _names;
    std::unordered_map<std::string, int> _ids;
};

}  // namespace engine
