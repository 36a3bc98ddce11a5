#pragma once

#include "engine/core/base/VLTypes.h"

#include <GLES2/gl2.h>
#include <cstddef>
#include <vector>

// The GL side of a run of textured, coloured quads: a vertex buffer mirroring them, a 16-bit index buffer
// (two triangles a quad) and, where GL has them, a vertex array recording the layout. The quads and indices
// stay in their owner's memory; this only makes, fills, draws and deletes the GL objects, and deletes them
// when it goes.
//
// The vertex buffer holds the quads as they are laid out in memory, or, with the corners apart, two buffers:
// the corners' positions alone, and the colours and texture coordinates. Quads that only move then send
// half the bytes (uploadCorners); the owner's quads go up through a small staging area, a few at a time.
class VLQuadBuffers {
public:
    using Quad = vlV3F_C4B_T2F_Quad;
    // A corner's colour and texture coordinates, as the second buffer holds them with the corners apart.
    struct CornerPaint {
        vlColor4B colors;
        vlTex2F texCoords;
    };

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
    // With the corners apart, brings the positions of `count` quads from `first` up from `corners` (four a
    // quad, in the quad's corner order), leaving their colours and texture coordinates as they are; false
    // (nothing sent) otherwise, or when the store does not hold `capacity` quads.
    bool uploadCorners(const vlVertex3F* corners, std::size_t capacity, std::size_t first, std::size_t count);
    // Draws `count` quads from `start` with the texture, program and blend function already set.
    void drawQuads(std::size_t count, std::size_t start) const;
    void deleteGLObjects();

    bool cornersApart() const { return _cornersApart; }
    // Takes effect with the next setup.
    void setCornersApart(bool apart) { _cornersApart = apart; }
    // With the corners apart, the buffer of their positions.
    GLuint vertexBuffer() const { return _buffersVBO[0]; }
    GLuint indexBuffer() const { return _buffersVBO[1]; }
    // With the corners apart, the buffer of their colours and texture coordinates (CornerPaint); else 0.
    GLuint paintBuffer() const { return _paintVBO; }
    GLuint vertexArray() const { return _VAOname; }

private:
    void bindVertexLayout() const;
    // Makes the vertex store(s) for `capacity` quads, filled with them.
    void storeQuads(const Quad* quads, std::size_t capacity, GLenum usage);
    // With the corners apart: quads [first, first + count) into both buffers, through the staging area.
    void sendApart(const Quad* quads, std::size_t first, std::size_t count);

    GLint _positionSize;
    bool _cornersApart = false;
    GLuint _buffersVBO[2] = {0, 0};
    GLuint _paintVBO = 0;
    // Room for a few quads' corners and paint on their way up, with the corners apart.
    std::vector<vlVertex3F> _stagedCorners;
    std::vector<CornerPaint> _stagedPaint;
    GLuint _VAOname = 0;
    // Quads the vertex store holds.
    std::size_t _storeQuads = 0;
    bool _useVAO = false;
};
