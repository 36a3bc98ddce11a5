#pragma once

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
// One atlas addresses at most VLTextureAtlas::kMaxCapacity quads (16-bit indices): a larger capacity is
// refused, and so is a sprite for which no room is left, each with a log line.
class VLSpriteBatchNode : public VLNode {
public:
    static constexpr unsigned kDefaultCapacity = 29;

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

private:
    // Grows until the atlas has a free slot at or beyond `index`; false when it cannot.
    bool makeRoomAt(std::uint32_t index);

    RefPtr<VLTextureAtlas> _textureAtlas;
    vlBlendFunc _blendFunc{1, 771};
    std::vector<RefPtr<VLSprite>> _descendants;
};
