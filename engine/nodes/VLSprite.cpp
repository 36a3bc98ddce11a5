/*
 * Shows a textured rectangle in one of two ways: alone, when draw() sends its own quad to GL, or
 * inside a batch node, when updateTransform() writes the quad into the batch's atlas. Setters
 * record a change and mark the sprite, and the next updateTransform() turns the marks into corners
 * in the batch's space. It does so by a full transform, by adding the position to remembered
 * edges, or through a frame slot that keeps the moving state in the batch. A geometry change other
 * than a plain move has to drop the edges and the slot first, or the two shortcuts would work from
 * old values.
 */
#include "engine/nodes/VLSprite.h"

#include "engine/core/base/VLBlockPool.h"
#include "engine/core/base/VLDescription.h"
#include "engine/core/render/VLGLProgram.h"
#include "engine/core/render/VLGLStateCache.h"
#include "engine/core/render/VLShaderCache.h"
#include "engine/core/scene/VLContentScale.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/core/textures/VLTextureAtlas.h"
#include "engine/core/textures/VLTextureCache.h"
#include "engine/nodes/VLAnimation.h"
#include "engine/nodes/VLAnimationCache.h"
#include "engine/nodes/VLAnimationFrame.h"
#include "engine/nodes/VLSpriteBatchNode.h"
#include "engine/nodes/VLSpriteFrame.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/core/Log.h"

#include <GLES2/gl2.h>
#include <cstddef>
#include <cstdio>
#include <typeinfo>
#include <utility>

using platform::Log;

