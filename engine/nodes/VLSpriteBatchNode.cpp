#include "engine/nodes/VLSpriteBatchNode.h"

#include "engine/core/render/VLGLProgram.h"
#include "engine/core/render/VLGLStateCache.h"
#include "engine/core/render/VLGridBase.h"
#include "engine/core/render/VLMatrixStack.h"
#include "engine/core/render/VLShaderCache.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/core/textures/VLTextureAtlas.h"
#include "engine/core/textures/VLTextureCache.h"
#include "engine/nodes/VLSprite.h"
#include "platform/core/Log.h"

#include <GLES2/gl2.h>
#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using platform::Log;

namespace {

std::size_t subtreeSprites(const VLSprite* sprite) {
    std::size_t count = 1;
    for (const RefPtr<VLNode>& child : sprite->children())
        if (const auto* s = dynamic_cast<const VLSprite*>(child.get()))
            count += subtreeSprites(s);
    return count;
}

VLSprite* spriteChild(const RefPtr<VLNode>& node) {
    return dynamic_cast<VLSprite*>(node.get());
}

} // namespace

VLSpriteBatchNode* VLSpriteBatchNode::batchNodeWithTexture(VLTexture2D* texture, unsigned capacity) {
    auto* batch = newAutoreleased<VLSpriteBatchNode>();
    return batch->initWithTexture(texture, capacity) ? batch : nullptr;
}

VLSpriteBatchNode* VLSpriteBatchNode::batchNodeWithFile(const std::string& file, unsigned capacity) {
    auto* batch = newAutoreleased<VLSpriteBatchNode>();
    return batch->initWithFile(file, capacity) ? batch : nullptr;
}

VLSpriteBatchNode::VLSpriteBatchNode() = default;

VLSpriteBatchNode::~VLSpriteBatchNode() {
    // Sprites kept alive elsewhere must not point at a batch that is gone.
    for (const RefPtr<VLSprite>& sprite : _descendants)
        sprite->setBatchNode(nullptr);
}

bool VLSpriteBatchNode::init() {
    RefPtr<VLTexture2D> empty = RefPtr<VLTexture2D>::make();
    return initWithTexture(empty.get(), 0);
}

bool VLSpriteBatchNode::initWithFile(const std::string& file, unsigned capacity) {
    VLTexture2D* texture = VLTextureCache::sharedTextureCache()->addImage(file);
    if (!texture)
        return false;
    return initWithTexture(texture, capacity);
}

bool VLSpriteBatchNode::initWithTexture(VLTexture2D* texture, unsigned capacity) {
    if (capacity > VLTextureAtlas::kMaxCapacity) {
        Log::warning("VLSpriteBatchNode: a capacity of %u quads is beyond the %u that 16-bit indices reach",
                     capacity, VLTextureAtlas::kMaxCapacity);
        return false;
    }
    _blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    auto atlas = RefPtr<VLTextureAtlas>::make();
    // Most frames only move sprites: their corners then go up alone.
    atlas->setCornersApart(true);
    if (!atlas->initWithTexture(texture, capacity))
        return false;
    _textureAtlas = atlas;
    fitFrameSlots();
    updateBlendFunc();
    _descendants.reserve(capacity);
    setShaderProgram(VLShaderCache::sharedShaderCache()->programForKey(kVLShader_PositionTextureColor));
    return true;
}

void VLSpriteBatchNode::setTextureAtlas(VLTextureAtlas* atlas) {
    // The slots index the old atlas's quads.
    for (std::uint32_t i = 0; i < _frameSlotsEnd && _takenFrameSlots; ++i)
        if (VLSprite* owner = _frameSlotOwners[i])
            owner->leaveFrameSlot();
    _textureAtlas = atlas;
    fitFrameSlots();
}

VLTexture2D* VLSpriteBatchNode::texture() const {
    return _textureAtlas ? _textureAtlas->texture() : nullptr;
}

void VLSpriteBatchNode::setTexture(VLTexture2D* texture) {
    if (!_textureAtlas)
        return;
    _textureAtlas->setTexture(texture);
    updateBlendFunc();
}

void VLSpriteBatchNode::updateBlendFunc() {
    VLTexture2D* tex = texture();
    if (!tex || !tex->hasPremultipliedAlpha())
        _blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
}

// ---- Tree operations

