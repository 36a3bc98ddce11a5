#pragma once

#include "engine/core/base/VLLargeArrayAllocator.h"
#include "engine/core/base/VLTypes.h"
#include "engine/core/render/VLQuadBuffers.h"
#include "engine/core/textures/VLTexture2D.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <GLES2/gl2.h>
#include <string>
#include <vector>

// Textured, coloured quads that share one texture, drawn a run at a time with one indexed draw call. Sprite
// batches, tile layers, character-map labels and particle systems keep their quads here. The quads live in
// client memory; a vertex buffer of the capacity's size mirrors them and is refreshed on the next draw after
// a change (or at once, for runs of quads rewritten in place; see sendRewrittenQuads), while the index buffer
// only changes with the capacity. The atlas remembers the span of quads changed since the last upload, so a
// frame that rewrites a few quads sends only those; the dirty flag tells whether anything changed since the
// last draw.
//
// Indices are 16-bit, so an atlas holds at most kMaxCapacity quads; a larger capacity is refused. Indices
// given to the operations are checked: an operation that would reach past the capacity (or, where quads
// move, past the quads in use) changes nothing and returns false.
//
// GL objects are made on the main thread (an atlas made elsewhere waits for the main thread to make them),
// and drawing happens there too. The caller sets the program, the blend function and the attributes'
// program state before drawing; the vertex layout travels with the atlas.
class VLTextureAtlas : public Ref {
public:
    using Quad = vlV3F_C4B_T2F_Quad;
    static constexpr unsigned kMaxCapacity = 16384;

    [[nodiscard]] static VLTextureAtlas* textureAtlasWithFile(const std::string& file, unsigned capacity);
    [[nodiscard]] static VLTextureAtlas* textureAtlasWithTexture(VLTexture2D* texture, unsigned capacity);

    VLTextureAtlas();
    ~VLTextureAtlas() override;

    // The texture comes from the texture cache; false when it does not load.
    [[nodiscard]] bool initWithFile(const std::string& file, unsigned capacity);
    [[nodiscard]] bool initWithTexture(VLTexture2D* texture, unsigned capacity);

    // Copies a quad into a slot; the quads in use then reach at least up to it.
    bool updateQuad(const Quad& quad, unsigned index);
    // The slot for rewriting in place, as updateQuad would fill it (the quads in use then reach at least up
    // to it, and the atlas is dirty); null beyond the capacity.
    Quad* quadForUpdate(unsigned index) {
        if (index >= _capacity)
            return nullptr;
        if (index >= _totalQuads)
            _totalQuads = index + 1;
        markChanged(index, index + 1);
        _dirty = true;
        return _quads.data() + index;
    }
    // The quads for rewriting many in place at once, with nothing marked: the caller then names the span it
    // rewrote with quadsRewritten.
    Quad* quadsForRewriting() { return _quads.data(); }
    // Quads [begin, end) were rewritten in place, as if each had gone through quadForUpdate; false (nothing
    // marked) for a span beyond the capacity.
    bool quadsRewritten(unsigned begin, unsigned end) {
        if (begin >= end || end > _capacity)
            return false;
        if (end > _totalQuads)
            _totalQuads = end;
        markChanged(begin, end);
        _dirty = true;
        return true;
    }
    // As quadsRewritten, but the quads go up to the vertex buffer at once, while they are still in the cache,
    // unless other changes wait for the next draw (then they join those). Needs the GL context, like a draw.
    bool sendRewrittenQuads(unsigned begin, unsigned end);
    // As sendRewrittenQuads, for quads of which only the corners' positions were rewritten: `corners` holds
    // them, four a quad in the quad's corner order, for quads [begin, end). With the corners apart only the
    // positions go up; otherwise the whole quads do.
    bool sendRewrittenCorners(unsigned begin, unsigned end, const vlVertex3F* corners);
    // Whether the vertex buffer keeps the corners' positions apart from their colours and texture
    // coordinates, so that quads which only move send half the bytes (see VLQuadBuffers). For atlases whose
    // quads mostly move; an atlas keeps them together unless told. Changing it makes the GL objects anew.
    void setCornersApart(bool apart);
    bool cornersApart() const { return _buffers.cornersApart(); }
    // Moves the quads from `index` on up by one to make room.
    bool insertQuad(const Quad& quad, unsigned index);
    bool insertQuads(const Quad* quads, unsigned index, unsigned amount);
    // Moves one quad, shifting the ones between by one.
    bool insertQuadFromIndex(unsigned oldIndex, unsigned newIndex);
    // Moves a run of quads, shifting the ones between by the run's length.
    bool moveQuadsFromIndex(unsigned oldIndex, unsigned amount, unsigned newIndex);
    // Copies the quads from `index` to the end of those in use to `newIndex`; the count and the dirty flag
    // are left to the caller.
    bool moveQuadsFromIndex(unsigned index, unsigned newIndex);
    bool removeQuadAtIndex(unsigned index);
    bool removeQuadsAtIndex(unsigned index, unsigned amount);
    void removeAllQuads() { _totalQuads = 0; }
    // Keeps the first quads that fit; false (nothing changed) for more than kMaxCapacity.
    bool resizeCapacity(unsigned newCapacity);
    bool fillWithEmptyQuadsFromIndex(unsigned index, unsigned amount);
    bool increaseTotalQuadsWith(unsigned amount);

