/*
 * Owns one GL buffer name and gives its storage a new specification before each non-empty copy.
 */
#include "platform/render/StreamBuffer.h"

namespace engine {

StreamBuffer::StreamBuffer() {
    glGenBuffers(1, &_buffer);
}

StreamBuffer::~StreamBuffer() {
    glDeleteBuffers(1, &_buffer);
}

void StreamBuffer::_upload(const void* data, size_t bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, _buffer);
    if (bytes == 0) {
        // The bind above still happened, so an empty upload leaves this buffer bound.
        return;
    }
    if (bytes > _capacity) {
        _capacity = bytes + bytes / 2;
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_capacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace engine
