#pragma once

#include "engine/core/base/VLTypes.h"

#include <GLES2/gl2.h>
#include <cstddef>

// The GL side of a run of textured, coloured quads: a vertex buffer mirroring them, a 16-bit index buffer
// (two triangles a quad) and, where GL has them, a vertex array recording the layout. The quads and indices
// stay in their owner's memory; this only makes, fills, draws and deletes the GL objects, and deletes them
// when it goes.
class VLQuadBuffers {
public:
    using Quad = vlV3F_C4B_T2F_Quad;

    // The position attribute's component count: 3 for quads with depth, 2 for flat ones.
    explicit VLQuadBuffers(GLint positionSize) : _positionSize(positionSize) {}
    ~VLQuadBuffers() { deleteGLObjects(); }
    VLQuadBuffers(const VLQuadBuffers&) = delete;
    VLQuadBuffers& operator=(const VLQuadBuffers&) = delete;

    // Six indices a quad, for `quads` quads.
    static void fillIndices(GLushort* indices, std::size_t quads);

    // Replaces the GL objects with new ones holding the given quads and indices. Vertex arrays cannot be
    // shared between contexts here, so this runs where the main context is current: a caller on another
    // thread waits for the main thread to do it. `operation` names the caller in a GL error's log line.
    void setup(const Quad* quads, std::size_t quadCount, const GLushort* indices, std::size_t indexCount,
               const char* operation);
    // Refills both buffers (of a new size) in the objects there are.
    void refill(const Quad* quads, std::size_t quadCount, const GLushort* indices, std::size_t indexCount);
    // Brings `count` quads from `first` of the owner's `capacity` quads up to the vertex buffer. The store
    // keeps its size from frame to frame and only the range is written into it: a store made afresh each
    // frame costs the driver an allocation (and, on Mesa, a zero fill) as large as the whole capacity. A
    // store of another size is made anew with all `capacity` quads.
    void upload(const Quad* quads, std::size_t capacity, std::size_t first, std::size_t count, GLenum usage);
    // Draws `count` quads from `start` with the texture, program and blend function already set.
    void drawQuads(std::size_t count, std::size_t start) const;
    void deleteGLObjects();

    GLuint vertexBuffer() const { return _buffersVBO[0]; }
    GLuint indexBuffer() const { return _buffersVBO[1]; }
    GLuint vertexArray() const { return _VAOname; }

private:
    void bindVertexLayout() const;

    GLint _positionSize;
    GLuint _buffersVBO[2] = {0, 0};
    GLuint _VAOname = 0;
    // Quads the vertex store holds.
    std::size_t _storeQuads = 0;
    bool _useVAO = false;
};
