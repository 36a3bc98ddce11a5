#pragma once

#include "engine/core/base/VLTypes.h"
#include "engine/core/scene/VLNodeRGBA.h"

#include <cstdint>
#include <new>
#include <string>

class VLSpriteBatchNode;
class VLSpriteFrame;
class VLTexture2D;
class VLTextureAtlas;

namespace platform {
class PngImage;
}

// The node that shows one textured rectangle: a rectangle of a texture (possibly stored turned by 90
// degrees), flips, a colour and an opacity. Standalone it draws itself with one draw call; inside a sprite
// batch node it never draws, but keeps one quad in the batch's atlas, rewritten only while it is dirty.
//
// Subclasses override init(), initWithFile(), setVisible(), setColor(), setOpacity(),
// updateDisplayedOpacity(), texture() and dirty(); the sprite itself reaches those only through the virtual
// calls, so that a subclass returning true from dirty() has its quad rewritten every frame.
//
// A batched sprite of this very class whose transform is plain and that has no children keeps, after a full
// transform update, its moving state in a slot of the batch (VLSpriteBatchNode::FrameSlot): while it holds
// the slot, its moves and its dirty flag live there, and the batch rewrites its quad from the slot alone.
// Every other change gives the slot back first, with the dirty flag it held.
class VLSprite : public VLNodeRGBA {
public:
    // A plain sprite's memory comes from a pool of sprite-sized blocks on huge pages (VLBlockPool), so that
    // a frame moving thousands of them misses the translation cache far less; subclasses of another size
    // come from the heap, and so does everything under the sanitizers, which watch only the heap.
    static void* operator new(std::size_t size, std::align_val_t alignment);
    static void operator delete(void* p, std::size_t size, std::align_val_t alignment);

    using Quad = vlV3F_C4B_T2F_Quad;
    static constexpr std::uint32_t kInvalidIndex = 0xFFFFFFFF;

    [[nodiscard]] static VLSprite* spriteWithTexture(VLTexture2D* texture);
    [[nodiscard]] static VLSprite* spriteWithTexture(VLTexture2D* texture, CGRect rect);
    // Null when the image cannot be loaded.
    [[nodiscard]] static VLSprite* spriteWithFile(const std::string& file);
    [[nodiscard]] static VLSprite* spriteWithFile(const std::string& file, CGRect rect);
    [[nodiscard]] static VLSprite* spriteWithSpriteFrame(VLSpriteFrame* frame);
    // Null when the shared sprite-frame cache has no such frame.
    [[nodiscard]] static VLSprite* spriteWithSpriteFrameName(const std::string& name);
    [[nodiscard]] static VLSprite* spriteWithCGImage(const platform::PngImage* image, const std::string& key);

    VLSprite();
    ~VLSprite() override;

    // The initialisers of the factories; false when the sprite cannot be made.
    [[nodiscard]] virtual bool init();
    [[nodiscard]] bool initWithTexture(VLTexture2D* texture);
    [[nodiscard]] bool initWithTexture(VLTexture2D* texture, CGRect rect);
    // The designated initialiser.
    [[nodiscard]] virtual bool initWithTexture(VLTexture2D* texture, CGRect rect, bool rotated);
    [[nodiscard]] virtual bool initWithFile(const std::string& file);
    [[nodiscard]] bool initWithFile(const std::string& file, CGRect rect);
    [[nodiscard]] bool initWithSpriteFrame(VLSpriteFrame* frame);
    // An unknown name gives a sprite without texture (and one log line naming the frame).
    [[nodiscard]] bool initWithSpriteFrameName(const std::string& name);
    [[nodiscard]] bool initWithCGImage(const platform::PngImage* image, const std::string& key);

    std::string description() const override;

    // ---- Frame and rectangle