namespace {

// The sprite is autoreleased before it is initialised, so a failed init needs no cleanup: the
// caller gets null and the autorelease pool drops the object.
template <class Init>
VLSprite* makeSprite(Init init) {
    auto* sprite = newAutoreleased<VLSprite>();
    return init(sprite) ? sprite : nullptr;
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VL_SPRITES_ON_THE_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VL_SPRITES_ON_THE_HEAP 1
#endif

#if defined(VL_SPRITES_ON_THE_HEAP)
// Sanitizers track heap blocks one by one. A pool that hands a block out again would hide a use
// after release from them.
constexpr bool kPooledSprites = false;
#else
constexpr bool kPooledSprites = true;
#endif

VLBlockPool& spritePool() {
    // Never destroyed: sprites released while the process exits still give their blocks back.
    alignas(VLBlockPool) static unsigned char storage[sizeof(VLBlockPool)];
    // The static pointer is initialised once, on first use. Placement new into raw storage
    // registers no destructor to run at exit.
    static VLBlockPool* pool = ::new (storage) VLBlockPool(sizeof(VLSprite), alignof(VLSprite));
    return *pool;
}

} // namespace

// ---- Memory

void* VLSprite::operator new(std::size_t size, std::align_val_t alignment) {
    // A subclass that adds fields has another size and goes to the general heap. One that adds
    // none shares the pool, as only the size is compared.
    if (kPooledSprites && size == sizeof(VLSprite))
        return spritePool().allocate();
    return ::operator new(size, alignment);
}

void VLSprite::operator delete(void* p, std::size_t size, std::align_val_t alignment) {
    // Must stay the same test as in operator new, so that a block goes back where it came from. It
    // relies on the size of the complete object, which a delete through a base pointer passes only
    // with a virtual destructor.
    if (kPooledSprites && size == sizeof(VLSprite)) {
        spritePool().deallocate(p);
        return;
    }
    ::operator delete(p, alignment);
}

// ---- Creation

VLSprite* VLSprite::spriteWithTexture(VLTexture2D* texture) {
    return makeSprite([&](VLSprite* s) { return s->initWithTexture(texture); });
}

VLSprite* VLSprite::spriteWithTexture(VLTexture2D* texture, CGRect rect) {
    return makeSprite([&](VLSprite* s) { return s->initWithTexture(texture, rect); });
}

VLSprite* VLSprite::spriteWithFile(const std::string& file) {
    return makeSprite([&](VLSprite* s) { return s->initWithFile(file); });
}

VLSprite* VLSprite::spriteWithFile(const std::string& file, CGRect rect) {
    return makeSprite([&](VLSprite* s) { return s->initWithFile(file, rect); });
}

VLSprite* VLSprite::spriteWithSpriteFrame(VLSpriteFrame* frame) {
    return makeSprite([&](VLSprite* s) { return s->initWithSpriteFrame(frame); });
}

VLSprite* VLSprite::spriteWithSpriteFrameName(const std::string& name) {
    VLSpriteFrameCache* cache = VLSpriteFrameCache::sharedSpriteFrameCache();
    VLSpriteFrame* frame = cache->spriteFrameByName(name);
    // An unknown name gives null here, while initWithSpriteFrameName() reports it too but goes on
    // to set up an empty sprite.
    if (!frame) {
        cache->reportMissingFrame(name);
        return nullptr;
    }
    return spriteWithSpriteFrame(frame);
}

VLSprite* VLSprite::spriteWithCGImage(const platform::PngImage* image, const std::string& key) {
    return makeSprite([&](VLSprite* s) { return s->initWithCGImage(image, key); });
}

VLSprite::VLSprite() = default;
VLSprite::~VLSprite() = default;

// No texture and an empty rectangle still count as success: the sprite has zero size until it is
// given a frame or a rectangle.
bool VLSprite::init() {
    return initWithTexture(nullptr, CGRect{});
}

bool VLSprite::initWithTexture(VLTexture2D* texture) {
    const CGRect rect = texture ? CGRect{{0, 0}, texture->contentSize()} : CGRect{};
    return initWithTexture(texture, rect);
}

bool VLSprite::initWithTexture(VLTexture2D* texture, CGRect rect) {
    return initWithTexture(texture, rect, false);
}

// The other init methods end here. The order matters: setTexture() does nothing while _batchNode
// is set, so that is cleared first, and setTextureRect() needs the texture's size to work out
// coordinates.
bool VLSprite::initWithTexture(VLTexture2D* texture, CGRect rect, bool rotated) {
    setShaderProgram(VLShaderCache::sharedShaderCache()->programForKey(kVLShader_PositionTextureColor));
    _dirty = _recursiveDirty = false;
    _opacityModifyRGB = true;
    _blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    _flipX = _flipY = false;
    setAnchorPoint({0.5f, 0.5f});
    _offsetPosition = CGPoint::zero();
    _hasChildren = false;
    _batchNode = nullptr;
    _quad = Quad{};
    const vlColor4B white{255, 255, 255, 255};
    // Set by hand because setTexture() recolours the corners only if _opacityModifyRGB changes,
    // and a premultiplied texture leaves it true.
    _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = white;
    setTexture(texture);
    setTextureRect(rect, rotated, rect.size);
    // Puts the sprite in its unbatched state: no atlas index, no pending marks, corners in its own
    // space.
    setBatchNode(nullptr);
    return true;
}

bool VLSprite::initWithFile(const std::string& file) {
    VLTexture2D* texture = VLTextureCache::sharedTextureCache()->addImage(file);
    // Without a texture there is no size to take the rectangle from, so init fails and
    // spriteWithFile() returns null.
    if (!texture)
        return false;
    return initWithTexture(texture, CGRect{{0, 0}, texture->contentSize()});
}

bool VLSprite::initWithFile(const std::string& file, CGRect rect) {
    VLTexture2D* texture = VLTextureCache::sharedTextureCache()->addImage(file);
    if (!texture)
        return false;
    return initWithTexture(texture, rect);
}

bool VLSprite::initWithSpriteFrame(VLSpriteFrame* frame) {
    if (!initWithTexture(frame ? frame->texture() : nullptr, frame ? frame->rect() : CGRect{}))
        return false;
    // Adds what the call above does not take from the frame: its rotation, trim offset and
    // original size.
    setDisplayFrame(frame);
    return true;
}

bool VLSprite::initWithSpriteFrameName(const std::string& name) {
    VLSpriteFrameCache* cache = VLSpriteFrameCache::sharedSpriteFrameCache();
    VLSpriteFrame* frame = cache->spriteFrameByName(name);
    if (!frame)
        cache->reportMissingFrame(name);
    return initWithSpriteFrame(frame);
}

bool VLSprite::initWithCGImage(const platform::PngImage* image, const std::string& key) {
    VLTexture2D* texture = VLTextureCache::sharedTextureCache()->addCGImage(image, key);
    if (!texture)
        return false;
    return initWithTexture(texture, CGRect{{0, 0}, texture->contentSize()});
}

std::string VLSprite::description() const {
    std::string head = vlDescribe(this);
    // Takes off the last character so that more fields can follow; the format below ends with its
    // own closing bracket. The string must not be empty here.
    head.pop_back();
    // snprintf writes at most 159 characters and a terminator, so huge rectangle values shorten
    // the text and do not overrun it.
    char text[160];
    std::snprintf(text, sizeof text, " | Rect = (%.2f,%.2f,%.2f,%.2f) | tag = %ld | atlasIndex = %ld>",
                  _rect.origin.x, _rect.origin.y, _rect.size.width, _rect.size.height,
                  static_cast<long>(tag()), static_cast<long>(_atlasIndex));
    return head + text;
}

// ---- Frame and rectangle

void VLSprite::setTextureRect(CGRect rect) {
    setTextureRect(rect, false, rect.size);
}

// rect is the trimmed piece within the texture, and untrimmedSize is the size the node reports.
// The offset places the piece inside that size: a 60 x 40 piece of a 100 x 80 image with offset
// (5, -3) starts at (5 + 20, -3 + 20) = (25, 17). With _flipX the 5 becomes -5 and x is 15.
void VLSprite::setTextureRect(CGRect rect, bool rotated, CGSize untrimmedSize) {
    _rectRotated = rotated;
    setContentSize(untrimmedSize);
    setVertexRect(rect);
    setTextureCoords(rect);
    CGPoint relative = _unflippedOffsetPositionFromCenter;
    if (_flipX)
        relative.x = -relative.x;
    if (_flipY)
        relative.y = -relative.y;
    const CGSize content = contentSize();
    _offsetPosition = {relative.x + (content.width - _rect.size.width) / 2,
                       relative.y + (content.height - _rect.size.height) / 2};
    // The remembered edges belong to the old rectangle. A batched sprite now waits for
    // updateTransform(), while a lone one rewrites its corners at once, because draw() reads them
    // as they are.
    forgetShape();
    if (_batchNode)
        _dirty = true;
    else
        writeLocalPositions();
}

// Applies no node transform, unlike writeBatchQuad(): these corners are in the sprite's own space.
void VLSprite::writeLocalPositions() {
    const float x1 = _offsetPosition.x, y1 = _offsetPosition.y;
    const float x2 = x1 + _rect.size.width, y2 = y1 + _rect.size.height;
    _quad.bl.vertices = {x1, y1, 0};
    _quad.br.vertices = {x2, y1, 0};
    _quad.tl.vertices = {x1, y2, 0};
    _quad.tr.vertices = {x2, y2, 0};
}

void VLSprite::setTextureCoords(CGRect rect) {
    // The rectangle is in points and the texture's size in pixels, so the content scale brings
    // both to pixels before the division.
    const float s = vlContentScaleFactor();
    const float x = rect.origin.x * s, y = rect.origin.y * s;
    const float w = rect.size.width * s, h = rect.size.height * s;
    // In a batch the picture comes from the atlas's texture, whatever _texture holds.
    VLTexture2D* tex = _batchNode ? (_textureAtlas ? _textureAtlas->texture() : nullptr) : _texture.get();
    // There is no size to divide by, so the earlier coordinates stay.
    if (!tex || tex->pixelsWide() == 0 || tex->pixelsHigh() == 0)
        return;
    const float W = static_cast<float>(tex->pixelsWide());
    const float H = static_cast<float>(tex->pixelsHigh());
    // Half a texel in from every edge, so that linear filtering never reaches a neighbouring frame.
    if (_rectRotated) {
        // A rotated frame lies on its side in the texture, so its width runs down the rows and its
        // height across the columns. At scale 1, a 30 x 10 frame at (0, 0) in a 64 x 64 texture
        // spans 0.5 to 9.5 across (1/128 to 19/128) and 0.5 to 29.5 down (1/128 to 59/128).
        float left = (2 * x + 1) / (2 * W);
        float right = left + (2 * h - 2) / (2 * W);
        float top = (2 * y + 1) / (2 * H);
        float bottom = top + (2 * w - 2) / (2 * H);
        // For the same reason a horizontal flip swaps the vertical pair here, and a vertical flip
        // the horizontal one.
        if (_flipX)
            std::swap(top, bottom);
        if (_flipY)
            std::swap(left, right);
        _quad.bl.texCoords = {left, top};
        _quad.br.texCoords = {left, bottom};
        _quad.tl.texCoords = {right, top};
        _quad.tr.texCoords = {right, bottom};
    } else {
        // At scale 1, with x = 10, w = 20 and W = 64, left is 21/128 (texel 10.5) and right is
        // 21/128 + 38/128 = 59/128 (texel 29.5).
        float left = (2 * x + 1) / (2 * W);
        float right = left + (2 * w - 2) / (2 * W);
        float top = (2 * y + 1) / (2 * H);
        float bottom = top + (2 * h - 2) / (2 * H);
        if (_flipX)
            std::swap(left, right);
        if (_flipY)
            std::swap(top, bottom);
        // The rectangle's y grows downwards in the texture, so the lower corners take the larger
        // value.
        _quad.bl.texCoords = {left, bottom};
        _quad.br.texCoords = {right, bottom};
        _quad.tl.texCoords = {left, top};
        _quad.tr.texCoords = {right, top};
    }
    // The slot's pass writes no texture coordinates.
    leaveFrameSlot();
    // Makes the next atlas write carry colours and texture coordinates too. No dirty mark is set
    // here; setTextureRect() does that.
    _slotStale = true;
}

void VLSprite::setDisplayFrame(VLSpriteFrame* frame) {
    // Stored first, because setTextureRect() below works out the position from it.
    _unflippedOffsetPositionFromCenter = frame ? frame->offset() : CGPoint::zero();
    VLTexture2D* frameTexture = frame ? frame->texture() : nullptr;
    VLTexture2D* current = texture();
    const GLuint currentName = current ? current->name() : 0;
    const GLuint frameName = frameTexture ? frameTexture->name() : 0;
    // Compared by GL name, with 0 for no texture, so frames that share a texture do not touch it
    // or the blend function. In a batch setTexture() returns at once, so the frame has to come
    // from the atlas's own texture.
    if (frameName != currentName)
        setTexture(frameTexture);
    _rectRotated = frame && frame->rotated();
    setTextureRect(frame ? frame->rect() : CGRect{}, _rectRotated, frame ? frame->originalSize() : CGSize{});
}

void VLSprite::setDisplayFrameWithAnimationName(const std::string& animationName, std::size_t index) {
    VLAnimation* animation = VLAnimationCache::sharedAnimationCache()->animationByName(animationName);
    // With four frames the last valid index is 3. On a miss the sprite keeps the frame it shows.
    if (!animation || index >= animation->frames().size()) {
        Log::warning("VLSprite: animation '%s' has no frame %zu", animationName.c_str(), index);
        return;
    }
    setDisplayFrame(animation->frames()[index]->spriteFrame());
}

bool VLSprite::isFrameDisplayed(const VLSpriteFrame* frame) const {
    // Geometry first: asking a frame made from a file name for its texture goes through the texture cache,
    // which an animation checking every frame should not pay for.
    if (!frame || frame->rect() != _rect || frame->offset() != _unflippedOffsetPositionFromCenter)
        return false;
    VLTexture2D* frameTexture = frame->texture();
    VLTexture2D* current = texture();
    return (frameTexture ? frameTexture->name() : 0) == (current ? current->name() : 0);
}

VLSpriteFrame* VLSprite::displayFrame() const {
    // The sprite keeps points and the frame is made from pixels, hence the conversions. The offset
    // passed is the unflipped one, so a frame taken from a flipped sprite carries no trace of the
    // flip.
    return VLSpriteFrame::frameWithTexture(texture(), vlPointsToPixels(_rect), _rectRotated,
                                           vlPointsToPixels(_unflippedOffsetPositionFromCenter),
                                           vlPointsToPixels(contentSize()));
}

void VLSprite::setFlipX(bool flip) {
    if (flip == _flipX)
        return;
    _flipX = flip;
    // A flip changes both the texture coordinates and the side on which the trimmed margin lies,
    // so the whole rectangle is set again. The content size goes back in unchanged as the
    // untrimmed size.
    setTextureRect(_rect, _rectRotated, contentSize());
}

void VLSprite::setFlipY(bool flip) {
    if (flip == _flipY)
        return;
    _flipY = flip;
    setTextureRect(_rect, _rectRotated, contentSize());
}

// ---- Texture and blending

void VLSprite::setTexture(VLTexture2D* texture) {
    // A batched sprite draws from the atlas's texture, so its own cannot be changed. Setting the
    // same texture again leaves the blend function alone.
    if (_batchNode || texture == _texture.get())
        return;
    _texture = texture;
    updateBlendFunc();
}

void VLSprite::updateBlendFunc() {
    VLTexture2D* tex = texture();
    // Premultiplied pixels already contain their alpha, so the source factor is one and the vertex
    // colour must be scaled by opacity as well. Other textures leave that multiplication to the
    // blend, and scaling the colour too would darken them twice.
    if (tex && tex->hasPremultipliedAlpha()) {
        _blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
        setOpacityModifyRGB(true);
    } else {
        _blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
        setOpacityModifyRGB(false);
    }
}

// ---- Colour

void VLSprite::setColor(vlColor3B color) {
    // The base call goes first here and in the next three methods: updateColor() reads the
    // displayed values it leaves behind.
    VLNodeRGBA::setColor(color);
    updateColor();
}

void VLSprite::updateDisplayedColor(vlColor3B parentColor) {
    VLNodeRGBA::updateDisplayedColor(parentColor);
    updateColor();
}

void VLSprite::setOpacity(std::uint8_t opacity) {
    VLNodeRGBA::setOpacity(opacity);
    updateColor();
}

void VLSprite::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    VLNodeRGBA::updateDisplayedOpacity(parentOpacity);
    updateColor();
}