void VLSpriteBatchNode::addChild(VLNode* child, int z, int tag) {
    auto* sprite = dynamic_cast<VLSprite*>(child);
    if (child && !sprite) {
        Log::warning("VLSpriteBatchNode::addChild: only sprites can be batched");
        return;
    }
    if (sprite && !sprite->parent() && sprite != static_cast<VLNode*>(this) && !hasRoomFor(sprite))
        return;
    VLNode::addChild(child, z, tag);
    if (sprite && sprite->parent() == this)
        appendChild(sprite);
}

void VLSpriteBatchNode::reorderChild(VLNode* child, int z) {
    if (!child || child->zOrder() == z)
        return;
    VLNode::reorderChild(child, z);
}

void VLSpriteBatchNode::removeChild(VLNode* child, bool cleanup) {
    if (!child || child->parent() != this)
        return;
    if (auto* sprite = dynamic_cast<VLSprite*>(child))
        removeSpriteFromAtlas(sprite);
    VLNode::removeChild(child, cleanup);
}

void VLSpriteBatchNode::removeChildAtIndex(std::size_t index, bool cleanup) {
    if (index >= children().size())
        return;
    removeChild(children()[index].get(), cleanup);
}

void VLSpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    for (const RefPtr<VLSprite>& sprite : _descendants)
        sprite->setBatchNode(nullptr);
    VLNode::removeAllChildrenWithCleanup(cleanup);
    _descendants.clear();
    if (_textureAtlas)
        _textureAtlas->removeAllQuads();
}

void VLSpriteBatchNode::sortAllChildren() {
    if (!isReorderChildDirty())
        return;
    VLNode::sortAllChildren();
    if (!children().empty()) {
        for (const RefPtr<VLNode>& child : children())
            child->sortAllChildren();
        std::uint32_t index = 0;
        for (const RefPtr<VLNode>& child : children())
            if (VLSprite* sprite = spriteChild(child))
                updateAtlasIndex(sprite, &index);
    }
    setReorderChildDirty(false);
}

void VLSpriteBatchNode::visit() {
    if (!visible())
        return;
    vmGLPushMatrix();
    VLGridBase* g = grid();
    const bool gridActive = g && g->isActive();
    if (gridActive) {
        g->beforeDraw();
        transformAncestors();
    }
    sortAllChildren();
    transform();
    draw();
    if (gridActive)
        g->afterDraw(this);
    vmGLPopMatrix();
    setOrderOfArrival(0);
}

void VLSpriteBatchNode::draw() {
    if (!_textureAtlas || _textureAtlas->totalQuads() == 0)
        return;
    VLGLProgram* program = shaderProgram();
    if (!program)
        return;
    vlGLEnable(static_cast<unsigned>(glServerState()));
    program->use();
    program->setUniformsForBuiltins();
    updateQuads();
    vlGLBlendFunc(_blendFunc.src, _blendFunc.dst);
    _textureAtlas->drawQuads();
}

void VLSpriteBatchNode::updateQuads() {
    // Backwards: a frame's moves usually walk the children forwards just before, so the sprites they touched
    // last are still in the cache; and the upload that follows reads the atlas forwards, from the quads
    // written last. Siblings' updates are independent, and each sprite still goes before its own children.
    // addChild admits only sprites (and addSpriteWithoutQuad takes nothing else), so no child needs a type
    // test here. Children with a slot have no children and depend on no other sprite: the slots' pass
    // serves them, after the others.
    const Children& kids = children();
    if (_takenFrameSlots < kids.size()) {
        constexpr std::ptrdiff_t kAhead = 8;
        for (auto child = kids.rbegin(); child != kids.rend(); ++child) {
            if (kids.rend() - child > kAhead)
                static_cast<const VLSprite*>(child[kAhead].get())->prefetchTransform();
            auto* sprite = static_cast<VLSprite*>(child->get());
            if (!sprite->hasFrameSlot())
                sprite->updateTransform();
        }
    }
    if (_takenFrameSlots)
        updateFrameSlots();
}

// ---- Moving sprites' slots

