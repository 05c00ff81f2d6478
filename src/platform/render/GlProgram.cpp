/*
 * Builds a GL program from two shader sources and manages its lifetime. Build compiles each stage,
 * links them and frees the shaders on every path, leaving either a linked program or 0.
 * Destruction, move assignment and rebuilding all free the old program through _release, for which
 * 0 means nothing is held.
 */
#include "platform/render/GlProgram.h"

#include <utility>
#include <vector>

namespace engine {
namespace {

std::string ShaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // GL counts the terminator in the length and reports 0 for no log; one zeroed char at least
    // keeps the result a valid empty string.
    std::vector<char> log(static_cast<size_t>(length > 1 ? length : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    return log.data();
}

std::string ProgramLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<size_t>(length > 1 ? length : 1), '\0');
    glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
    return log.data();
}

/// The compiled shader, or 0 with `error` set.
GLuint Compile(GLenum stage, const char* source, const std::string& what, std::string& error) {
    const GLuint shader = glCreateShader(stage);
    // GL joins the two strings in order; the preamble leads because #version must come before any
    // other code.
    const char* parts[] = {kGlslPreamble, source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        error = what + (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                " shader does not compile: " + ShaderLog(shader);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GlProgram::~GlProgram() {
    _release();
}

GlProgram::GlProgram(GlProgram&& other) noexcept : _program(std::exchange(other._program, 0)) {}

GlProgram& GlProgram::operator=(GlProgram&& other) noexcept {
    // Without this check a self-move would delete the program and keep 0.
    if (this != &other) {
        _release();
        _program = std::exchange(other._program, 0);
    }
    return *this;
}

void GlProgram::_release() {
    if (_program != 0) {
        glDeleteProgram(_program);
        _program = 0;
    }
}

bool GlProgram::Build(const char* name, const char* vertexSource, const char* fragmentSource,
                      std::string& error) {
    // Released before compiling, so after a failed build the old program is gone too.
    _release();
    const std::string what = std::string("the ") + name;
    const GLuint vertex = Compile(GL_VERTEX_SHADER, vertexSource, what, error);
    if (vertex == 0) {
        return false;
    }
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource, what, error);
    if (fragment == 0) {
        // No program owns the vertex shader yet, so it is freed here.
        glDeleteShader(vertex);
        return false;
    }
    _program = glCreateProgram();
    glAttachShader(_program, vertex);
    glAttachShader(_program, fragment);
    glLinkProgram(_program);
    glDeleteShader(vertex);  // the program keeps them while linked
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(_program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        // The log is read first, since _release deletes the program that holds it.
        error = what + " program does not link: " + ProgramLog(_program);
        _release();
        return false;
    }
    return true;
}

}  // namespace engine
