#pragma once
// The one GL program every widget polygon is drawn with: positions in screen pixels, a texture
// read according to each vertex's UiShading, premultiplied-alpha output.

#include "platform/render/GlProgram.h"

#include <memory>
#include <string>
#include <utility>

namespace engine {

class UiShader {
public:
    /// Compiles and links the program on the current context; null with `error` set (holding
    /// the compiler's or linker's log) when that fails.
    static std::unique_ptr<UiShader> Create(std::string& error);
    UiShader(const UiShader&) = delete;
    UiShader& operator=(const UiShader&) = delete;

    /// Makes the program current for a screen of `width` × `height` pixels, sampling unit 0.
    void Use(float width, float height) const;

private:
    UiShader(GlProgram program, int screenLocation, int textureLocation)
        : _program(std::move(program)), _screenLocation(screenLocation), _textureLocation(textureLocation) {}

    GlProgram _program;
    int _screenLocation;
    int _textureLocation;
};

}  // namespace engine
