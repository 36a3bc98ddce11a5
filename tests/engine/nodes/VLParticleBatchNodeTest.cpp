/*
 * Checks that particle systems sharing a texture can live in one batch, each writing its quads to
 * a contiguous block of the batch's atlas. Adding, removing or reordering a child renumbers the
 * blocks so that they follow child order without gaps, and the quads move with them. A system
 * gives up its own quads and vertex buffer on entry and gets them back when it leaves. The tests
 * drive update() by hand to fill the blocks, then read the atlas, the particle records or the
 * drawn frame.
 */
#include "engine/nodes/VLParticleBatchNode.h"

#include "SpriteTestSupport.h"
#include "engine/core/textures/VLTextureAtlas.h"
#include "engine/nodes/VLParticleSystemQuad.h"
#include "engine/nodes/VLSpriteBatchNode.h"
#include "platform/core/Random.h"

#include <GLES2/gl2.h>
#include <vector>

namespace {

class VLParticleBatchNodeTest : public SpriteTest {
protected:
    void SetUp() override {
        SpriteTest::SetUp();
        // A fixed seed makes the random part of each emission repeat from run to run.
        platform::Random::shared().seed(5);
        _texture = VLTextureCache::sharedTextureCache()->addImage(writeQuadrants("sheet.png", 16, 16));
        ASSERT_NE(_texture, nullptr);
    }

    // Builds a system whose pool fills at once: at 1000 particles a second, a 0.01 s update has
    // about ten due, more than the small pools used here hold. The particles live 10 s and stay 4
    // points wide, so a quad's left edge lies 2 points left of its particle. The result is
    // autoreleased, so a test that drains the pool must have another owner for it.
    VLParticleSystemQuad* system(unsigned pool) {
        VLParticleSystemQuad* s = VLParticleSystemQuad::particleWithTotalParticles(pool);
        s->setDuration(-1);
        s->setLife(10);
        s->setEmissionRate(1000);
        s->setStartSize(4);
        s->setEndSize(-1);
        s->setStartColor({1, 1, 1, 1});
        s->setEndColor({1, 1, 1, 1});
        s->setTexture(_texture);
        return s;
    }

    // Lists the first atlas slot of each child in child order. The cast is unchecked and relies on
    // the batch accepting particle systems only.
    static std::vector<unsigned> atlasIndexes(const VLParticleBatchNode* batch) {
        std::vector<unsigned> out;
        for (const RefPtr<VLNode>& child : batch->children())
            out.push_back(static_cast<const VLParticleSystem*>(child.get())->atlasIndex());
        return out;
    }