    // The quads for writing in place; marks the atlas dirty.
    Quad* quads() {
        markChanged(0, _capacity);
        _dirty = true;
        return _quads.data();
    }
    const Quad* quads() const { return _quads.data(); }
    // Replaces the quads with a copy of up to `capacity` of the given ones.
    void setQuads(const Quad* quads, unsigned count);

    void drawQuads() { drawNumberOfQuads(_totalQuads, 0); }
    void drawNumberOfQuads(unsigned n) { drawNumberOfQuads(n, 0); }
    // Draws n quads from `start`, clipped to the capacity.
    void drawNumberOfQuads(unsigned n, unsigned start);

    std::string description() const override;

    unsigned totalQuads() const { return _totalQuads; }
    unsigned capacity() const { return _capacity; }
    VLTexture2D* texture() const { return _texture.get(); }
    void setTexture(VLTexture2D* texture) { _texture = texture; }
    bool isDirty() const { return _dirty; }
    // Marking dirty sends every quad at the next draw.
    void setDirty(bool dirty) {
        if (dirty)
            markChanged(0, _capacity);
        _dirty = dirty;
    }
    // With the corners apart, the buffer of their positions; the colours and texture coordinates are then
    // in paintBuffer() (VLQuadBuffers::CornerPaint).
    GLuint vertexBuffer() const { return _buffers.vertexBuffer(); }
    GLuint paintBuffer() const { return _buffers.paintBuffer(); }
    GLuint indexBuffer() const { return _buffers.indexBuffer(); }
    GLuint vertexArray() const { return _buffers.vertexArray(); }

private:
    void setupIndices();
    // Makes the buffers (and the vertex array where GL has them) on the main thread.
    void setupVBOandVAO();
    void mapBuffers();
    static constexpr unsigned kNoChange = 0xFFFFFFFF;

    // Widens the span of quads the vertex buffer has not seen.
    void markChanged(unsigned begin, unsigned end) {
        if (begin < _changedBegin)
            _changedBegin = begin;
        if (end > _changedEnd)
            _changedEnd = end;
    }
    // After the vertex buffer received every quad.
    void forgetChanges() {
        _changedBegin = kNoChange;
        _changedEnd = 0;
    }

    unsigned _totalQuads = 0;
    unsigned _capacity = 0;
    std::vector<Quad, VLLargeArrayAllocator<Quad>> _quads;
    std::vector<GLushort> _indices;
    RefPtr<VLTexture2D> _texture;
    VLQuadBuffers _buffers{3};
    bool _dirty = false;
    // Quads [_changedBegin, _changedEnd) may differ from the vertex buffer; none while begin >= end.
    unsigned _changedBegin = kNoChange;
    unsigned _changedEnd = 0;
};
