/*
 * Builds the GLSL program that draws the widget polygons and readies it for a pass. Create
 * compiles both stages and looks up the two uniforms once; Use then binds the program and sends
 * the screen size.
 */
#include "platform/render/ui/UiShader.h"

#include "platform/render/Gl.h"

#include <utility>

namespace engine {
namespace {

// The origin is bottom-left, as in clip space, so no axis is flipped: with uScreen 800 x 600,
// position (400, 600) becomes (0, 1), the middle of the top edge.
constexpr const char* kVertexSource = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in uint aShading;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
flat out uint vShading;
void main() {
    vUv = aUv;
    vColor = aColor;
    vShading = aShading;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Shading 0: RGBA texture (premultiplied) x tint; 1: the red channel is coverage of the tint;
// 2: as 0, then its luminance (the grey material).
constexpr const char* kFragmentSource = R"(
in vec2 vUv;
in vec4 vColor;
flat in uint vShading;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 tint = vec4(vColor.rgb * vColor.a, vColor.a);
    vec4 texel = texture(uTexture, vUv);
    if (vShading == 1u) {
        fragColor = tint * texel.r;
        return;
    }
    vec4 color = texel * tint;
    if (vShading == 2u) {
        color.rgb = vec3(dot(color.rgb, vec3(0.299, 0.587, 0.114)));
    }
    fragColor = color;
}
)";

}  // namespace

std::unique_ptr<UiShader> UiShader::Create(std::string& error) {
    GlProgram program;
    if (!program.Build("interface", kVertexSource, kFragmentSource, error)) {
        return nullptr;
    }
    // Both locations are read before the program is moved into the shader object.
    const GLint screen = program.Uniform("uScreen");
    const GLint texture = program.Uniform("uTexture");
    return std::unique_ptr<UiShader>(new UiShader(std::move(program), screen, texture));
}

void UiShader::Use(float width, float height) const {
    _program.Use();
    // glUniform calls act on the bound program, so Use must come first.
    glUniform2f(_screenLocation, width, height);
    glUniform1i(_textureLocation, 0);
}

}  // namespace engine