    VLTexture2D* _texture = nullptr;
};

TEST_F(VLParticleBatchNodeTest, SystemsTakeBlocksOfTheAtlasInZOrder) {
    VLParticleBatchNode* batch = VLParticleBatchNode::batchNodeWithTexture(_texture, 10);
    VLParticleSystemQuad* a = system(20);
    VLParticleSystemQuad* b = system(30);
    VLParticleSystemQuad* c = system(20);
    batch->addChild(a, 0);
    batch->addChild(b, 0);
    batch->addChild(c, 0);
    // Each block starts where the one before it ends: 0, then 0 + 20, then 20 + 30. The 70 quads
    // exceed the requested capacity of 10, so the atlas has to grow on the way.
    EXPECT_EQ(atlasIndexes(batch), (std::vector<unsigned>{0, 20, 50}));
    EXPECT_EQ(batch->textureAtlas()->totalQuads(), 70u);
    EXPECT_GE(batch->textureAtlas()->capacity(), 70u);
    EXPECT_TRUE(a->quads().empty()) << "a system in a batch owns no quads";
    EXPECT_EQ(a->vertexBuffer(), 0u);

    VLParticleSystemQuad* front = system(5);
    batch->addChild(front, -1);
    EXPECT_EQ(batch->children().front().get(), front);
    // The five quads of the new first child push the other blocks up by 5: 0, 20, 50 become 5, 25,
    // 55.
    EXPECT_EQ(atlasIndexes(batch), (std::vector<unsigned>{0, 5, 25, 55}));

    const unsigned capacity = batch->textureAtlas()->capacity();
    batch->removeChild(b, true);
    // With the 30 quads of b gone, c closes the gap and moves from 55 to 25. The total drops from
    // 75 to 45 while the capacity stays as it was.
    EXPECT_EQ(atlasIndexes(batch), (std::vector<unsigned>{0, 5, 25}));
    EXPECT_EQ(batch->textureAtlas()->totalQuads(), 45u);
    EXPECT_EQ(batch->textureAtlas()->capacity(), capacity);
    // b can still be read here because the autorelease pool keeps it alive after the batch lets
    // go.
    EXPECT_EQ(b->batchNode(), nullptr);
    EXPECT_EQ(b->quads().size(), 30u) << "it took back quads of its own";
}

TEST_F(VLParticleBatchNodeTest, BothBatchKindsDescribeThemselvesByClassAndTag) {
    VLNode* batches[] = {VLParticleBatchNode::batchNodeWithTexture(_texture),
                         VLSpriteBatchNode::batchNodeWithTexture(_texture)};
    const char* names[] = {"<VLParticleBatchNode = ", "<VLSpriteBatchNode = "};
    for (int i = 0; i < 2; ++i) {
        batches[i]->setTag(7);
        const std::string text = batches[i]->description();
        // rfind with start position 0 can match only at the very beginning, which makes it a
        // prefix test.
        EXPECT_EQ(text.rfind(names[i], 0), 0u) << text;
        EXPECT_TRUE(text.ends_with(" | Tag = 7>")) << text;
    }
}

TEST_F(VLParticleBatchNodeTest, ReorderingMovesTheSystemsQuads) {
    VLParticleBatchNode* batch = VLParticleBatchNode::batchNodeWithTexture(_texture);
    VLParticleSystemQuad* a = system(2);
    VLParticleSystemQuad* b = system(3);
    batch->addChild(a, 0);
    batch->addChild(b, 1);
    a->setPosition({100, 0});
    a->update(0.01f);
    ASSERT_EQ(a->particleCount(), 2u);
    // a's particles sit around x = 100 in the batch's space.
    EXPECT_NEAR(batch->textureAtlas()->quads()[0].bl.vertices.x, 98, 1e-3f);

    batch->reorderChild(a, 2);
    EXPECT_EQ(batch->children().back().get(), a);
    EXPECT_EQ(atlasIndexes(batch), (std::vector<unsigned>{0, 3}));
    // a now follows the three quads of b, so its two quads must have been carried from slots 0 and
    // 1 to slots 3 and 4. No update runs in between, so only a move of the data can put them
    // there.
    EXPECT_NEAR(batch->textureAtlas()->quads()[3].bl.vertices.x, 98, 1e-3f);
    EXPECT_NEAR(batch->textureAtlas()->quads()[4].bl.vertices.x, 98, 1e-3f);

    b->setZOrder(5); // through the node's own setter
    EXPECT_EQ(batch->children().back().get(), b);
    // The node's setter has to reach the batch as well; otherwise the z order would change while
    // the blocks stayed put. b goes last, so a returns to slot 0 and b starts at 2.
    EXPECT_EQ(atlasIndexes(batch), (std::vector<unsigned>{0, 2}));
    EXPECT_NEAR(batch->textureAtlas()->quads()[0].bl.vertices.x, 98, 1e-3f);
}

TEST_F(VLParticleBatchNodeTest, ADeadParticlesQuadIsCollapsedAndItsSlotStaysWithTheFreeRecord) {
    VLParticleBatchNode* batch = VLParticleBatchNode::batchNodeWithTexture(_texture);
    // Takes slots 0 to 3, so the system under test starts at 4 and its local indexes differ from
    // atlas positions.
    batch->addChild(system(4));
    VLParticleSystemQuad* s = system(3);
    s->setPosition({10, 10});
    batch->addChild(s);
    s->update(0.01f);
    ASSERT_EQ(s->particleCount(), 3u);
    // Less than the next 0.01 s step, so exactly this particle dies in it. The zero emission rate
    // keeps a new particle from taking the freed record in the same update.
    s->particles()[0].timeToLive = 0.001f;
    s->setEmissionRate(0);
    s->update(0.01f);
    ASSERT_EQ(s->particleCount(), 2u);
    const VLTextureAtlas::Quad& dead = batch->textureAtlas()->quads()[4 + 0];
    EXPECT_EQ(dead.tl.vertices.x, 0.0f);
    EXPECT_EQ(dead.br.vertices.y, 0.0f);
    // The last live record moved into slot 0 but keeps writing its own quad (2); the free record holds 0.
    EXPECT_EQ(s->particles()[0].atlasIndex, 2u);
    EXPECT_EQ(s->particles()[1].atlasIndex, 1u);
    // The three records still hold 0, 1 and 2 once each. If an index were lost or doubled, a later
    // particle would write over the quad of a live one.
    EXPECT_EQ(s->particles()[2].atlasIndex, 0u);
    // Block start 4 plus the record's own index 2, at x = 10 - 2 = 8.
    EXPECT_NEAR(batch->textureAtlas()->quads()[4 + 2].bl.vertices.x, 8, 1e-3f);
}

TEST_F(VLParticleBatchNodeTest, ThreeSystemsDrawInOneCall) {
    VLParticleBatchNode* batch = VLParticleBatchNode::batchNodeWithTexture(_texture);
    VLGLShim::resetCounts();
    // The counter keeps running, so the test compares differences and not absolute values.
    std::uint32_t before = VLDirector::drawCallCount();
    batch->visit();
    EXPECT_EQ(VLDirector::drawCallCount(), before) << "no quads in use: no draw call";
    EXPECT_EQ(calls(VLGLShim::Call::UseProgram), 0u);

    for (float x : {16.0f, 32.0f, 48.0f}) {
        VLParticleSystemQuad* s = system(10);
        s->setPosition({x, 32});
        batch->addChild(s);
        s->update(0.005f);
    }
    before = VLDirector::drawCallCount();
    batch->visit();
    EXPECT_EQ(VLDirector::drawCallCount(), before + 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const std::vector<std::uint8_t> frame = readFrame();
    // With a size of 4 the particles cover x = 14 to 18, 30 to 34 and 46 to 50, which leaves x =
    // 24 as background.
    for (int x : {16, 32, 48}) {
        const Pixel p = at(frame, 64, x, 32);
        EXPECT_GT(p[0] + p[1] + p[2], 200) << "a particle at x = " << x;
    }
    EXPECT_EQ(at(frame, 64, 24, 32), (Pixel{0, 0, 0, 255})) << "between the particles";
}

TEST_F(VLParticleBatchNodeTest, TheFirstChildGivesTheBlendAndLeavingGivesTheBatchTexture) {
    VLParticleBatchNode* batch = VLParticleBatchNode::batchNodeWithTexture(_texture);
    VLParticleSystemQuad* additive = system(2);
    additive->setBlendAdditive(true);
    batch->addChild(additive);
    VLParticleSystemQuad* plain = system(2);
    batch->addChild(plain);
    // The second system is not additive, yet the batch keeps the blend it took from the first.
    EXPECT_EQ(batch->blendFunc(), (vlBlendFunc{GL_SRC_ALPHA, GL_ONE}));

    // Made without the helper, so it is never given a texture. The batch accepts it and hands over
    // its own texture when the system leaves to draw for itself.
    VLParticleSystemQuad* bare = VLParticleSystemQuad::particleWithTotalParticles(2);
    batch->addChild(bare);
    batch->removeChild(bare, true);
    EXPECT_EQ(bare->texture(), _texture);
    EXPECT_NE(bare->vertexBuffer(), 0u);
}

TEST_F(VLParticleBatchNodeTest, RefusesWhatItCannotDraw) {
    VLParticleBatchNode* batch = VLParticleBatchNode::batchNodeWithTexture(_texture);
    VLNode* node = VLNode::node();
    batch->addChild(node);
    EXPECT_EQ(node->parent(), nullptr);

    VLTexture2D* other = VLTextureCache::sharedTextureCache()->addImage(writeQuadrants("other.png", 8, 8));
    VLParticleSystemQuad* foreign = system(2);
    foreign->setTexture(other);
    batch->addChild(foreign);
    EXPECT_EQ(foreign->parent(), nullptr);

    // A quad has four vertices, so the size of the index type limits how many quads one atlas can
    // address. This system uses up the allowance alone, and even a pool of one is then refused.
    VLParticleSystemQuad* big = system(VLParticleSystem::kMaxParticles);
    batch->addChild(big);
    EXPECT_EQ(big->parent(), batch);
    VLParticleSystemQuad* more = system(1);
    batch->addChild(more);
    EXPECT_EQ(more->parent(), nullptr) << "the atlas would pass what 16-bit indices reach";

    // A new size would shift the blocks behind this one, so the call leaves the pool as it is.
    big->setTotalParticles(10);
    EXPECT_EQ(big->totalParticles(), VLParticleSystem::kMaxParticles) << "a block's size is fixed in a batch";
}

TEST_F(VLParticleBatchNodeTest, ASystemThatRemovesItselfLeavesTheBatchInOrder) {
    // Held by a RefPtr because the test drains the autorelease pool, which would otherwise destroy
    // the batch.
    RefPtr<VLParticleBatchNode> batch = VLParticleBatchNode::batchNodeWithTexture(_texture);
    VLParticleSystemQuad* first = system(2);
    VLParticleSystemQuad* last = system(3);
    batch->addChild(first);
    batch->addChild(last);
    // A weak reference shows when the system is destroyed without keeping it alive.
    WeakRef<VLParticleSystemQuad> finishing = system(4);
    finishing.get()->setLife(0.1f);
    finishing.get()->setDuration(0.01f);
    finishing.get()->setAutoRemoveOnFinish(true);
    batch->addChild(finishing.get(), 0);
    batch->reorderChild(finishing.get(), -1);
    // After the move to the front its four quads come first, then first at 4 and last at 4 + 2 =
    // 6.
    EXPECT_EQ(atlasIndexes(batch.get()), (std::vector<unsigned>{0, 4, 6}));
    _pool.drain(); // the batch is now its only owner
    ASSERT_TRUE(finishing);
    // 0.02 s passes the duration of 0.01 s and ends emission, but the particles live 0.1 s, so the
    // system must stay until the next update.
    finishing.get()->update(0.02f);
    ASSERT_TRUE(finishing);
    finishing.get()->update(0.2f); // every particle dies: the system takes itself out, and is gone
    EXPECT_FALSE(finishing);
    EXPECT_EQ(atlasIndexes(batch.get()), (std::vector<unsigned>{0, 2}));
    EXPECT_EQ(batch->textureAtlas()->totalQuads(), 5u);
    // The remaining systems must go on writing inside their renumbered blocks, 0 to 1 and 2 to 4.
    first->update(0.01f);
    last->update(0.01f);
    EXPECT_EQ(last->particleCount(), 3u);
}

TEST_F(VLParticleBatchNodeTest, ASystemThatOutlivesItsBatchKeepsWorking) {
    RefPtr<VLParticleSystemQuad> kept;
    {
        VLParticleBatchNode* batch = VLParticleBatchNode::batchNodeWithTexture(_texture);
        kept = system(3);
        batch->addChild(kept.get());
        // Destroys the batch, which only the pool owned, while kept holds its child. The batch has
        // to clear the child's back pointer as it goes, or the update below would write through a
        // dead atlas.
        _pool.drain();
    }
    EXPECT_EQ(kept->batchNode(), nullptr);
    kept->update(0.01f);
    EXPECT_EQ(kept->particleCount(), 3u);
    kept.reset();
}

} // namespace
