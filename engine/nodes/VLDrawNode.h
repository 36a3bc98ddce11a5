#pragma once

#include "engine/core/base/VLTypes.h"
#include "engine/core/scene/VLNode.h"

#include <GLES2/gl2.h>
#include <cstddef>
#include <span>
#include <vector>

// Anti-aliased solid shapes (dots, thick segments with round ends, filled polygons with an optional
// border) kept as coloured triangles in one growing vertex buffer and drawn with one call. Each vertex's
// texture coordinates are a distance vector that the shader turns into coverage, fading the colour out
// where the vector reaches length 1.
//
// Callers may edit appended vertices in place through QVbuffer() and then call QVdirty(); the vertex order
// of each shape is fixed (a dot 6 vertices, a segment 18, a polygon of c corners 9c - 6), so a caller knows
// which vertices to move. Main thread only; a GL context must be current from init() on.
class VLDrawNode : public VLNode {
public:
    using Vertex = vlV2F_C4B_T2F;
    // Appends that would take the buffer past this many vertices are refused, with a log line.
    static constexpr std::size_t kMaxVertices = std::size_t(1) << 22;

    // Autoreleased; null when the GL objects cannot be made.
    [[nodiscard]] static VLDrawNode* node();

    VLDrawNode();
    ~VLDrawNode() override;
    [[nodiscard]] virtual bool init();

    // Grows the capacity so that `count` more vertices fit: by the larger of itself and `count`. False (and
    // nothing changes) when that would pass kMaxVertices.
    bool ensureCapacity(std::size_t count);

    void drawDot(CGPoint position, float radius, vlColor4F color);
    // A zero-length segment has no direction; it is drawn as a dot of the radius.
    void drawSegmentFrom(CGPoint from, CGPoint to, float radius, vlColor4F color);
    // Fewer than 2 vertices (or none given) append nothing, with a log line. Corners that coincide or turn
    // back on themselves give finite geometry.
    void drawPolyWithVerts(const CGPoint* verts, std::size_t count, vlColor4F fillColor, float borderWidth,
                           vlColor4F borderColor);
    // Drops every shape; the capacity is kept.
    void clear();

    // The vertices in use, for editing in place; call QVdirty() afterwards so that they are uploaded.
    std::span<Vertex> QVbuffer() { return {_buffer.data(), _bufferCount}; }
    std::span<const Vertex> QVbuffer() const { return {_buffer.data(), _bufferCount}; }
    void QVdirty() { _dirty = true; }

    void draw() override;
    void render();

    vlBlendFunc blendFunc() const { return _blendFunc; }
    void setBlendFunc(vlBlendFunc blendFunc) { _blendFunc = blendFunc; }
    std::size_t bufferCapacity() const { return _buffer.size(); }
    int bufferCount() const { return static_cast<int>(_bufferCount); }
    bool isDirty() const { return _dirty; }

private:
    // Room for `count` more vertices, which the caller then writes from bufferCount on; null when refused.
    Vertex* append(std::size_t count);
    void bindVertexLayout() const;

    GLuint _vao = 0;
    GLuint _vbo = 0;
    bool _useVAO = false;
    std::vector<Vertex> _buffer;
    std::size_t _bufferCount = 0;
    vlBlendFunc _blendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    bool _dirty = false;
};
