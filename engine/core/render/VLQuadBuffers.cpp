/*
 * Mirrors an owner's array of quads in GL buffers and draws ranges of it. setup makes the objects
 * and must come before the rest; upload and uploadCorners then send changed ranges, and drawQuads
 * issues the indexed draws. _storeQuads remembers how many quads the vertex store was made for,
 * which decides between writing a range and making the store anew. With the corners apart,
 * positions go to one buffer and paint to a second, and the layout, the uploads and the deletion
 * follow that split.
 */
#include "engine/core/render/VLQuadBuffers.h"

#include "engine/core/base/VLThreadBlocks.h"
#include "engine/core/render/VLGLShim.h"
#include "engine/core/render/VLGLStateCache.h"
#include "platform/core/DispatchQueue.h"

#include <GLES2/gl2ext.h>
#include <algorithm>

namespace {

constexpr std::size_t kQuadBytes = sizeof(vlV3F_C4B_T2F_Quad);
constexpr std::size_t kVertexStride = sizeof(vlV3F_C4B_T2F);
constexpr std::size_t kCornerBytes = 4 * sizeof(vlVertex3F);
constexpr std::size_t kPaintBytes = 4 * sizeof(VLQuadBuffers::CornerPaint);
// Quads staged at a time with the corners apart: both halves together stay within a core's own caches.
constexpr std::size_t kStagedQuads = 512;

// 1,020 indices: whole quads within one segment of Mesa's vertex stage (see drawQuads).
constexpr std::size_t kQuadsPerDraw = 170;

// With a buffer bound, GL reads the pointer argument as a byte offset into that buffer.
const void* byteOffset(std::size_t offset) {
    return reinterpret_cast<const void*>(offset);
}

} // namespace

void VLQuadBuffers::fillIndices(GLushort* indices, std::size_t quads) {
    for (std::size_t i = 0; i < quads; ++i) {
        // Sixteen bits reach vertex 65,535, so 16,384 quads are the limit; past that the index
        // wraps round to the first vertices.
        const auto base = static_cast<GLushort>(i * 4);
        GLushort* index = indices + i * 6;
        // Quad 1 has base 4 and gets 4, 5, 6 and 7, 6, 5: two triangles sharing the edge between
        // its second and third corners, both wound the same way.
        index[0] = base;
        index[1] = static_cast<GLushort>(base + 1);
        index[2] = static_cast<GLushort>(base + 2);
        index[3] = static_cast<GLushort>(base + 3);
        index[4] = static_cast<GLushort>(base + 2);
        index[5] = static_cast<GLushort>(base + 1);
    }
}

void VLQuadBuffers::deleteGLObjects() {
    if (_buffersVBO[0] || _buffersVBO[1])
        glDeleteBuffers(2, _buffersVBO);
    // Names go back to 0 once deleted, so a repeated call, such as the destructor's after an
    // explicit one, finds nothing left to delete.
    _buffersVBO[0] = _buffersVBO[1] = 0;
    if (_paintVBO)
        glDeleteBuffers(1, &_paintVBO);
    _paintVBO = 0;
    _storeQuads = 0;
    if (_VAOname) {
        // GL unbinds a deleted array by itself; the state cache must hear of it, or a later array that gets
        // the same name would never be bound.
        vlGLBindVAO(0);
        VLGLShim::deleteVertexArrays(1, &_VAOname);
        _VAOname = 0;
    }
}

