/*
 * Collects dots, segments and polygons as coloured triangles in one growing buffer and draws them
 * with a single GL call. Each shape computes its vertices on the CPU, reserves room through append
 * and fills it, which marks the buffer dirty; render uploads it again only then. Shapes stay until
 * clear is called. Texture coordinates carry the distance from a shape's centre or centre line,
 * with length 1 at its edge. init must succeed before anything is drawn, as it makes the GL buffer
 * and sets the program.
 */
#include "engine/nodes/VLDrawNode.h"

#include "engine/core/base/VLPointMath.h"
#include "engine/core/render/VLGLProgram.h"
#include "engine/core/render/VLGLShim.h"
#include "engine/core/render/VLGLStateCache.h"
#include "engine/core/render/VLShaderCache.h"
#include "engine/core/scene/VLDirector.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

using platform::Log;

namespace {

constexpr std::size_t kInitialCapacity = 512;
constexpr GLsizei kStride = sizeof(vlV2F_C4B_T2F);

// With a buffer bound, GL takes the pointer argument as a byte offset into that buffer.
const void* byteOffset(std::size_t offset) {
    return reinterpret_cast<const void*>(offset);
}

GLubyte channel(float value) {
    return static_cast<GLubyte>(std::clamp(value, 0.0f, 1.0f) * 255.0f);
}

vlColor4B bytes(vlColor4F c) {
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

CGPoint add(CGPoint a, CGPoint b) {
    return {a.x + b.x, a.y + b.y};
}
CGPoint sub(CGPoint a, CGPoint b) {
    return {a.x - b.x, a.y - b.y};
}
CGPoint mult(CGPoint a, float s) {
    return {a.x * s, a.y * s};
}
CGPoint neg(CGPoint a) {
    return {-a.x, -a.y};
}
// A quarter turn anticlockwise with y up: (1, 0) becomes (0, 1).
CGPoint perp(CGPoint a) {
    return {-a.y, a.x};
}
float dot(CGPoint a, CGPoint b) {
    return a.x * b.x + a.y * b.y;
}

// A zero vector has no direction; it gives zero instead of the non-finite components of a plain normalise.
CGPoint normalizeOrZero(CGPoint v) {
    if (v.x == 0 && v.y == 0)
        return {0, 0};
    const CGPoint n = vlPointNormalize(v);
    return std::isfinite(n.x) && std::isfinite(n.y) ? n : CGPoint{0, 0};
}

vlV2F_C4B_T2F vertex(CGPoint position, vlColor4B color, CGPoint tex) {
    return {{position.x, position.y}, color, {tex.x, tex.y}};
}

} // namespace

VLDrawNode* VLDrawNode::node() {
    auto* node = newAutoreleased<VLDrawNode>();
    return node->init() ? node : nullptr;
}

VLDrawNode::VLDrawNode() = default;

VLDrawNode::~VLDrawNode() {
    if (_vbo)
        glDeleteBuffers(1, &_vbo);
    if (_vao) {
        vlGLBindVAO(0);
        VLGLShim::deleteVertexArrays(1, &_vao);
    }
}

bool VLDrawNode::init() {
    // A second call keeps the existing GL objects instead of making new ones over them.
    if (_vbo)
        return true;
    _blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    VLGLProgram* program =
        VLShaderCache::sharedShaderCache()->programForKey(kVLShader_PositionLengthTexureColor);
    if (!program) {
        Log::warning("VLDrawNode: no program \"%s\"", kVLShader_PositionLengthTexureColor);
        return false;
    }
    setShaderProgram(program);
    ensureCapacity(kInitialCapacity);

    _useVAO = VLGLShim::hasVertexArrayObjects();
    if (_useVAO) {
        VLGLShim::genVertexArrays(1, &_vao);
        vlGLBindVAO(_vao);
    }
    glGenBuffers(1, &_vbo);
    // The buffer must be bound before the layout is set, because each attribute pointer records
    // the buffer bound at that moment.
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_buffer.size() * sizeof(Vertex)), _buffer.data(),
                 GL_STREAM_DRAW);
    if (_useVAO) {
        bindVertexLayout();
        glEnableVertexAttribArray(kVLVertexAttrib_Position);
        glEnableVertexAttribArray(kVLVertexAttrib_Color);
        glEnableVertexAttribArray(kVLVertexAttrib_TexCoords);
        vlGLBindVAO(0);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    VLGLShim::checkError("VLDrawNode::init", __LINE__);
    _dirty = true;
    return _vbo != 0;
}

void VLDrawNode::bindVertexLayout() const {
    glVertexAttribPointer(kVLVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, kStride,
                          byteOffset(offsetof(Vertex, vertices)));
    glVertexAttribPointer(kVLVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                          byteOffset(offsetof(Vertex, colors)));
    glVertexAttribPointer(kVLVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, kStride,
                          byteOffset(offsetof(Vertex, texCoords)));
}

