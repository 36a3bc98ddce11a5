#include "engine/core/render/VLQuadBuffers.h"

#include "engine/core/base/VLThreadBlocks.h"
#include "engine/core/render/VLGLShim.h"
#include "engine/core/render/VLGLStateCache.h"
#include "platform/DispatchQueue.h"

#include <GLES2/gl2ext.h>
#include <algorithm>

namespace {

constexpr std::size_t kQuadBytes = sizeof(vlV3F_C4B_T2F_Quad);
constexpr std::size_t kVertexStride = sizeof(vlV3F_C4B_T2F);

const void* byteOffset(std::size_t offset) {
    return reinterpret_cast<const void*>(offset);
}

} // namespace

void VLQuadBuffers::fillIndices(GLushort* indices, std::size_t quads) {
    for (std::size_t i = 0; i < quads; ++i) {
        const auto base = static_cast<GLushort>(i * 4);
        GLushort* index = indices + i * 6;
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
    _buffersVBO[0] = _buffersVBO[1] = 0;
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
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glVertexAttribPointer(kVLVertexAttrib_Position, _positionSize, GL_FLOAT, GL_FALSE, kVertexStride,
                          byteOffset(offsetof(vlV3F_C4B_T2F, vertices)));
    glVertexAttribPointer(kVLVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, kVertexStride,
                          byteOffset(offsetof(vlV3F_C4B_T2F, colors)));
    glVertexAttribPointer(kVLVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, kVertexStride,
                          byteOffset(offsetof(vlV3F_C4B_T2F, texCoords)));
}

void VLQuadBuffers::setup(const Quad* quads, std::size_t quadCount, const GLushort* indices,
                          std::size_t indexCount, const char* operation) {
    auto work = [&] {
        deleteGLObjects();
        _useVAO = VLGLShim::hasVertexArrayObjects();
        glGenBuffers(2, _buffersVBO);
        if (_useVAO) {
            VLGLShim::genVertexArrays(1, &_VAOname);
            vlGLBindVAO(_VAOname);
        }
        glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadCount * kQuadBytes), quads,
                     GL_DYNAMIC_DRAW);
        _storeQuads = quadCount;
        if (_useVAO) {
            bindVertexLayout();
            glEnableVertexAttribArray(kVLVertexAttrib_Position);
            glEnableVertexAttribArray(kVLVertexAttrib_Color);
            glEnableVertexAttribArray(kVLVertexAttrib_TexCoords);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount * sizeof(GLushort)), indices,
                     GL_STATIC_DRAW);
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
    vlGLBindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadCount * kQuadBytes), quads, GL_DYNAMIC_DRAW);
    _storeQuads = quadCount;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount * sizeof(GLushort)), indices,
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void VLQuadBuffers::upload(const Quad* quads, std::size_t capacity, std::size_t first, std::size_t count,
                           GLenum usage) {
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    if (capacity != _storeQuads) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity * kQuadBytes), quads, usage);
        _storeQuads = capacity;
    } else if (count && first < capacity) {
        count = std::min(count, capacity - first);
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first * kQuadBytes),
                        static_cast<GLsizeiptr>(count * kQuadBytes), quads + first);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void VLQuadBuffers::drawQuads(std::size_t count, std::size_t start) const {
    if (_useVAO) {
        vlGLBindVAO(_VAOname);
    } else {
        vlGLEnableVertexAttribs(kVLVertexAttribFlag_PosColorTex);
        bindVertexLayout();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_SHORT,
                   byteOffset(start * 6 * sizeof(GLushort)));
    if (!_useVAO) {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}
