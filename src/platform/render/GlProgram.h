#pragma once
// A linked GLSL program made from a vertex and a fragment shader source. Owns the GL program;
// the context it was made on must be current when it is used and destroyed.

#include "platform/render/Gl.h"

#include <string>

namespace engine {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(GlProgram&& other) noexcept;
    GlProgram& operator=(GlProgram&& other) noexcept;
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    /// Compiles and links; false with `error` naming the program `name`, the stage and the
    /// compiler's log. A program already held is released first.
    bool Build(const char* name, const char* vertexSource, const char* fragmentSource, std::string& error);

    void Use() const { glUseProgram(_program); }
    /// Location of a uniform, -1 when the program has none of that name (optimised away).
    GLint Uniform(const char* name) const { return glGetUniformLocation(_program, name); }

private:
    void _release();
    GLuint _program = 0;
};

}  // namespace engine
