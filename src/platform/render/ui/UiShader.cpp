#include "platform/render/ui/UiShader.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <vector>

namespace engine {
namespace {

constexpr const char* kVertexSource = R"(#version 330 core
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
constexpr const char* kFragmentSource = R"(#version 330 core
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

std::string InfoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    isProgram ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length) : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<size_t>(std::max(length, 1)), '\0');
    isProgram ? glGetProgramInfoLog(object, length, nullptr, log.data())
              : glGetShaderInfoLog(object, length, nullptr, log.data());
    return log.data();
}

GLuint Compile(GLenum stage, const char* source, std::string& error) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        error = std::string("interface ") + (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                " shader does not compile: " + InfoLog(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint Link(GLuint vertex, GLuint fragment, std::string& error) {
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        error = "interface shader does not link: " + InfoLog(program, true);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace

std::unique_ptr<UiShader> UiShader::Create(std::string& error) {
    const GLuint vertex = Compile(GL_VERTEX_SHADER, kVertexSource, error);
    if (vertex == 0) {
        return nullptr;
    }
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, kFragmentSource, error);
    if (fragment == 0) {
        glDeleteShader(vertex);
        return nullptr;
    }
    const GLuint program = Link(vertex, fragment, error);
    if (program == 0) {
        return nullptr;
    }
    return std::unique_ptr<UiShader>(new UiShader(program, glGetUniformLocation(program, "uScreen"),
                                                  glGetUniformLocation(program, "uTexture")));
}

UiShader::~UiShader() {
    glDeleteProgram(_program);
}

void UiShader::Use(float width, float height) const {
    glUseProgram(_program);
    glUniform2f(_screenLocation, width, height);
    glUniform1i(_textureLocation, 0);
}

}  // namespace engine