namespace {

// Slots the frame's pass serves between two sends to the vertex buffer.
constexpr std::uint32_t kSlotRun = 1024;

// A moved slot's corners, as the sprite's own update would write them from the same parts, into the quad and
// (four in a row, in the quad's corner order) into `corners`.
[[gnu::always_inline]] inline void writeMovedCorners(VLSpriteBatchNode::FrameSlot& slot,
                                                     VLTextureAtlas::Quad& quad, vlVertex3F* corners) {
#if defined(__SSE2__)
    // The same single-precision sums, four at a time: (left, right, bottom, top) = edges + (tx, tx, ty, ty).
    const __m128 t =
        _mm_add_ps(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&slot.position)),
                   _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&slot.shift)));
    _mm_storel_pi(reinterpret_cast<__m64*>(&slot.translation), t);
    slot.moved = false;
    const __m128 sides = _mm_add_ps(_mm_loadu_ps(slot.edges), _mm_unpacklo_ps(t, t));
    // (left, top, left, bottom) and (right, top, right, bottom): the quad's corners two at a time.
    const __m128 lefts = _mm_shuffle_ps(sides, sides, _MM_SHUFFLE(2, 0, 3, 0));
    const __m128 rights = _mm_shuffle_ps(sides, sides, _MM_SHUFFLE(2, 1, 3, 1));
    _mm_storel_pi(reinterpret_cast<__m64*>(&quad.tl.vertices), lefts);
    _mm_storeh_pi(reinterpret_cast<__m64*>(&quad.bl.vertices), lefts);
    _mm_storel_pi(reinterpret_cast<__m64*>(&quad.tr.vertices), rights);
    _mm_storeh_pi(reinterpret_cast<__m64*>(&quad.br.vertices), rights);
    quad.tl.vertices.z = quad.bl.vertices.z = quad.tr.vertices.z = quad.br.vertices.z = slot.z;
    // The four corners with their depth, twelve floats in three stores:
    // (left, top, z, left) (bottom, z, right, top) (z, right, bottom, z).
    const __m128 z = _mm_set1_ps(slot.z);
    const __m128 zl = _mm_unpacklo_ps(z, sides); // z, left, z, right
    const __m128 bz = _mm_unpackhi_ps(sides, z); // bottom, z, top, z
    float* out = &corners[0].x;
    _mm_storeu_ps(out, _mm_shuffle_ps(sides, zl, _MM_SHUFFLE(1, 0, 3, 0)));
    _mm_storeu_ps(out + 4, _mm_shuffle_ps(bz, sides, _MM_SHUFFLE(3, 1, 1, 0)));
    _mm_storeu_ps(out + 8, _mm_shuffle_ps(zl, bz, _MM_SHUFFLE(1, 0, 3, 0)));
#else
    const float tx = slot.position.x + slot.shift.x, ty = slot.position.y + slot.shift.y;
    slot.translation = {tx, ty};
    slot.moved = false;
    const float left = slot.edges[0] + tx, right = slot.edges[1] + tx;
    const float bottom = slot.edges[2] + ty, top = slot.edges[3] + ty;
    quad.tl.vertices.x = quad.bl.vertices.x = left;
    quad.tr.vertices.x = quad.br.vertices.x = right;
    quad.tl.vertices.y = quad.tr.vertices.y = top;
    quad.bl.vertices.y = quad.br.vertices.y = bottom;
    quad.tl.vertices.z = quad.bl.vertices.z = quad.tr.vertices.z = quad.br.vertices.z = slot.z;
    corners[0] = {left, top, slot.z};
    corners[1] = {left, bottom, slot.z};
    corners[2] = {right, top, slot.z};
    corners[3] = {right, bottom, slot.z};
#endif
}

// A quad's corners as they are, four in a row.
inline void copyCorners(const VLTextureAtlas::Quad& quad, vlVertex3F* corners) {
    corners[0] = quad.tl.vertices;
    corners[1] = quad.bl.vertices;
    corners[2] = quad.tr.vertices;
    corners[3] = quad.br.vertices;
}

} // namespace

void VLSpriteBatchNode::fitFrameSlots() {
    const std::size_t capacity = _textureAtlas ? _textureAtlas->capacity() : 0;
    if (_frameSlots.size() < capacity) {
        _frameSlots.resize(capacity, FrameSlot{});
        _frameSlotOwners.resize(capacity, nullptr);
    }
    // The pass's runs reach no further than the slots.
    _runCorners.resize(std::min<std::size_t>(_frameSlots.size(), kSlotRun) * 4);
}