void VLSprite::setOpacityModifyRGB(bool modify) {
    if (modify == _opacityModifyRGB)
        return;
    _opacityModifyRGB = modify;
    updateColor();
}

void VLSprite::updateColor() {
    const vlColor3B rgb = displayedColor();
    const std::uint8_t alpha = displayedOpacity();
    vlColor4B c{rgb.r, rgb.g, rgb.b, alpha};
    // Each channel is scaled and rounded down: 200 at alpha 128 gives 200 * 128 / 255 = 100.4,
    // stored as 100.
    if (_opacityModifyRGB) {
        const float f = alpha / 255.0f;
        c.r = static_cast<std::uint8_t>(c.r * f);
        c.g = static_cast<std::uint8_t>(c.g * f);
        c.b = static_cast<std::uint8_t>(c.b * f);
    }
    _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = c;
    if (_batchNode) {
        // With an atlas index the colour goes straight into the atlas, so a fade needs no
        // transform update. Without one the sprite is only marked, and the colour kept in _quad is
        // copied at a later write.
        if (_atlasIndex == kInvalidIndex)
            _dirty = true;
        else if (Quad* slot = _textureAtlas ? _textureAtlas->quadForUpdate(_atlasIndex) : nullptr)
            slot->bl.colors = slot->br.colors = slot->tl.colors = slot->tr.colors = c;
    }
}

