#pragma once

#include "engine/core/base/VLTypes.h"
#include "engine/core/scene/VLNode.h"
#include "platform/core/RefPtr.h"

#include <string>

class VLParticleSystem;
class VLParticleSystemQuad;
class VLTexture2D;
class VLTextureAtlas;

// Draws the particles of several quad systems of one texture with a single draw call. It owns one texture
// atlas; each child system owns a contiguous block of its quads, `totalParticles` long from the system's
// `atlasIndex`, and writes its particles' quads straight into that block. The blocks follow the children's
// order, which is kept sorted by z order. The children are updated by the scheduler like any system but are
// never visited: the batch draws the atlas.
//
// One atlas addresses at most VLTextureAtlas::kMaxCapacity quads; a system that would take it beyond, a
// node that is not a quad system, and a system with another texture are refused with a log line.
class VLParticleBatchNode : public VLNode {
public:
    static constexpr unsigned kDefaultCapacity = 500;

    [[nodiscard]] static VLParticleBatchNode* batchNodeWithTexture(VLTexture2D* texture,
                                                                   unsigned capacity = kDefaultCapacity);
    [[nodiscard]] static VLParticleBatchNode* batchNodeWithFile(const std::string& file,
                                                                unsigned capacity = kDefaultCapacity);

    VLParticleBatchNode();
    ~VLParticleBatchNode() override;

    [[nodiscard]] bool initWithTexture(VLTexture2D* texture, unsigned capacity);
    [[nodiscard]] bool initWithFile(const std::string& file, unsigned capacity);

    using VLNode::addChild;
    void addChild(VLNode* child, int z, int tag) override;
    // The position the child was put at among the children.
    std::size_t addChildHelper(VLParticleSystem* child, int z, int tag);
    // The index of the first child whose z order is greater than z, or the child count.
    std::size_t searchNewPositionInChildrenForZ(int z) const;
    void reorderChild(VLNode* child, int z) override;
    void getCurrentIndex(std::size_t* oldIndex, std::size_t* newIndex, VLNode* child, int z) const;
    void removeChild(VLNode* child, bool cleanup = true) override;
    void removeChildAtIndex(std::size_t index, bool cleanup);
    void removeAllChildrenWithCleanup(bool cleanup) override;
    // Opens a block of the child's size at `index` of the atlas and renumbers the children; false when the
    // atlas cannot grow to take it.
    bool insertChild(VLParticleSystem* child, unsigned index);
    void updateAllAtlasIndexes();
    // Collapses one quad, so that it draws nothing.
    void disableParticle(unsigned particleIndex);
    bool increaseAtlasCapacityTo(unsigned quantity);

    void draw() override;
    void visit() override;

    VLTexture2D* texture() const;
    void setTexture(VLTexture2D* texture);
    void updateBlendFunc();
    VLTextureAtlas* textureAtlas() const { return _textureAtlas.get(); }
    void setTextureAtlas(VLTextureAtlas* atlas);
    vlBlendFunc blendFunc() const { return _blendFunc; }
    void setBlendFunc(vlBlendFunc blendFunc) { _blendFunc = blendFunc; }

private:
    // Whether the children's z orders are in order (they may not be after a child's own setZOrder).
    bool childrenSorted() const;
    std::size_t indexOfChild(const VLNode* child) const;

    RefPtr<VLTextureAtlas> _textureAtlas;
    vlBlendFunc _blendFunc{1, 771};
};