bool VLSpriteBatchNode::takeFrameSlot(VLSprite* sprite, const FrameSlot& state) {
    const std::uint32_t index = sprite->atlasIndex();
    if (index >= _frameSlots.size() || !_textureAtlas || index >= _textureAtlas->capacity() ||
        sprite->parent() != this)
        return false;
    // Two sprites claiming one quad is a bookkeeping fault elsewhere; the slot goes to the later one and the
    // other goes on through its own updates.
    if (VLSprite* holder = _frameSlotOwners[index]; holder && holder != sprite)
        holder->leaveFrameSlot();
    _frameSlots[index] = state;
    _frameSlotOwners[index] = sprite;
    ++_takenFrameSlots;
    _frameSlotsEnd = std::max(_frameSlotsEnd, index + 1);
    return true;
}

void VLSpriteBatchNode::releaseFrameSlot(std::uint32_t index) {
    _frameSlots[index] = FrameSlot{};
    _frameSlotOwners[index] = nullptr;
    if (--_takenFrameSlots == 0)
        _frameSlotsEnd = 0;
}

void VLSpriteBatchNode::updateFrameSlot(std::uint32_t index) {
    FrameSlot& slot = _frameSlots[index];
    if (!slot.moved)
        return;
    vlVertex3F corners[4];
    if (VLTextureAtlas::Quad* quad = _textureAtlas->quadForUpdate(index))
        writeMovedCorners(slot, *quad, corners);
}

void VLSpriteBatchNode::updateFrameSlots() {
    // Backwards, for the same reasons as the children above, in runs: the corners of each run's quads go up
    // to the vertex buffer right after they were written, from a small array that stays in the cache (the
    // unmoved quads between two moved ones go with them, as they are). The slots are read as a stream; the
    // quads about to be written, which only get their corners, are asked for a few entries ahead.
    constexpr std::uint32_t kQuadsAhead = 12;
    const std::uint32_t end = std::min<std::uint32_t>(_frameSlotsEnd, _textureAtlas->capacity());
    FrameSlot* slots = _frameSlots.data();
    VLTextureAtlas::Quad* quads = _textureAtlas->quadsForRewriting();
    vlVertex3F* runCorners = _runCorners.data();
    for (std::uint32_t runEnd = end; runEnd > 0;) {
        const std::uint32_t runBegin = runEnd > kSlotRun ? runEnd - kSlotRun : 0;
        // The lowest moved quad so far, and the highest; none while lowest == runEnd.
        std::uint32_t lowest = runEnd, highest = 0;
        for (std::uint32_t i = runEnd; i-- > runBegin;) {
            if (i >= kQuadsAhead) {
                const auto* ahead = reinterpret_cast<const char*>(quads + i - kQuadsAhead);
                __builtin_prefetch(ahead, 1);
                __builtin_prefetch(ahead + sizeof(VLTextureAtlas::Quad) - 1, 1);
            }
            FrameSlot& slot = slots[i];
            if (!slot.moved)
                continue;
            writeMovedCorners(slot, quads[i], runCorners + std::size_t(i - runBegin) * 4);
            if (lowest == runEnd)
                highest = i;
            else
                for (std::uint32_t between = i + 1; between < lowest; ++between)
                    copyCorners(quads[between], runCorners + std::size_t(between - runBegin) * 4);
            lowest = i;
        }
        if (lowest < runEnd)
            _textureAtlas->sendRewrittenCorners(lowest, highest + 1,
                                                runCorners + std::size_t(lowest - runBegin) * 4);
        runEnd = runBegin;
    }
}

// ---- Atlas bookkeeping

bool VLSpriteBatchNode::hasRoomFor(const VLSprite* sprite) const {
    if (!_textureAtlas || !sprite)
        return false;
    const std::size_t needed = _textureAtlas->totalQuads() + subtreeSprites(sprite);
    if (needed <= VLTextureAtlas::kMaxCapacity)
        return true;
    Log::warning("VLSpriteBatchNode: no room for %zu more quads beyond %u; use another batch node",
                 subtreeSprites(sprite), _textureAtlas->totalQuads());
    return false;
}