bool VLDrawNode::ensureCapacity(std::size_t count) {
    const std::size_t capacity = _buffer.size();
    // Testing count by itself first keeps the sum after it from wrapping round.
    if (count > kMaxVertices || _bufferCount + count > kMaxVertices) {
        Log::warning("VLDrawNode: %zu more vertices would pass the limit of %zu", count, kMaxVertices);
        return false;
    }
    if (_bufferCount + count > capacity) {
        // Grows to at least double, or by count if that is more: from 512, a request for 18 gives
        // 1024 and one for 2000 gives 2512. The limit cannot cut off needed room, since the check
        // above has passed.
        const std::size_t grown = std::min(capacity + std::max(capacity, count), kMaxVertices);
        _buffer.resize(grown);
    }
    return true;
}

// The caller must fill all count vertices, as they count as drawn from here on. The pointer holds
// only until the next append, which may move the buffer.
VLDrawNode::Vertex* VLDrawNode::append(std::size_t count) {
    if (!ensureCapacity(count))
        return nullptr;
    Vertex* at = _buffer.data() + _bufferCount;
    _bufferCount += count;
    _dirty = true;
    return at;
}

void VLDrawNode::drawDot(CGPoint p, float r, vlColor4F color) {
    Vertex* v = append(6);
    if (!v)
        return;
    const vlColor4B c = bytes(color);
    // Two triangles form a square of side 2r. The texture coordinates are the offset from the
    // centre in radii, so their length is 1 on the circle and more in the corners.
    v[0] = vertex({p.x - r, p.y - r}, c, {-1, -1});
    v[1] = vertex({p.x - r, p.y + r}, c, {-1, 1});
    v[2] = vertex({p.x + r, p.y + r}, c, {1, 1});
    v[3] = vertex({p.x - r, p.y - r}, c, {-1, -1});
    v[4] = vertex({p.x + r, p.y + r}, c, {1, 1});
    v[5] = vertex({p.x + r, p.y - r}, c, {1, -1});
}

void VLDrawNode::drawSegmentFrom(CGPoint a, CGPoint b, float radius, vlColor4F color) {
    // For a = (0, 0), b = (10, 0) and radius 2, n is (0, 1) and t is (-1, 0), pointing from b back
    // to a. The first vertex, b - nw - tw, is then (12, -2), a corner of the cap.
    CGPoint n = normalizeOrZero(perp(sub(b, a)));
    if (n.x == 0 && n.y == 0)
        n = {0, 1}; // any direction: the two round caps then make a dot
    const CGPoint t = perp(n);
    const CGPoint nw = mult(n, radius);
    const CGPoint tw = mult(t, radius);
    // Three quads of six vertices each: a cap, the body and the other cap.
    Vertex* v = append(18);
    if (!v)
        return;
    const vlColor4B c = bytes(color);
    // The cap beyond b.
    v[0] = vertex(sub(sub(b, nw), tw), c, neg(add(n, t)));
    v[1] = vertex(sub(add(b, nw), tw), c, sub(n, t));
    v[2] = vertex(sub(b, nw), c, neg(n));
    v[3] = vertex(add(b, nw), c, n);
    v[4] = vertex(sub(add(b, nw), tw), c, sub(n, t));
    v[5] = vertex(sub(b, nw), c, neg(n));
    // The body.
    v[6] = vertex(add(b, nw), c, n);
    v[7] = vertex(sub(a, nw), c, neg(n));
    v[8] = vertex(sub(b, nw), c, neg(n));
    v[9] = vertex(add(b, nw), c, n);
    v[10] = vertex(sub(a, nw), c, neg(n));
    v[11] = vertex(add(a, nw), c, n);
    // The cap beyond a.
    v[12] = vertex(add(sub(a, nw), tw), c, sub(t, n));
    v[13] = vertex(sub(a, nw), c, neg(n));
    v[14] = vertex(add(a, nw), c, n);
    v[15] = vertex(add(sub(a, nw), tw), c, sub(t, n));
    v[16] = vertex(add(add(a, nw), tw), c, add(n, t));
    v[17] = vertex(add(a, nw), c, n);
}