void VLQuadBuffers::bindVertexLayout() const {
    // glVertexAttribPointer records the buffer bound to GL_ARRAY_BUFFER at the time of the call,
    // so each bind has to come before the pointers that read from it.
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    if (_cornersApart) {
        // The stride stays a whole vlVertex3F even when the position size is 2; the shader then
        // simply does not receive the depth.
        glVertexAttribPointer(kVLVertexAttrib_Position, _positionSize, GL_FLOAT, GL_FALSE, sizeof(vlVertex3F),
                              byteOffset(0));
        glBindBuffer(GL_ARRAY_BUFFER, _paintVBO);
        glVertexAttribPointer(kVLVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(CornerPaint),
                              byteOffset(offsetof(CornerPaint, colors)));
        glVertexAttribPointer(kVLVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, sizeof(CornerPaint),
                              byteOffset(offsetof(CornerPaint, texCoords)));
        return;
    }
    glVertexAttribPointer(kVLVertexAttrib_Position, _positionSize, GL_FLOAT, GL_FALSE, kVertexStride,
                          byteOffset(offsetof(vlV3F_C4B_T2F, vertices)));
    glVertexAttribPointer(kVLVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, kVertexStride,
                          byteOffset(offsetof(vlV3F_C4B_T2F, colors)));
    glVertexAttribPointer(kVLVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, kVertexStride,
                          byteOffset(offsetof(vlV3F_C4B_T2F, texCoords)));
}

void VLQuadBuffers::setup(const Quad* quads, std::size_t quadCount, const GLushort* indices,
                          std::size_t indexCount, const char* operation) {
    // Captures the parameters by reference, which holds on another thread only because that caller
    // waits until the block has run.
    auto work = [&] {
        deleteGLObjects();
        _useVAO = VLGLShim::hasVertexArrayObjects();
        glGenBuffers(2, _buffersVBO);
        if (_cornersApart)
            glGenBuffers(1, &_paintVBO);
        if (_useVAO) {
            VLGLShim::genVertexArrays(1, &_VAOname);
            vlGLBindVAO(_VAOname);
        }
        storeQuads(quads, quadCount, GL_DYNAMIC_DRAW);
        if (_useVAO) {
            bindVertexLayout();
            glEnableVertexAttribArray(kVLVertexAttrib_Position);
            glEnableVertexAttribArray(kVLVertexAttrib_Color);
            glEnableVertexAttribArray(kVLVertexAttrib_TexCoords);
        }
        // The index buffer binding is part of the vertex array's state, so it is made while the
        // array is still bound and gets recorded there.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount * sizeof(GLushort)), indices,
                     GL_STATIC_DRAW);
        // The array is unbound before the index buffer; the other way round, the array would
        // record index buffer 0 and later draws would find no indices.
        if (_useVAO)
            vlGLBindVAO(0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        VLGLShim::checkError(operation, __LINE__);
    };
    if (platform::DispatchQueue::isMainThread())
        work();
    else
        vlPerformBlock(platform::DispatchQueue::main(), work, true);
}

void VLQuadBuffers::refill(const Quad* quads, std::size_t quadCount, const GLushort* indices,
                           std::size_t indexCount) {
    // drawQuads leaves its vertex array bound. Unbinding it first keeps the index buffer binds
    // below out of whichever array was current. This object's own array stays valid, as the
    // buffers keep their names.
    vlGLBindVAO(0);
    storeQuads(quads, quadCount, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount * sizeof(GLushort)), indices,
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void VLQuadBuffers::storeQuads(const Quad* quads, std::size_t capacity, GLenum usage) {
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    if (_cornersApart) {
        // Allocates both stores without data, since the owner's interleaved quads cannot be copied
        // in directly; sendApart then fills them. The array buffer is left bound for the caller to
        // unbind.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity * kCornerBytes), nullptr, usage);
        glBindBuffer(GL_ARRAY_BUFFER, _paintVBO);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity * kPaintBytes), nullptr, usage);
        sendApart(quads, 0, capacity);
    } else {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity * kQuadBytes), quads, usage);
    }
    _storeQuads = capacity;
}