bool VLSpriteBatchNode::increaseAtlasCapacity() {
    const unsigned capacity = _textureAtlas->capacity();
    if (capacity >= VLTextureAtlas::kMaxCapacity) {
        Log::warning("VLSpriteBatchNode: the atlas is full at %u quads", capacity);
        return false;
    }
    const unsigned grown = std::min((capacity + 1) * 4 / 3, VLTextureAtlas::kMaxCapacity);
    const bool resized = _textureAtlas->resizeCapacity(grown);
    fitFrameSlots();
    return resized;
}

bool VLSpriteBatchNode::makeRoomAt(std::uint32_t index) {
    while (_textureAtlas->capacity() <= index || _textureAtlas->totalQuads() == _textureAtlas->capacity())
        if (!increaseAtlasCapacity())
            return false;
    return true;
}

bool VLSpriteBatchNode::appendChild(VLSprite* sprite) {
    setReorderChildDirty(true);
    if (_textureAtlas->totalQuads() == _textureAtlas->capacity() && !increaseAtlasCapacity())
        return false;
    sprite->setBatchNode(this);
    sprite->setDirty(true);
    const auto index = static_cast<std::uint32_t>(_descendants.size());
    _descendants.emplace_back(sprite);
    sprite->setAtlasIndex(index);
    _textureAtlas->insertQuad(sprite->quad(), index);
    for (const RefPtr<VLNode>& child : sprite->children())
        if (VLSprite* s = spriteChild(child))
            appendChild(s);
    return true;
}

bool VLSpriteBatchNode::insertChild(VLSprite* sprite, std::uint32_t index) {
    index = std::min<std::uint32_t>(index, static_cast<std::uint32_t>(_descendants.size()));
    if (_textureAtlas->totalQuads() == _textureAtlas->capacity() && !increaseAtlasCapacity())
        return false;
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    sprite->setDirty(true);
    _textureAtlas->insertQuad(sprite->quad(), index);
    _descendants.insert(_descendants.begin() + index, RefPtr<VLSprite>(sprite));
    for (std::size_t i = index + 1; i < _descendants.size(); ++i)
        _descendants[i]->setAtlasIndex(_descendants[i]->atlasIndex() + 1);
    for (const RefPtr<VLNode>& child : sprite->children())
        if (VLSprite* s = spriteChild(child))
            insertChild(s, atlasIndexForChild(s, s->zOrder()));
    return true;
}

void VLSpriteBatchNode::removeSpriteFromAtlas(VLSprite* sprite) {
    if (!sprite)
        return;
    // A sprite without a slot (or with one the atlas no longer has) has no quad to remove.
    const std::uint32_t slot = sprite->atlasIndex();
    if (slot != VLSprite::kInvalidIndex && slot < _textureAtlas->totalQuads())
        _textureAtlas->removeQuadAtIndex(slot);
    // Kept alive until its bookkeeping is done: the descendants list may hold the last reference.
    RefPtr<VLSprite> keep(sprite);
    sprite->setBatchNode(nullptr);
    // The slot names the sprite's entry when the bookkeeping holds; the search is the fallback.
    auto found = slot < _descendants.size() && _descendants[slot] == keep
                     ? _descendants.begin() + slot
                     : std::find(_descendants.begin(), _descendants.end(), keep);
    if (found != _descendants.end()) {
        const std::size_t position = static_cast<std::size_t>(found - _descendants.begin());
        _descendants.erase(found);
        for (std::size_t i = position; i < _descendants.size(); ++i)
            _descendants[i]->setAtlasIndex(_descendants[i]->atlasIndex() - 1);
    }
    for (const RefPtr<VLNode>& child : sprite->children())
        if (VLSprite* s = spriteChild(child))
            removeSpriteFromAtlas(s);
}

std::uint32_t VLSpriteBatchNode::rebuildIndexInOrder(VLSprite* parent, std::uint32_t index) {
    for (const RefPtr<VLNode>& child : parent->children())
        if (VLSprite* s = spriteChild(child); s && s->zOrder() < 0)
            index = rebuildIndexInOrder(s, index);
    if (static_cast<VLNode*>(parent) != static_cast<VLNode*>(this)) {
        parent->setAtlasIndex(index);
        ++index;
    }
    for (const RefPtr<VLNode>& child : parent->children())
        if (VLSprite* s = spriteChild(child); s && s->zOrder() >= 0)
            index = rebuildIndexInOrder(s, index);
    return index;
}