    void setTextureRect(CGRect rect);
    void setTextureRect(CGRect rect, bool rotated, CGSize untrimmedSize);
    void setVertexRect(CGRect rect) {
        _rect = rect;
        forgetShape();
    }
    void setTextureCoords(CGRect rect);
    void setDisplayFrame(VLSpriteFrame* frame);
    // Frame `index` of the named animation of the shared animation cache; an unknown name or an index
    // beyond the frames changes nothing (with a log line).
    void setDisplayFrameWithAnimationName(const std::string& animationName, std::size_t index);
    bool isFrameDisplayed(const VLSpriteFrame* frame) const;
    // A new autoreleased frame of what the sprite shows now.
    VLSpriteFrame* displayFrame() const;
    bool flipX() const { return _flipX; }
    void setFlipX(bool flip);
    bool flipY() const { return _flipY; }
    void setFlipY(bool flip);

    CGRect textureRect() const { return _rect; }
    bool textureRectRotated() const { return _rectRotated; }
    CGPoint offsetPosition() const { return _offsetPosition; }
    // The quad as drawn: in a batch, the corners in the batch's space as the last transform update wrote
    // them into the atlas.
    const Quad& quad() const;

    // ---- Texture and blending

    virtual VLTexture2D* texture() const { return _texture.get(); }
    // Ignored while batched: the batch's texture is drawn.
    virtual void setTexture(VLTexture2D* texture);
    void updateBlendFunc();
    vlBlendFunc blendFunc() const { return _blendFunc; }
    void setBlendFunc(vlBlendFunc blendFunc) { _blendFunc = blendFunc; }

    // ---- Colour

    void setColor(vlColor3B color) override;
    void updateDisplayedColor(vlColor3B parentColor) override;
    void setOpacity(std::uint8_t opacity) override;
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;
    void setOpacityModifyRGB(bool modify) override;
    bool doesOpacityModifyRGB() const override { return _opacityModifyRGB; }
    void updateColor();

    // ---- Batch membership (kept by VLSpriteBatchNode)

    VLSpriteBatchNode* batchNode() const { return _batchNode; }
    void setBatchNode(VLSpriteBatchNode* batchNode);
    VLTextureAtlas* textureAtlas() const { return _textureAtlas; }
    void setTextureAtlas(VLTextureAtlas* atlas) { _textureAtlas = atlas; }
    std::uint32_t atlasIndex() const { return _atlasIndex; }
    void setAtlasIndex(std::uint32_t index) {
        if (index != _atlasIndex) {
            leaveFrameSlot();
            _slotStale = true;
        }
        _atlasIndex = index;
    }
    virtual bool dirty() const;
    void setDirty(bool dirty);
    bool shouldBeHidden() const { return _shouldBeHidden; }
    CGAffineTransform transformToBatch() const;
    // Whether the batch keeps this sprite's moves in a slot of its own.
    bool hasFrameSlot() const { return parentSlot() != kNoParentSlot; }
    // Takes the moving state back from the batch's slot and frees the slot.
    void leaveFrameSlot() {
        if (hasFrameSlot())
            giveBackFrameSlot();
    }
    // Rewrites the quad in the atlas when dirty, then asks the children.
    virtual void updateTransform();
    // Asks the cache for what updateTransform reads first, for a pass that will reach this sprite soon.
    void prefetchTransform() const {
        __builtin_prefetch(this);
        __builtin_prefetch(&_dirty);
    }
    void setDirtyRecursively(bool dirty);
    void setReorderChildDirtyRecursively();

    // ---- Node operations

    void setPosition(CGPoint position) override;
    void setRotation(float degrees) override;
    void setRotationX(float degrees) override;
    void setRotationY(float degrees) override;
    void setSkewX(float degrees) override;
    void setSkewY(float degrees) override;
    void setScaleX(float scale) override;
    void setScaleY(float scale) override;
    void setScale(float scale) override;
    void setVertexZ(float z) override;
    void setAnchorPoint(CGPoint anchorPoint) override;
    void setContentSize(CGSize size) override;
    void setIgnoreAnchorPointForPosition(bool ignore) override;
    void setVisible(bool visible) override;

