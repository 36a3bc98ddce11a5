/*
 * Keeps an array of quads in client memory and mirrors it into GL buffers. Edits change the array
 * and widen one span of changed slots, and the next draw uploads the part of that span within the
 * quads in use, then draws. Rewrites sent at once skip the span, but only while it is empty. Init
 * or a resize sizes both arrays, then writes the indices, then fills the buffers, in that order.
 * The count of quads in use stays at or below the capacity, and the unsigned range checks rely on
 * that.
 */
#include "engine/core/textures/VLTextureAtlas.h"

#include "engine/core/render/VLGLStateCache.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTextureCache.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>

using platform::Log;

namespace {

// Quads are moved and copied as raw bytes with this size, so the quad type must stay trivially
// copyable.
constexpr std::size_t kAtlasQuadBytes = sizeof(vlV3F_C4B_T2F_Quad);

} // namespace

VLTextureAtlas* VLTextureAtlas::textureAtlasWithFile(const std::string& file, unsigned capacity) {
    auto* atlas = newAutoreleased<VLTextureAtlas>();
    return atlas->initWithFile(file, capacity) ? atlas : nullptr;
}

VLTextureAtlas* VLTextureAtlas::textureAtlasWithTexture(VLTexture2D* texture, unsigned capacity) {
    auto* atlas = newAutoreleased<VLTextureAtlas>();
    return atlas->initWithTexture(texture, capacity) ? atlas : nullptr;
}

VLTextureAtlas::VLTextureAtlas() = default;

VLTextureAtlas::~VLTextureAtlas() = default;

// When the texture does not load, the atlas is left untouched.
bool VLTextureAtlas::initWithFile(const std::string& file, unsigned capacity) {
    VLTexture2D* texture = VLTextureCache::sharedTextureCache()->addImage(file);
    return texture && initWithTexture(texture, capacity);
}

bool VLTextureAtlas::initWithTexture(VLTexture2D* texture, unsigned capacity) {
    // Each quad has four corners, so 16384 quads use vertex numbers 0 to 65535, exactly what a
    // 16-bit index can hold.
    if (capacity > kMaxCapacity) {
        Log::error("VLTextureAtlas: a capacity of %u quads is more than 16-bit indices reach (%u)", capacity,
                   kMaxCapacity);
        return false;
    }
    try {
        _quads.assign(capacity, Quad{});
        _indices.assign(std::size_t(capacity) * 6, 0);
    } catch (const std::bad_alloc&) {
        _quads = {};
        _indices = {};
        return false;
    }
    _capacity = capacity;
    _totalQuads = 0;
    _texture = texture;
    // Both setup calls read _capacity and the sized arrays, so they must come after those are set.
    setupIndices();
    setupVBOandVAO();
    // The buffers were made holding every quad.
    forgetChanges();
    // Stays set until the first draw, although no upload is pending.
    _dirty = true;
    return true;
}

void VLTextureAtlas::setupIndices() {
    VLQuadBuffers::fillIndices(_indices.data(), _capacity);
}

void VLTextureAtlas::setupVBOandVAO() {
    _buffers.setup(_quads.data(), _capacity, _indices.data(), _indices.size(),
                   "VLTextureAtlas::setupVBOandVAO");
}

void VLTextureAtlas::mapBuffers() {
    _buffers.refill(_quads.data(), _capacity, _indices.data(), _indices.size());
}

bool VLTextureAtlas::updateQuad(const Quad& quad, unsigned index) {
    if (index >= _capacity)
        return false;
    // With 2 quads in use, updating slot 5 makes the count 6; slots 2 to 4 then count as in use
    // with whatever they hold.
    _totalQuads = std::max(_totalQuads, index + 1);
    _quads[index] = quad;
    markChanged(index, index + 1);
    _dirty = true;
    return true;
}

bool VLTextureAtlas::insertQuad(const Quad& quad, unsigned index) {
    return insertQuads(&quad, index, 1);
}

bool VLTextureAtlas::insertQuads(const Quad* quads, unsigned index, unsigned amount) {
    // Comparing with the room left, rather than adding amount to the count, avoids unsigned
    // wraparound.
    if (index > _totalQuads || amount > _capacity - _totalQuads || (amount && !quads))
        return false;
    Quad* at = _quads.data() + index;
    // The ranges can overlap, hence memmove. With 5 quads in use, inserting 2 at index 1 moves
    // quads 1 to 4 up to slots 3 to 6, and slots 1 to 6 count as changed.
    std::memmove(at + amount, at, (_totalQuads - index) * kAtlasQuadBytes);
    std::memcpy(at, quads, amount * kAtlasQuadBytes);
    _totalQuads += amount;
    markChanged(index, _totalQuads);
    _dirty = true;
    return true;
}

