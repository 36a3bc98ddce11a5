/*
 * Compares a physics sprite with a plain one in the same batch. Both are moved through the base
 * class setter, which does not mark a sprite as changed, and the atlas quads show which of them
 * was written again. The physics sprite stays dirty after each visit, so it follows a position
 * that was changed without notice.
 */
#include "engine/nodes/VLPhysicsSprite.h"

#include "SpriteTestSupport.h"
#include "engine/core/textures/VLTextureAtlas.h"
#include "engine/nodes/VLSpriteBatchNode.h"

#include <cstring>

namespace {

using VLPhysicsSpriteTest = SpriteTest;

TEST_F(VLPhysicsSpriteTest, QuadIsRewrittenAtEveryTransformUpdate) {
    VLTexture2D* texture =
        VLTextureCache::sharedTextureCache()->addImage(writeQuadrants("sheet.png", 16, 16));
    ASSERT_NE(texture, nullptr);
    VLSpriteBatchNode* batch = VLSpriteBatchNode::batchNodeWithTexture(texture);
    auto plain = RefPtr<VLSprite>::make();
    auto physics = RefPtr<VLPhysicsSprite>::make();
    ASSERT_TRUE(plain->initWithTexture(texture, {{0, 0}, {4, 4}}));
    ASSERT_TRUE(physics->initWithTexture(texture, {{0, 0}, {4, 4}}));
    batch->addChild(plain.get());
    batch->addChild(physics.get());
    batch->visit();
    EXPECT_FALSE(plain->dirty());
    EXPECT_TRUE(physics->dirty()) << "even right after its quad was written";

    // Moved the way a body moves it: behind the sprite's back, without marking it.
    for (VLSprite* sprite : {plain.get(), static_cast<VLSprite*>(physics.get())})
        sprite->VLNode::setPosition({20, 30});
    batch->visit();
    const VLSprite::Quad* quads = batch->textureAtlas()->quads();
    EXPECT_FLOAT_EQ(quads[plain->atlasIndex()].bl.vertices.x, -2) << "a plain sprite keeps its old quad";
    // A 4 x 4 sprite centred on (20, 30) has its bottom left at (18, 28). The plain one still
    // shows 0 - 2 = -2.
    EXPECT_FLOAT_EQ(quads[physics->atlasIndex()].bl.vertices.x, 18);
    EXPECT_FLOAT_EQ(quads[physics->atlasIndex()].bl.vertices.y, 28);

    // This must be a copy, since the next visit writes into the same atlas memory.
    const VLSprite::Quad before = quads[physics->atlasIndex()];
    physics->setIgnoreBodyRotation(true);
    EXPECT_TRUE(physics->ignoreBodyRotation());
    batch->visit();
    EXPECT_EQ(std::memcmp(&before, &quads[physics->atlasIndex()], sizeof before), 0)
        << "the flag changes nothing in the drawing";
}

} // namespace