std::uint32_t VLSpriteBatchNode::highestAtlasIndexInChild(VLSprite* sprite) const {
    const VLNode::Children& kids = sprite->children();
    VLSprite* last = kids.empty() ? nullptr : spriteChild(kids.back());
    return last ? highestAtlasIndexInChild(last) : sprite->atlasIndex();
}

std::uint32_t VLSpriteBatchNode::lowestAtlasIndexInChild(VLSprite* sprite) const {
    const VLNode::Children& kids = sprite->children();
    VLSprite* first = kids.empty() ? nullptr : spriteChild(kids.front());
    return first ? lowestAtlasIndexInChild(first) : sprite->atlasIndex();
}

std::uint32_t VLSpriteBatchNode::atlasIndexForChild(VLSprite* sprite, int z) const {
    VLNode* p = sprite->parent();
    if (!p)
        return 0;
    const VLNode::Children& siblings = p->children();
    std::size_t i = 0;
    while (i < siblings.size() && siblings[i].get() != sprite)
        ++i;
    VLSprite* previous = i > 0 && i < siblings.size() ? spriteChild(siblings[i - 1]) : nullptr;
    if (p == static_cast<const VLNode*>(this))
        return previous ? highestAtlasIndexInChild(previous) + 1 : 0;
    auto* parentSprite = dynamic_cast<VLSprite*>(p);
    const std::uint32_t parentIndex = parentSprite ? parentSprite->atlasIndex() : 0;
    if (!previous)
        return z < 0 ? parentIndex : parentIndex + 1;
    if ((previous->zOrder() < 0 && z < 0) || (previous->zOrder() >= 0 && z >= 0))
        return highestAtlasIndexInChild(previous) + 1;
    return parentIndex + 1;
}

void VLSpriteBatchNode::updateAtlasIndex(VLSprite* sprite, std::uint32_t* currentIndex) {
    auto place = [&](VLSprite* s) {
        const std::uint32_t old = s->atlasIndex();
        s->setAtlasIndex(*currentIndex);
        s->setOrderOfArrival(0);
        if (old != *currentIndex)
            swap(old, *currentIndex);
        ++*currentIndex;
    };
    const VLNode::Children& kids = sprite->children();
    if (kids.empty()) {
        place(sprite);
        return;
    }
    bool placed = false;
    if (kids.front()->zOrder() >= 0) {
        place(sprite);
        placed = true;
    }
    for (const RefPtr<VLNode>& child : kids) {
        VLSprite* s = spriteChild(child);
        if (!s)
            continue;
        if (!placed && s->zOrder() >= 0) {
            place(sprite);
            placed = true;
        }
        updateAtlasIndex(s, currentIndex);
    }
    if (!placed)
        place(sprite);
}

void VLSpriteBatchNode::swap(std::uint32_t oldIndex, std::uint32_t newIndex) {
    if (oldIndex >= _descendants.size() || newIndex >= _descendants.size() ||
        std::max(oldIndex, newIndex) >= _textureAtlas->totalQuads())
        return;
    _descendants[newIndex]->setAtlasIndex(oldIndex);
    std::swap(_descendants[oldIndex], _descendants[newIndex]);
    VLTextureAtlas::Quad* quads = _textureAtlas->quads();
    std::swap(quads[oldIndex], quads[newIndex]);
}

void VLSpriteBatchNode::insertQuadFromSprite(VLSprite* sprite, std::uint32_t index) {
    if (!sprite || !makeRoomAt(index))
        return;
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    _textureAtlas->insertQuad(sprite->quad(), index);
    sprite->setDirty(true);
    sprite->updateTransform();
}

void VLSpriteBatchNode::updateQuadFromSprite(VLSprite* sprite, std::uint32_t index) {
    if (!sprite || !makeRoomAt(index))
        return;
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    sprite->setDirty(true);
    sprite->updateTransform();
}

VLSpriteBatchNode* VLSpriteBatchNode::addSpriteWithoutQuad(VLSprite* sprite, std::uint32_t z, int tag) {
    if (!sprite)
        return this;
    sprite->setAtlasIndex(z);
    auto at = std::find_if(_descendants.begin(), _descendants.end(),
                           [z](const RefPtr<VLSprite>& s) { return s->atlasIndex() >= z; });
    _descendants.insert(at, RefPtr<VLSprite>(sprite));
    VLNode::addChild(sprite, static_cast<int>(z), tag);
    reorderBatch(false);
    return this;
}