bool VLTextureAtlas::insertQuadFromIndex(unsigned oldIndex, unsigned newIndex) {
    // Checked against the capacity, so slots past the quads in use can take part; the count stays
    // as it is.
    if (oldIndex >= _capacity || newIndex >= _capacity)
        return false;
    if (oldIndex == newIndex)
        return true;
    auto begin = _quads.begin();
    // Moving quad 4 to slot 1 rotates slots 1 to 4: quad 4 comes first and quads 1 to 3 each go up
    // by one.
    if (oldIndex > newIndex)
        std::rotate(begin + newIndex, begin + oldIndex, begin + oldIndex + 1);
    else
        std::rotate(begin + oldIndex, begin + oldIndex + 1, begin + newIndex + 1);
    markChanged(std::min(oldIndex, newIndex), std::max(oldIndex, newIndex) + 1);
    _dirty = true;
    return true;
}

bool VLTextureAtlas::moveQuadsFromIndex(unsigned oldIndex, unsigned amount, unsigned newIndex) {
    // The second test ensures amount is within the capacity, so the subtraction in the third
    // cannot wrap.
    if (oldIndex > _capacity || amount > _capacity - oldIndex || newIndex > _capacity - amount)
        return false;
    if (oldIndex == newIndex || amount == 0)
        return true;
    // Rotating in place: the run and the quads it passes trade places without a temporary copy.
    auto begin = _quads.begin();
    // newIndex is where the run starts afterwards. Moving 2 quads from 1 to 4 rotates slots 1 to 5
    // around slot 3: quads 3 to 5 land in slots 1 to 3 and the run in 4 and 5.
    if (newIndex > oldIndex)
        std::rotate(begin + oldIndex, begin + oldIndex + amount, begin + newIndex + amount);
    else
        std::rotate(begin + newIndex, begin + oldIndex, begin + oldIndex + amount);
    markChanged(std::min(oldIndex, newIndex), std::max(oldIndex, newIndex) + amount);
    _dirty = true;
    return true;
}

bool VLTextureAtlas::moveQuadsFromIndex(unsigned index, unsigned newIndex) {
    if (index > _totalQuads)
        return false;
    const unsigned amount = _totalQuads - index;
    if (newIndex > _capacity || amount > _capacity - newIndex)
        return false;
    // Vacated slots keep their old contents. The copy may reach past the quads in use; that part
    // is uploaded once a draw reaches it.
    std::memmove(_quads.data() + newIndex, _quads.data() + index, amount * kAtlasQuadBytes);
    markChanged(newIndex, newIndex + amount);
    return true;
}

bool VLTextureAtlas::removeQuadAtIndex(unsigned index) {
    return removeQuadsAtIndex(index, 1);
}

bool VLTextureAtlas::removeQuadsAtIndex(unsigned index, unsigned amount) {
    if (index > _totalQuads || amount > _totalQuads - index)
        return false;
    // Removing 2 of 6 quads at index 1 leaves 3 after them, which slide from slots 3 to 5 down to
    // 1 to 3.
    const unsigned after = _totalQuads - index - amount;
    std::memmove(_quads.data() + index, _quads.data() + index + amount, after * kAtlasQuadBytes);
    _totalQuads -= amount;
    markChanged(index, _totalQuads);
    _dirty = true;
    return true;
}

bool VLTextureAtlas::resizeCapacity(unsigned newCapacity) {
    if (newCapacity == _capacity)
        return true;
    if (newCapacity > kMaxCapacity) {
        Log::error("VLTextureAtlas: a capacity of %u quads is more than 16-bit indices reach (%u)",
                   newCapacity, kMaxCapacity);
        return false;
    }
    _totalQuads = std::min(_totalQuads, newCapacity);
    try {
        _quads.resize(newCapacity);
        _indices.resize(std::size_t(newCapacity) * 6);
    } catch (const std::bad_alloc&) {
        // Leaves an empty atlas whose zero capacity makes later slot checks fail, rather than
        // arrays of mismatched sizes.
        _quads = {};
        _indices = {};
        _capacity = 0;
        _totalQuads = 0;
        return false;
    }
    // The index fill covers _capacity quads, so this follows the resize. Resizing can move the
    // array, so quad pointers taken earlier must not be used afterwards.
    _capacity = newCapacity;
    setupIndices();
    mapBuffers();
    forgetChanges();
    _dirty = true;
    return true;
}

