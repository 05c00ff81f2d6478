/*
 * Creates, fills, moves and frees a single GL texture. The constructor and Write both bind it on
 * the active texture unit and leave it bound, and both derive the pixel layout from the format,
 * which is why a move carries the format along with the name. Name 0 marks an object that owns
 * nothing.
 */
#include "platform/render/ui/GlTexture.h"

#include "platform/render/Gl.h"

#include <utility>

namespace engine {
namespace {

GLenum PixelFormat(GlTexture::Format format) {
    return format == GlTexture::Format::Red8 ? GL_RED : GL_RGBA;
}

GLint InternalFormat(GlTexture::Format format) {
    return format == GlTexture::Format::Red8 ? GL_R8 : GL_RGBA8;
}

}  // namespace

GlTexture::GlTexture(int width, int height, Format format, const void* pixels) : _format(format) {
    glGenTextures(1, &_name);
    glBindTexture(GL_TEXTURE_2D, _name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // GL by default expects rows to start at multiples of 4 bytes, so a one-channel image 5 texels
    // wide, packed at 5 bytes a row, would be read skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, InternalFormat(format), width, height, 0, PixelFormat(format),
                 GL_UNSIGNED_BYTE, pixels);
}

GlTexture::~GlTexture() {
    if (_name != 0) {
        glDeleteTextures(1, &_name);
    }
}

// The source is left with name 0, so its destructor frees nothing.
GlTexture::GlTexture(GlTexture&& other) noexcept
    : _name(std::exchange(other._name, 0)), _format(other._format) {}

GlTexture& GlTexture::operator=(GlTexture&& other) noexcept {
    if (this != &other) {
        if (_name != 0) {
            glDeleteTextures(1, &_name);
        }
        _name = std::exchange(other._name, 0);
        _format = other._format;
    }
    return *this;
}

void GlTexture::Write(int x, int y, int width, int height, const void* pixels) {
    glBindTexture(GL_TEXTURE_2D, _name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, PixelFormat(_format), GL_UNSIGNED_BYTE, pixels);
}

}  // namespace engine