// Splits the quads into the two staging arrays and sends them in rounds. With room for 512 quads,
// first = 10 and count = 600, the first round writes 512 quads at quad 10 and the second 88 at
// quad 522. A count of 0 skips the loop, even while the staging area is still empty.
void VLQuadBuffers::sendApart(const Quad* quads, std::size_t first, std::size_t count) {
    // The staging area grows with the largest upload, up to its limit, and then stays.
    if (_stagedCorners.size() < std::min(count, kStagedQuads) * 4) {
        _stagedCorners.resize(std::min(count, kStagedQuads) * 4);
        _stagedPaint.resize(_stagedCorners.size());
    }
    const std::size_t staged = _stagedCorners.size() / 4;
    for (std::size_t done = 0; done < count;) {
        const std::size_t n = std::min(staged, count - done);
        for (std::size_t i = 0; i < n; ++i) {
            const Quad& quad = quads[first + done + i];
            // This order numbers the corners 0 to 3 for the index buffer, giving the triangles tl,
            // bl, tr and br, tr, bl.
            const vlV3F_C4B_T2F* corners[4] = {&quad.tl, &quad.bl, &quad.tr, &quad.br};
            for (std::size_t k = 0; k < 4; ++k) {
                _stagedCorners[i * 4 + k] = corners[k]->vertices;
                _stagedPaint[i * 4 + k] = {corners[k]->colors, corners[k]->texCoords};
            }
        }
        glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>((first + done) * kCornerBytes),
                        static_cast<GLsizeiptr>(n * kCornerBytes), _stagedCorners.data());
        glBindBuffer(GL_ARRAY_BUFFER, _paintVBO);
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>((first + done) * kPaintBytes),
                        static_cast<GLsizeiptr>(n * kPaintBytes), _stagedPaint.data());
        done += n;
    }
}

void VLQuadBuffers::upload(const Quad* quads, std::size_t capacity, std::size_t first, std::size_t count,
                           GLenum usage) {
    // A changed capacity sends all the quads and ignores first and count, so quads must point at
    // the start of the owner's array, not at the changed range.
    if (capacity != _storeQuads) {
        storeQuads(quads, capacity, usage);
    } else if (count && first < capacity) {
        // Cuts the range off at the end of the store: with capacity 100, first 90 and count 20, 10
        // quads are sent.
        count = std::min(count, capacity - first);
        if (_cornersApart) {
            sendApart(quads, first, count);
        } else {
            glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
            glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first * kQuadBytes),
                            static_cast<GLsizeiptr>(count * kQuadBytes), quads + first);
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

bool VLQuadBuffers::uploadCorners(const vlVertex3F* corners, std::size_t capacity, std::size_t first,
                                  std::size_t count) {
    // Testing first > capacity beforehand keeps the unsigned subtraction from wrapping, and
    // comparing count with the remainder avoids a sum that could overflow.
    if (!_cornersApart || capacity != _storeQuads || first > capacity || count > capacity - first)
        return false;
    if (count == 0)
        return true;
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    // Unlike the quads given to upload, corners starts at the first quad to be sent; first only
    // moves the destination.
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first * kCornerBytes),
                    static_cast<GLsizeiptr>(count * kCornerBytes), corners);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

void VLQuadBuffers::drawQuads(std::size_t count, std::size_t start) const {
    // The vertex array already holds the layout and the index buffer; without one, both have to be
    // set again for each call.
    if (_useVAO) {
        vlGLBindVAO(_VAOname);
    } else {
        vlGLEnableVertexAttribs(kVLVertexAttribFlag_PosColorTex);
        bindVertexLayout();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    }
    // Mesa's software renderer cuts an indexed draw into segments of 1,023 indices, which parts the two
    // triangles of every other quad; it only sees two triangles as one rectangle (and draws unrotated quads
    // on its fast path) when they come in the same segment, so quads go to GL in draws of one segment at
    // most.
    for (std::size_t done = 0; done < count; done += kQuadsPerDraw) {
        // 400 quads go out as 170, 170 and 60. With start = 10 the second draw begins at quad 180,
        // which is byte 180 * 6 * 2 = 2,160 of the index buffer.
        const std::size_t quads = std::min(kQuadsPerDraw, count - done);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_SHORT,
                       byteOffset((start + done) * 6 * sizeof(GLushort)));
    }
    if (!_useVAO) {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}
