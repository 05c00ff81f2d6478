#pragma once
// The meshes of a MeshLibrary in one GL vertex buffer and one index buffer, so every batch
// draws from the same vertex array with its own index range (the indices count from the start
// of the whole buffer). Uploaded again whole when the library has grown (a new shape enters the
// scene: rare, and small).

#include "platform/render/Gl.h"
#include "platform/render/MeshLibrary.h"

#include <vector>

namespace engine {

class MeshGeometry {
public:
    struct Range {
        GLsizei indexCount = 0;
        size_t firstIndexByte = 0;
    };

    /// Makes the buffers and binds them into `vertexArray` as attributes 0 (position),
    /// 1 (normal) and 2 (uv) with the index buffer; the GL context must be current.
    explicit MeshGeometry(GLuint vertexArray);
    ~MeshGeometry();
    MeshGeometry(const MeshGeometry&) = delete;
    MeshGeometry& operator=(const MeshGeometry&) = delete;

    /// Uploads the library again when it has meshes not yet uploaded.
    void Update(const MeshLibrary& library);
    const Range& RangeOf(int mesh) const { return _ranges[static_cast<size_t>(mesh)]; }

private:
    GLuint _vertexArray;
    GLuint _vertices = 0;
    GLuint _indices = 0;
    int _uploadedVersion = 0;
    std::vector<Range> _ranges;
};

}  // namespace engine