void VLDrawNode::drawPolyWithVerts(const CGPoint* verts, std::size_t count, vlColor4F fillColor,
                                   float borderWidth, vlColor4F borderColor) {
    if (!verts || count < 2) {
        Log::warning("VLDrawNode: a polygon needs at least 2 vertices, got %zu", verts ? count : 0);
        return;
    }
    // A polygon takes 9 * count - 6 vertices, so this bound keeps the sums below from overflowing
    // and avoids a huge temporary array.
    if (count > kMaxVertices / 9) {
        Log::warning("VLDrawNode: a polygon of %zu vertices is too large", count);
        return;
    }
    struct Extrude {
        CGPoint offset;
        CGPoint normal;
    };
    std::vector<Extrude> extrude(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Adding count before taking 1 keeps the unsigned index from wrapping at i = 0.
        const CGPoint v0 = verts[(i + count - 1) % count];
        const CGPoint v1 = verts[i];
        const CGPoint v2 = verts[(i + 1) % count];
        // Each normal lies to the left of its edge, so with y up it points outward when the
        // vertices run clockwise.
        const CGPoint n1 = normalizeOrZero(perp(sub(v1, v0)));
        const CGPoint n2 = normalizeOrZero(perp(sub(v2, v1)));
        // The mitre moves both edges by one unit; where the outline turns straight back it has no length.
        const float denominator = dot(n1, n2) + 1.0f;
        // On the clockwise square (0, 0), (0, 10), (10, 10), (10, 0), the corner (0, 10) has
        // normals (-1, 0) and (0, 1). The denominator is 1 and the offset (-1, 1), one unit along
        // each edge's normal.
        const CGPoint offset = denominator > 1e-4f ? mult(add(n1, n2), 1.0f / denominator) : n2;
        extrude[i] = {offset, n2};
    }
    const bool outline = borderColor.a > 0 && borderWidth > 0;
    // Without an outline the fill is moved by half a unit, and a ring in the fill colour covers
    // half a unit on either side of the edge. With one, the fill runs to the vertices themselves.
    const float inset = outline ? 0.0f : 0.5f;

    // The fan takes count - 2 triangles and the ring two per edge: a square needs 6 + 24 = 30
    // vertices. Two points give no fill, just 12 ring vertices.
    const std::size_t triangles = 3 * (count - 2) + 6 * count;
    Vertex* v = append(triangles);
    if (!v)
        return;
    const vlColor4B fill = bytes(fillColor);
    // The fan starts at verts[0], which fills a convex polygon exactly.
    for (std::size_t i = 0; i + 2 < count; ++i) {
        *v++ = vertex(sub(verts[0], mult(extrude[0].offset, inset)), fill, {0, 0});
        *v++ = vertex(sub(verts[i + 1], mult(extrude[i + 1].offset, inset)), fill, {0, 0});
        *v++ = vertex(sub(verts[i + 2], mult(extrude[i + 2].offset, inset)), fill, {0, 0});
    }
    // The width is applied on both sides of the edge, so a borderWidth of 2 draws a band 4 units
    // wide.
    const float w = outline ? borderWidth : 0.5f;
    const vlColor4B ring = outline ? bytes(borderColor) : fill;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t j = (i + 1) % count;
        const CGPoint n = extrude[i].normal;
        const CGPoint innerI = sub(verts[i], mult(extrude[i].offset, w));
        const CGPoint innerJ = sub(verts[j], mult(extrude[j].offset, w));
        const CGPoint outerI = add(verts[i], mult(extrude[i].offset, w));
        const CGPoint outerJ = add(verts[j], mult(extrude[j].offset, w));
        // With an outline the coordinates run from -n to n, with length 0 on the edge and 1 at
        // both rims. Without one they run from 0 to n, reaching 1 at the outer rim alone.
        const CGPoint innerTex = outline ? neg(n) : CGPoint{0, 0};
        *v++ = vertex(innerI, ring, innerTex);
        *v++ = vertex(innerJ, ring, innerTex);
        *v++ = vertex(outerJ, ring, n);
        *v++ = vertex(innerI, ring, innerTex);
        *v++ = vertex(outerI, ring, n);
        *v++ = vertex(outerJ, ring, n);
    }
}

void VLDrawNode::clear() {
    // The storage is kept for the next shapes; only the count goes back to zero.
    _bufferCount = 0;
    _dirty = true;
}

void VLDrawNode::draw() {
    VLGLProgram* program = shaderProgram();
    if (!program)
        return;
    vlGLBlendFunc(_blendFunc.src, _blendFunc.dst);
    program->use();
    program->setUniformsForBuiltins();
    render();
}

void VLDrawNode::render() {
    if (!_vbo)
        return;
    if (_dirty) {
        glBindBuffer(GL_ARRAY_BUFFER, _vbo);
        // Sends the whole buffer, spare room included; the draw call below takes just the first
        // _bufferCount vertices.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_buffer.size() * sizeof(Vertex)),
                     _buffer.data(), GL_STREAM_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        _dirty = false;
    }
    if (_useVAO) {
        vlGLBindVAO(_vao);
    } else {
        // Without a vertex array object, attribute state is shared with other drawing code, so it
        // is set up again for each draw.
        vlGLEnableVertexAttribs(kVLVertexAttribFlag_PosColorTex);
        glBindBuffer(GL_ARRAY_BUFFER, _vbo);
        bindVertexLayout();
    }
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(_bufferCount));
    if (!_useVAO)
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    VLDirector::addDrawCalls(1);
    VLGLShim::checkError("VLDrawNode::render", __LINE__);
}
