#pragma once
// A GL array buffer refilled every frame. Its storage only grows (by half again when too
// small), so a steady scene reuses it without reallocating; each upload orphans the old
// contents so the driver need not wait for draws still reading them.

#include "platform/render/Gl.h"

#include <cstddef>
#include <vector>

namespace engine {

class StreamBuffer {
public:
    StreamBuffer();
    ~StreamBuffer();
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;

    /// Binds the buffer to GL_ARRAY_BUFFER and fills it with `items` (nothing for none).
    template <class T>
    void Upload(const std::vector<T>& items) {
        _upload(items.data(), items.size() * sizeof(T));
    }
    GLuint Name() const { return _buffer; }

private:
    void _upload(const void* data, size_t bytes);

    GLuint _buffer = 0;
    size_t _capacity = 0;  ///< [bytes]
};

}  // namespace engine