// ---- Batch membership

void VLSprite::setBatchNode(VLSpriteBatchNode* batchNode) {
    // The slot is found through _batchNode, so it has to be given back before that pointer
    // changes.
    leaveFrameSlot();
    _batchNode = batchNode;
    _slotStale = true;
    _shapeKnown = false;
    // Out of a batch draw() uses _quad, whose corners quad() may have left in batch space, so they
    // are rewritten.
    if (!batchNode) {
        _atlasIndex = kInvalidIndex;
        _textureAtlas = nullptr;
        _dirty = _recursiveDirty = false;
        writeLocalPositions();
    } else {
        // A neutral transform until the first full update works out the real one.
        setTransformToBatch(CGAffineTransform::identity());
        _textureAtlas = batchNode->textureAtlas();
    }
}

// Inlined into the batch's per-frame pass.
[[gnu::always_inline]] inline void VLSprite::writeBatchQuad(Quad& quad, bool whole) const {
    // Four equal corners cover no area, so nothing is drawn, yet the quad keeps its place in the
    // atlas and no other sprite's index has to change.
    if (_shouldBeHidden) {
        quad.bl.vertices = quad.br.vertices = quad.tr.vertices = quad.tl.vertices = vlVertex3F{0, 0, 0};
    } else {
        // Each corner becomes (x * a + y * c + tx, x * b + y * d + ty). With a = d = 2, b = c = 0
        // and a translation of (100, 50), the corner (10, 20) lands at (120, 90).
        const CGAffineTransform t = transformToBatch();
        const float x1 = _offsetPosition.x, y1 = _offsetPosition.y;
        const float x2 = x1 + _rect.size.width, y2 = y1 + _rect.size.height;
        const float z = vertexZ();
        quad.bl.vertices = {x1 * t.a + y1 * t.c + t.tx, x1 * t.b + y1 * t.d + t.ty, z};
        quad.br.vertices = {x2 * t.a + y1 * t.c + t.tx, x2 * t.b + y1 * t.d + t.ty, z};
        quad.tr.vertices = {x2 * t.a + y2 * t.c + t.tx, x2 * t.b + y2 * t.d + t.ty, z};
        quad.tl.vertices = {x1 * t.a + y2 * t.c + t.tx, x1 * t.b + y2 * t.d + t.ty, z};
    }
    if (whole)
        writeBatchColors(quad);
}