    using VLNode::addChild;
    // While batched only sprites can be children, and only while the batch has room for them.
    void addChild(VLNode* child, int z, int tag) override;
    void reorderChild(VLNode* child, int z) override;
    void removeChild(VLNode* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void sortAllChildren() override;
    void draw() override;

    // ---- Older names, kept as forwarders
    // A sprite on the batch node's texture with the rectangle, then placed in that batch node.
    [[nodiscard,
      deprecated("use spriteWithTexture with the batch node's texture, then setBatchNode")]] static VLSprite*
    spriteWithBatchNode(VLSpriteBatchNode* batchNode, CGRect rect);
    [[nodiscard, deprecated("use initWithTexture with the batch node's texture, then setBatchNode")]] bool
    initWithBatchNode(VLSpriteBatchNode* batchNode, CGRect rect);
    [[deprecated("use displayFrame")]] VLSpriteFrame* displayedFrame() const { return displayFrame(); }

private:
    // The position setter's step: the quad (and those below) must be rewritten, the sprite's shape stays.
    void markMoved();
    // A change that the corners kept by the last full update do not follow.
    void forgetShape();
    void giveBackFrameSlot();
    // After a full transform update: a plain sprite hands its moving state to the batch.
    void takeFrameSlot();
    // The other transform setters' common step: the quad (and those below) must be rewritten from scratch.
    void markTransformDirty();
    // The quad's corners in the sprite's own space.
    void writeLocalPositions();
    // The batched quad's corners in the batch's space (none while hidden), and with `whole` its colours and
    // texture coordinates too.
    void writeBatchQuad(Quad& quad, bool whole) const;
    // After a full transform update: keeps the corners and the translation's share besides the position
    // when the next position-only update can rebuild the quad from them alone.
    void learnShape();
    // The slot's colours and texture coordinates, from the sprite's own quad.
    void writeBatchColors(Quad& quad) const;
    void setTransformToBatch(const CGAffineTransform& t);

    // A batched sprite's per-frame fields first, together (see VLNode's fields): with the sprite aligned to a
    // cache line, what a move touches besides the node's position and what a moved sprite's update reads
    // share one line.
    alignas(64) bool _dirty = false;
    bool _recursiveDirty = false;
    bool _hasChildren = false;
    bool _shouldBeHidden = false;
    // The atlas slot may hold other colours or texture coordinates than the sprite's (a new slot, a new
    // rectangle): the next transform update writes the whole quad, not only its corners.
    bool _slotStale = true;
    // Nothing but the position changed since the last full transform update, and that update found the
    // transform plain (a child of the batch, shown, neither turned nor leaning, its anchor not ignored):
    // the quad's edges are `_edgeX` and `_edgeY` moved by the translation, the position plus `_shift`, with
    // no other field of the sprite read.
    bool _shapeKnown = false;
    std::uint32_t _atlasIndex = kInvalidIndex;
    CGPoint _shift;
    // Left and right, bottom and top, less the translation.
    float _edgeX[2] = {}, _edgeY[2] = {};
    // The transform into the batch's space, split so that the part a move changes stays in this line.
    CGPoint _batchTranslation;
    VLTextureAtlas* _textureAtlas = nullptr;
    VLSpriteBatchNode* _batchNode = nullptr;
    float _batchLinear[4] = {1, 0, 0, 1};
    CGPoint _offsetPosition;
    CGRect _rect;
    // Standalone, the quad drawn; batched, the colours and texture coordinates of the one in the atlas.
    mutable Quad _quad;

    vlBlendFunc _blendFunc{1, 771};
    RefPtr<VLTexture2D> _texture;
    bool _rectRotated = false;
    CGPoint _unflippedOffsetPositionFromCenter;
    bool _opacityModifyRGB = true;
    bool _flipX = false;
    bool _flipY = false;
};