bool VLTextureAtlas::fillWithEmptyQuadsFromIndex(unsigned index, unsigned amount) {
    if (index > _capacity || amount > _capacity - index)
        return false;
    // Neither the count nor the dirty flag changes, yet the marked span still gets these slots
    // uploaded.
    std::fill_n(_quads.begin() + index, amount, Quad{});
    markChanged(index, index + amount);
    return true;
}

bool VLTextureAtlas::increaseTotalQuadsWith(unsigned amount) {
    if (amount > _capacity - _totalQuads)
        return false;
    // Nothing needs marking: slots written earlier are already in the changed span, held back
    // until the count or a draw covers them.
    _totalQuads += amount;
    return true;
}

void VLTextureAtlas::setQuads(const Quad* quads, unsigned count) {
    // Quads beyond the capacity are dropped, and the count of quads in use is not adjusted.
    const unsigned n = std::min(count, _capacity);
    if (n && quads)
        std::memcpy(_quads.data(), quads, n * kAtlasQuadBytes);
    markChanged(0, n);
    _dirty = true;
}

bool VLTextureAtlas::sendRewrittenQuads(unsigned begin, unsigned end) {
    // quadsRewritten also turns down empty or out-of-range spans, so this one test covers both
    // waiting changes and bad arguments.
    if (_changedBegin < _changedEnd || begin >= end || end > _capacity)
        return quadsRewritten(begin, end);
    if (end > _totalQuads)
        _totalQuads = end;
    // The flag reports changes since the last draw, so it is set even though the upload is done.
    _dirty = true;
    _buffers.upload(_quads.data(), _capacity, begin, end - begin, GL_DYNAMIC_DRAW);
    return true;
}

bool VLTextureAtlas::sendRewrittenCorners(unsigned begin, unsigned end, const vlVertex3F* corners) {
    if (!_buffers.cornersApart() || !corners)
        return sendRewrittenQuads(begin, end);
    // If the corner upload fails, the whole quads wait for the next draw. That path reads the
    // atlas's own array, so the new positions must be there as well as in corners.
    if (_changedBegin < _changedEnd || begin >= end || end > _capacity ||
        !_buffers.uploadCorners(corners, _capacity, begin, end - begin))
        return quadsRewritten(begin, end);
    if (end > _totalQuads)
        _totalQuads = end;
    _dirty = true;
    return true;
}

void VLTextureAtlas::setCornersApart(bool apart) {
    if (apart == _buffers.cornersApart())
        return;
    _buffers.setCornersApart(apart);
    // Made anew in the other layout, holding every quad.
    if (_buffers.vertexBuffer()) {
        setupVBOandVAO();
        forgetChanges();
    }
}

void VLTextureAtlas::drawNumberOfQuads(unsigned n, unsigned start) {
    // start is clipped first so the subtraction below cannot wrap: with capacity 100, start 90 and
    // n 20, 10 quads are drawn.
    start = std::min(start, _capacity);
    n = std::min(n, _capacity - start);
    vlGLBindTexture2D(_texture ? _texture->name() : 0);

    // Every changed quad in use goes up, not only those drawn now: a later draw of more quads without a
    // change in between must find them in the buffer. Changes beyond the quads in use wait for a draw that
    // reaches them.
    const unsigned used = std::max(_totalQuads, start + n);
    const unsigned end = std::min(_changedEnd, used);
    // With 10 quads in use and slots 4 to 19 changed, this sends 4 to 9 and keeps 10 to 19
    // waiting. A span lying wholly beyond the quads in use is left as it is.
    if (_changedBegin < end) {
        _buffers.upload(_quads.data(), _capacity, _changedBegin, end - _changedBegin, GL_DYNAMIC_DRAW);
        if (_changedEnd > used)
            _changedBegin = used;
        else
            forgetChanges();
    }
    // Cleared even when part of the span still waits. Uploads go by the span alone, so clearing
    // the flag does not cancel them.
    _dirty = false;

    _buffers.drawQuads(n, start);
    VLDirector::addDrawCalls(1);
}

std::string VLTextureAtlas::description() const {
    char line[96];
    std::snprintf(line, sizeof line, "<VLTextureAtlas = %p | totalQuads =  %u>",
                  static_cast<const void*>(this), _totalQuads);
    return line;
}