// Copies texture coordinates as well as colours. _quad holds the sprite's own copy of both, even
// while it is batched.
void VLSprite::writeBatchColors(Quad& quad) const {
    quad.bl.colors = _quad.bl.colors;
    quad.br.colors = _quad.br.colors;
    quad.tl.colors = _quad.tl.colors;
    quad.tr.colors = _quad.tr.colors;
    quad.bl.texCoords = _quad.bl.texCoords;
    quad.br.texCoords = _quad.br.texCoords;
    quad.tl.texCoords = _quad.tl.texCoords;
    quad.tr.texCoords = _quad.tr.texCoords;
}

// In a batch the corners are worked out again at every call and stored in _quad, although the
// method is const. The reference points into the sprite, so later changes show through it.
const VLSprite::Quad& VLSprite::quad() const {
    if (_batchNode)
        writeBatchQuad(_quad, true);
    return _quad;
}

// Checks whether a later move can be written as remembered edges plus the new position. That holds
// only for a visible, unturned, unskewed direct child of the batch. The flag is cleared first, so
// every early return leaves the full update in force.
void VLSprite::learnShape() {
    _shapeKnown = false;
    if (_shouldBeHidden || parent() != _batchNode || ignoreAnchorPointForPosition() || rotationX() != 0 ||
        rotationY() != 0 || skewX() != 0 || skewY() != 0)
        return;
    // The translation of a plain node's transform, as the node builds it: the position plus this share.
    const CGPoint anchor = anchorPointInPoints();
    const float sx = scaleX(), sy = scaleY();
    CGPoint shift{0, 0};
    // The products with 0.0f stand where the sines of a turned node would be, which keeps the sum
    // in the form that the comparison below expects.
    if (anchor.x != 0 || anchor.y != 0)
        shift = {-anchor.x * sx + anchor.y * 0.0f * sy, -anchor.x * 0.0f * sx - anchor.y * sy};
    // A transform built otherwise (a subclass's own) is never rebuilt from the parts. Unturned, b and c are
    // zeros and add nothing to a corner but, at most, the sign of a zero (unless a NaN or infinity got in).
    const CGAffineTransform t = transformToBatch();
    const CGPoint p = position();
    // The comparison is exact on purpose: the shortcut must give the same translation as the full
    // path, or the sprite would shift when the path changes. A mismatch only costs the full
    // update.
    if (t.tx != p.x + shift.x || t.ty != p.y + shift.y || t.b != 0 || t.c != 0)
        return;
    const float x1 = _offsetPosition.x, y1 = _offsetPosition.y;
    const float x2 = x1 + _rect.size.width, y2 = y1 + _rect.size.height;
    // For a 20 x 10 rectangle with no offset, scale 2 and a centred anchor, the edges are 0 and 40
    // across, 0 and 20 up, and the shift is (-20, -10). At position (100, 50) the translation is
    // (80, 40), so the corners run from (80, 40) to (120, 60).
    _edgeX[0] = x1 * t.a;
    _edgeX[1] = x2 * t.a;
    _edgeY[0] = y1 * t.d;
    _edgeY[1] = y2 * t.d;
    _shift = shift;
    _shapeKnown = true;
}

