/*
 * Packs the separate meshes of a library into one vertex buffer and one index buffer, both tied to
 * a vertex array the caller supplies. Update copies everything in library order and records where
 * each mesh's indices begin, so RangeOf takes the same mesh number as the library. It must
 * therefore run after a mesh is added and before that mesh's range is asked for.
 */
#include "platform/render/MeshGeometry.h"

#include <cstddef>

namespace engine {

// The index buffer binding is stored in the vertex array, so it is made while that array is bound,
// and Update relies on it later.
MeshGeometry::MeshGeometry(GLuint vertexArray) : _vertexArray(vertexArray) {
    glGenBuffers(1, &_vertices);
    glGenBuffers(1, &_indices);
    glBindVertexArray(_vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, _vertices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indices);
    const GLsizei stride = sizeof(MeshVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, uv)));
    glBindVertexArray(0);
}

// The vertex array is not deleted here; it stays with whoever passed it in.
MeshGeometry::~MeshGeometry() {
    glDeleteBuffers(1, &_vertices);
    glDeleteBuffers(1, &_indices);
}

void MeshGeometry::Update(const MeshLibrary& library) {
    // Both versions start at 0, so an empty library uploads nothing.
    if (library.Version() == _uploadedVersion) {
        return;
    }
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    _ranges.clear();
    for (int mesh = 0; mesh < library.Count(); ++mesh) {
        const MeshData& data = library.Mesh(mesh);
        const auto firstVertex = static_cast<uint32_t>(vertices.size());
        // Taken before this mesh's indices are appended. After a box (24 vertices, 36 indices), a
        // plane starts at byte 144 and its index 0 becomes 24.
        _ranges.push_back({static_cast<GLsizei>(data.indices.size()), indices.size() * sizeof(uint32_t)});
        vertices.insert(vertices.end(), data.vertices.begin(), data.vertices.end());
        // Indices count from the start of the shared buffer: OpenGL ES 3.0 draws have no base
        // vertex.
        for (const uint32_t index : data.indices) {
            indices.push_back(firstVertex + index);
        }
    }
    glBindVertexArray(_vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, _vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    _uploadedVersion = library.Version();
}

}  // namespace engine
