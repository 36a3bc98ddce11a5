#pragma once

#include "engine/core/base/VLLargeArrayAllocator.h"
#include "engine/core/base/VLTypes.h"
#include "engine/core/scene/VLNode.h"

#include <cstdint>
#include <string>
#include <vector>

class VLSprite;
class VLTexture2D;
class VLTextureAtlas;

// Draws any number of sprites of one texture with a single draw call. Every sprite below it (children and
// their sprite children, at any depth) keeps one quad in the batch's texture atlas; `descendants` lists them
// in atlas order, which the batch keeps equal to the tree's drawing order: children of negative z before
// their parent, then the parent, then the others. Children are not visited: each frame the batch asks its
// children to refresh the quads of dirty sprites and draws the atlas.
//
// A plain sprite (no subclass, no children, placed by position, scale and anchor alone) that only moves has
// its per-frame state in a dense array of the batch, indexed like the atlas: its moves write the slot, and
// the frame's pass walks the slots and the quads in step instead of visiting the sprites. A sprite takes a
// slot at the end of a full transform update and gives it back on any other change; see VLSprite.
//
// One atlas addresses at most VLTextureAtlas::kMaxCapacity quads (16-bit indices): a larger capacity is
// refused, and so is a sprite for which no room is left, each with a log line.
class VLSpriteBatchNode : public VLNode {
public:
    static constexpr unsigned kDefaultCapacity = 29;

    // The moving sprite's state that the frame's pass reads: where it moved, the corners about that point
    // and its depth; the translation that the last rewrite of its quad used. Which sprite holds the slot is
    // kept beside the slots, out of the lines that the moves and the pass stream through.
    struct FrameSlot {
        CGPoint position;
        CGPoint shift;
        // Left and right, bottom and top, less the translation.
        float edges[4];
        float z;
        bool moved;
        CGPoint translation;
    };

    [[nodiscard]] static VLSpriteBatchNode* batchNodeWithTexture(VLTexture2D* texture,
                                                                 unsigned capacity = kDefaultCapacity);
    [[nodiscard]] static VLSpriteBatchNode* batchNodeWithFile(const std::string& file,
                                                              unsigned capacity = kDefaultCapacity);

    VLSpriteBatchNode();
    ~VLSpriteBatchNode() override;

    [[nodiscard]] virtual bool init();
    [[nodiscard]] bool initWithFile(const std::string& file, unsigned capacity);
    [[nodiscard]] bool initWithTexture(VLTexture2D* texture, unsigned capacity);

    VLTextureAtlas* textureAtlas() const { return _textureAtlas.get(); }
    void setTextureAtlas(VLTextureAtlas* atlas);
    vlBlendFunc blendFunc() const { return _blendFunc; }
    void setBlendFunc(vlBlendFunc blendFunc) { _blendFunc = blendFunc; }
    VLTexture2D* texture() const;
    void setTexture(VLTexture2D* texture);
    void updateBlendFunc();
    // Every batched sprite in atlas order: entry i owns quad i.
    const std::vector<RefPtr<VLSprite>>& descendants() const { return _descendants; }

    // ---- Tree operations

    using VLNode::addChild;
    // Only sprites are taken, and only while the atlas has room for their whole subtree.
    void addChild(VLNode* child, int z, int tag) override;
    void reorderChild(VLNode* child, int z) override;
    void removeChild(VLNode* child, bool cleanup = true) override;
    void removeChildAtIndex(std::size_t index, bool cleanup);
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderBatch(bool reorder) { setReorderChildDirty(reorder); }
    void sortAllChildren() override;
    void visit() override;
    void draw() override;
    // The per-frame work of draw() short of drawing: the quads of dirty sprites rewritten in the atlas.
    void updateQuads();

    // ---- Atlas bookkeeping (for sprites and for subclasses that manage quads themselves)

    // Whether the atlas can take the sprite and every sprite below it.
    bool hasRoomFor(const VLSprite* sprite) const;
    // False (with a log line) when the atlas is full at its largest capacity.
    bool appendChild(VLSprite* sprite);
    bool insertChild(VLSprite* sprite, std::uint32_t index);
    void removeSpriteFromAtlas(VLSprite* sprite);
    // Grows the atlas by a third plus one quad, up to its largest capacity; false when already there.
    bool increaseAtlasCapacity();
    std::uint32_t rebuildIndexInOrder(VLSprite* parent, std::uint32_t index);
    std::uint32_t highestAtlasIndexInChild(VLSprite* sprite) const;
    std::uint32_t lowestAtlasIndexInChild(VLSprite* sprite) const;
    std::uint32_t atlasIndexForChild(VLSprite* sprite, int z) const;
    void updateAtlasIndex(VLSprite* sprite, std::uint32_t* currentIndex);
    void swap(std::uint32_t oldIndex, std::uint32_t newIndex);

    void insertQuadFromSprite(VLSprite* sprite, std::uint32_t index);
    void updateQuadFromSprite(VLSprite* sprite, std::uint32_t index);
    VLSpriteBatchNode* addSpriteWithoutQuad(VLSprite* sprite, std::uint32_t z, int tag);

    // ---- Moving sprites' slots (for VLSprite)

    // Gives the sprite the slot of its atlas index, filled with `state` (a sprite holding it gives it back
    // first); false when the slot is beyond the atlas or the sprite is not a child.
    bool takeFrameSlot(VLSprite* sprite, const FrameSlot& state);
    FrameSlot& frameSlot(std::uint32_t index) { return _frameSlots[index]; }
    const FrameSlot& frameSlot(std::uint32_t index) const { return _frameSlots[index]; }
    // Inlined into the sprites' moves.
    void moveFrameSlot(std::uint32_t index, CGPoint position) {
        FrameSlot& slot = _frameSlots[index];
        slot.position = position;
        slot.moved = true;
    }
    void releaseFrameSlot(std::uint32_t index);
    // Rewrites the slot's quad when it moved.
    void updateFrameSlot(std::uint32_t index);

private:
    // Grows until the atlas has a free slot at or beyond `index`; false when it cannot.
    bool makeRoomAt(std::uint32_t index);
    // One slot for each quad the atlas can hold.
    void fitFrameSlots();
    // The quads of moved slots, rewritten in place.
    void updateFrameSlots();

    RefPtr<VLTextureAtlas> _textureAtlas;
    vlBlendFunc _blendFunc{1, 771};
    std::vector<RefPtr<VLSprite>> _descendants;
    std::vector<FrameSlot, VLLargeArrayAllocator<FrameSlot>> _frameSlots;
    // The sprite holding each slot; null for a free one.
    std::vector<VLSprite*> _frameSlotOwners;
    // The corners of a run of the slots' quads on their way to the vertex buffer.
    std::vector<vlVertex3F> _runCorners;
    // Slots taken, and the end of the span that holds them all.
    std::uint32_t _takenFrameSlots = 0;
    std::uint32_t _frameSlotsEnd = 0;
};