// While a slot is held, _batchTranslation may be out of date and the slot has the current value,
// so read the transform through here. The linear part stays in the sprite.
CGAffineTransform VLSprite::transformToBatch() const {
    const CGPoint translation =
        hasFrameSlot() ? _batchNode->frameSlot(parentSlot()).translation : _batchTranslation;
    return {_batchLinear[0], _batchLinear[1], _batchLinear[2], _batchLinear[3], translation.x, translation.y};
}

bool VLSprite::dirty() const {
    return hasFrameSlot() ? _batchNode->frameSlot(parentSlot()).moved : _dirty;
}

void VLSprite::setDirty(bool dirty) {
    // Marked by hand, perhaps after a move made behind the sprite's back (VLNode::setPosition): the full
    // update reads the node's own position, where the slot holds the last one the sprite was told of.
    leaveFrameSlot();
    _dirty = dirty;
}

// For changes to what the edges or the slot were built from. The next marked update takes the full
// path and learns them again; the mark itself is the caller's task.
void VLSprite::forgetShape() {
    leaveFrameSlot();
    _shapeKnown = false;
}

void VLSprite::giveBackFrameSlot() {
    const VLSpriteBatchNode::FrameSlot& slot = _batchNode->frameSlot(parentSlot());
    // A move the batch has not written yet stays due: with no children, the mark is pushed down already.
    _dirty = _recursiveDirty = slot.moved;
    _batchTranslation = slot.translation;
    // Released only after the mark and translation are copied out, since the reference above
    // points into the batch's storage.
    _batchNode->releaseFrameSlot(parentSlot());
    setParentSlot(kNoParentSlot);
}

void VLSprite::takeFrameSlot() {
    // A subclass may answer dirty() or rewrite its quad otherwise, so only this very class moves through a
    // slot; a sprite with children must pass its moves on to them.
    if (!_shapeKnown || _hasChildren || _atlasIndex == kInvalidIndex || parent() != _batchNode ||
        typeid(*this) != typeid(VLSprite))
        return;
    // Carries all that a later move needs, so that the batch can write the corners without reading
    // the sprite.
    VLSpriteBatchNode::FrameSlot state{};
    state.position = position();
    state.shift = _shift;
    state.edges[0] = _edgeX[0];
    state.edges[1] = _edgeX[1];
    state.edges[2] = _edgeY[0];
    state.edges[3] = _edgeY[1];
    state.z = vertexZ();
    state.moved = false;
    state.translation = _batchTranslation;
    // The batch may refuse, and the sprite then goes on with its own marks. On success the slot
    // goes by the atlas index, and the pending mark lives in the slot from here on.
    if (_batchNode->takeFrameSlot(this, state)) {
        setParentSlot(_atlasIndex);
        _dirty = _recursiveDirty = false;
    }
}

void VLSprite::setTransformToBatch(const CGAffineTransform& t) {
    _batchLinear[0] = t.a;
    _batchLinear[1] = t.b;
    _batchLinear[2] = t.c;
    _batchLinear[3] = t.d;
    _batchTranslation = {t.tx, t.ty};
}

// Brings this sprite's atlas quad up to date, then its children's. Parents must go first, because
// a child builds on its parent's finished transform and hidden state.
void VLSprite::updateTransform() {
    if (hasFrameSlot()) {
        // No children, and the slot knows what this update needs.
        _batchNode->updateFrameSlot(parentSlot());
        return;
    }
    if (dirty()) {
        Quad* slot = _textureAtlas && _atlasIndex != kInvalidIndex ? _textureAtlas->quadForUpdate(_atlasIndex)
                                                                   : nullptr;
        if (_shapeKnown) {
            // Only moved: no other transform input, no parent and no rectangle is read.
            const CGPoint p = position();
            // The same sum that learnShape() checked against the full transform, so both paths
            // place the corners alike.
            const float tx = p.x + _shift.x, ty = p.y + _shift.y;
            _batchTranslation = {tx, ty};
            if (slot) {
                const float z = vertexZ();
                const float left = _edgeX[0] + tx, right = _edgeX[1] + tx;
                const float bottom = _edgeY[0] + ty, top = _edgeY[1] + ty;
                slot->bl.vertices = {left, bottom, z};
                slot->br.vertices = {right, bottom, z};
                slot->tr.vertices = {right, top, z};
                slot->tl.vertices = {left, top, z};
                if (_slotStale)
                    writeBatchColors(*slot);
            }
        } else {
            VLNode* p = parent();
            // A direct child of the batch gets null here and its own transform is enough. A deeper
            // sprite joins its transform to that of its parent sprite, and is hidden whenever that
            // parent is.
            const auto* parentSprite = p && p != _batchNode ? dynamic_cast<const VLSprite*>(p) : nullptr;
            _shouldBeHidden = !visible() || (parentSprite && parentSprite->_shouldBeHidden);
            if (!_shouldBeHidden)
                setTransformToBatch(parentSprite
                                        ? nodeToParentTransform().concat(parentSprite->transformToBatch())
                                        : nodeToParentTransform());
            // Written once, straight into the atlas; colours and texture coordinates only when the slot
            // lacks them (updateColor writes a new colour into the slot itself).
            if (slot)
                writeBatchQuad(*slot, _slotStale);
            // Runs after the transform is set, because it compares its own translation with that
            // one.
            learnShape();
        }
        _recursiveDirty = _dirty = false;
        // If there was no place in the atlas to write to, _slotStale stays as it is, so colours
        // and coordinates are not lost for the first write that finds one. A frame slot is taken
        // only after the quad is written, as its state starts with moved = false.
        if (slot) {
            _slotStale = false;
            takeFrameSlot();
        }
    }
    // Children are visited even when this sprite was clean, because a child may have moved on its
    // own.
    if (_hasChildren)
        for (const RefPtr<VLNode>& child : children())
            if (auto* sprite = dynamic_cast<VLSprite*>(child.get()))
                sprite->updateTransform();
}

void VLSprite::setDirtyRecursively(bool dirty) {
    // Before the marks are written, since giving back a slot overwrites both with the slot's own.
    leaveFrameSlot();
    _dirty = _recursiveDirty = dirty;
    if (_hasChildren)
        for (const RefPtr<VLNode>& child : children())
            if (auto* sprite = dynamic_cast<VLSprite*>(child.get()))
                sprite->setDirtyRecursively(true);
}

// Marks this sprite and the sprites above it, up to the batch. A sprite already marked ends the
// walk at once, which relies on its parents having been marked with it.
void VLSprite::setReorderChildDirtyRecursively() {
    if (isReorderChildDirty())
        return;
    setReorderChildDirty(true);
    for (VLNode* node = parent(); node && node != _batchNode; node = node->parent())
        if (auto* sprite = dynamic_cast<VLSprite*>(node))
            sprite->setReorderChildDirtyRecursively();
}

// ---- Node operations

void VLSprite::markMoved() {
    // _recursiveDirty means that the subtree is marked already, so repeated moves between two
    // updates cost one test. Outside a batch there is no atlas quad to bring up to date.
    if (_batchNode && !_recursiveDirty) {
        _recursiveDirty = _dirty = true;
        if (_hasChildren)
            setDirtyRecursively(true);
    }
}

void VLSprite::markTransformDirty() {
    // In this order only: giving back a slot replaces the marks with the slot's own, and would
    // wipe out one set just before.
    forgetShape();
    markMoved();
}

void VLSprite::setPosition(CGPoint position) {
    // A move leaves the remembered edges valid, so forgetShape() is not called, unlike in the
    // setters below.
    VLNodeRGBA::setPosition(position);
    // A sprite with a slot is a child of its batch: the parent pointer, in the line just written, leads to
    // the slot without reading any other line of the sprite.
    if (hasFrameSlot())
        static_cast<VLSpriteBatchNode*>(parent())->moveFrameSlot(parentSlot(), position);
    else
        markMoved();
}

void VLSprite::setRotation(float degrees) {
    // The base stores the value before the sprite is marked, as in each of the setters that
    // follow.
    VLNodeRGBA::setRotation(degrees);
    markTransformDirty();
}

void VLSprite::setRotationX(float degrees) {
    VLNodeRGBA::setRotationX(degrees);
    markTransformDirty();
}

void VLSprite::setRotationY(float degrees) {
    VLNodeRGBA::setRotationY(degrees);
    markTransformDirty();
}

void VLSprite::setSkewX(float degrees) {
    VLNodeRGBA::setSkewX(degrees);
    markTransformDirty();
}

void VLSprite::setSkewY(float degrees) {
    VLNodeRGBA::setSkewY(degrees);
    markTransformDirty();
}

void VLSprite::setScaleX(float scale) {
    VLNodeRGBA::setScaleX(scale);
    markTransformDirty();
}

void VLSprite::setScaleY(float scale) {
    VLNodeRGBA::setScaleY(scale);
    markTransformDirty();
}

void VLSprite::setScale(float scale) {
    VLNodeRGBA::setScale(scale);
    markTransformDirty();
}

void VLSprite::setVertexZ(float z) {
    // The edges do not contain z, but a frame slot holds a copy of it, so the slot must be left
    // here as well.
    VLNodeRGBA::setVertexZ(z);
    markTransformDirty();
}

void VLSprite::setAnchorPoint(CGPoint anchorPoint) {
    VLNodeRGBA::setAnchorPoint(anchorPoint);
    markTransformDirty();
}

void VLSprite::setContentSize(CGSize size) {
    VLNodeRGBA::setContentSize(size);
    // The anchor in points depends on the size, so the remembered shift is void. No mark is set;
    // setTextureRect(), which calls this, sets its own.
    forgetShape();
}

void VLSprite::setIgnoreAnchorPointForPosition(bool ignore) {
    VLNodeRGBA::setIgnoreAnchorPointForPosition(ignore);
    forgetShape();
}

void VLSprite::setVisible(bool visible) {
    VLNodeRGBA::setVisible(visible);
    // Marking reaches the children too, which take their hidden state from this sprite in
    // updateTransform().
    markTransformDirty();
}

void VLSprite::addChild(VLNode* child, int z, int tag) {
    auto* sprite = dynamic_cast<VLSprite*>(child);
    if (_batchNode && child) {
        // A batched sprite's subtree lives in the batch's atlas: only sprites fit, and only while there is
        // room for every quad of the subtree.
        if (!sprite) {
            Log::warning("VLSprite::addChild: a batched sprite takes only sprites as children");
            return;
        }
        // A child with a parent, or the sprite itself, is refused (and logged) by the node below.
        if (!child->parent() && child != this && !_batchNode->hasRoomFor(sprite))
            return;
    }
    // Read before the base call, which may set the mark itself.
    const bool wasReorderDirty = isReorderChildDirty();
    VLNodeRGBA::addChild(child, z, tag);
    if (!child || child->parent() != this)
        return;
    if (_batchNode) {
        _batchNode->appendChild(sprite);
        if (!wasReorderDirty) {
            // The mark may now be set on this sprite alone. It is cleared so that the recursive
            // call does not stop at its first test and the parents are marked as well.
            setReorderChildDirty(false);
            setReorderChildDirtyRecursively();
        }
    }
    // Its moves must now reach the child.
    leaveFrameSlot();
    _hasChildren = true;
}

void VLSprite::reorderChild(VLNode* child, int z) {
    if (!child || child->parent() != this || child->zOrder() == z)
        return;
    // The batch is told once: while the mark is set, further reorders here only change the child's
    // z.
    if (_batchNode && !isReorderChildDirty()) {
        setReorderChildDirtyRecursively();
        _batchNode->reorderBatch(true);
    }
    VLNodeRGBA::reorderChild(child, z);
}

void VLSprite::removeChild(VLNode* child, bool cleanup) {
    if (!child || child->parent() != this)
        return;
    // The child leaves the atlas while it is still linked here. The base call drops the list's
    // reference, which may be the last one.
    if (_batchNode)
        if (auto* sprite = dynamic_cast<VLSprite*>(child))
            _batchNode->removeSpriteFromAtlas(sprite);
    VLNodeRGBA::removeChild(child, cleanup);
    _hasChildren = !children().empty();
}

void VLSprite::removeAllChildrenWithCleanup(bool cleanup) {
    // As in removeChild(), the atlas goes first, while the list of children still exists to walk
    // through.
    if (_batchNode)
        for (const RefPtr<VLNode>& child : children())
            if (auto* sprite = dynamic_cast<VLSprite*>(child.get()))
                _batchNode->removeSpriteFromAtlas(sprite);
    VLNodeRGBA::removeAllChildrenWithCleanup(cleanup);
    _hasChildren = false;
}

void VLSprite::sortAllChildren() {
    if (!isReorderChildDirty())
        return;
    VLNodeRGBA::sortAllChildren();
    // The batch draws the whole subtree from one atlas, so the order has to be right at every
    // level. A plain sprite without the mark returns at once.
    if (_batchNode)
        for (const RefPtr<VLNode>& child : children())
            child->sortAllChildren();
    setReorderChildDirty(false);
}

void VLSprite::draw() {
    VLGLProgram* program = shaderProgram();
    if (!program)
        return;
    vlGLEnable(static_cast<unsigned>(glServerState()));
    program->use();
    program->setUniformsForBuiltins();
    vlGLBlendFunc(_blendFunc.src, _blendFunc.dst);
    VLTexture2D* tex = texture();
    vlGLBindTexture2D(tex ? tex->name() : 0);
    vlGLEnableVertexAttribs(kVLVertexAttribFlag_PosColorTex);
    // With no buffer bound, GL reads the pointers below as addresses in memory, here those of
    // _quad. With one bound it would take them as offsets into that buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    const auto* base = reinterpret_cast<const unsigned char*>(&_quad);
    constexpr GLsizei stride = sizeof(vlV3F_C4B_T2F);
    glVertexAttribPointer(kVLVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(vlV3F_C4B_T2F, vertices));
    glVertexAttribPointer(kVLVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(vlV3F_C4B_T2F, texCoords));
    // GL_TRUE maps the bytes 0 to 255 onto 0.0 to 1.0 for the shader.
    glVertexAttribPointer(kVLVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(vlV3F_C4B_T2F, colors));
    // The corners go out in the order in which Quad stores them. The first three and the last
    // three must each form one half of the rectangle, so reordering its fields would break the
    // shape.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    VLDirector::addDrawCalls(1);
}
