/*
 * Checks that a sprite batch keeps its tree of sprites, its flat list of descendants and the quads
 * of its texture atlas in agreement. Adding, removing and reordering must keep the atlas indices
 * right at once, while drawing order and corner positions are compared after visit(), which brings
 * them up to date. The helpers work out the expected order and corners from the tree itself, and
 * two seeded random tests apply them after long runs of edits. Other tests cover capacity limits,
 * viewport widening, sprites leaving their batch, and the slots through which plain sprites move
 * without a full update.
 */
#include "engine/nodes/VLSpriteBatchNode.h"

#include "SpriteTestSupport.h"
#include "engine/core/textures/VLTextureAtlas.h"
#include "engine/nodes/VLSprite.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <random>

namespace {

// A quad's corners, each with the point of the sprite's rectangle that it shows.
std::array<std::pair<const vlV3F_C4B_T2F*, CGPoint>, 4> cornersOf(const VLSprite::Quad& q,
                                                                  const VLSprite* s) {
    // The rectangle is in the sprite's own points, before any transform. With an offset of (0, 0)
    // and a 4 x 4 texture rectangle, bl pairs with (0, 0) and tr with (4, 4). Flipping is left
    // out, as it must not move corners.
    const CGRect r{s->offsetPosition(), s->textureRect().size};
    return {{{&q.bl, {r.minX(), r.minY()}},
             {&q.br, {r.maxX(), r.minY()}},
             {&q.tr, {r.maxX(), r.maxY()}},
             {&q.tl, {r.minX(), r.maxY()}}}};
}

class VLSpriteBatchNodeTest : public SpriteTest {
protected:
    void SetUp() override {
        SpriteTest::SetUp();
        _texture = VLTextureCache::sharedTextureCache()->addImage(writeQuadrants("sheet.png", 16, 16));
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can use
        // the texture without checking it again.
        ASSERT_NE(_texture, nullptr);
    }

    VLSprite* sprite() { return VLSprite::spriteWithTexture(_texture, CGRect{{0, 0}, {4, 4}}); }

    // The sprites of the batch in drawing order: children of negative z, then the parent, then the rest.
    static void drawOrder(const VLNode* node, const VLSpriteBatchNode* batch,
                          std::vector<const VLSprite*>& out) {
        // This walk does not sort by z within either group but takes children() as it stands, so
        // the random tests call it after visit(). It uses nothing of the batch's own list, which
        // makes it an independent answer to compare with.
        for (const RefPtr<VLNode>& child : node->children())
            if (child->zOrder() < 0)
                drawOrder(child.get(), batch, out);
        // The batch is the root of the walk but has no quad. The cast requires each node below it
        // to be a sprite.
        if (node != batch)
            out.push_back(static_cast<const VLSprite*>(node));
        for (const RefPtr<VLNode>& child : node->children())
            if (child->zOrder() >= 0)
                drawOrder(child.get(), batch, out);
    }

    static std::vector<const VLSprite*> descendants(const VLSpriteBatchNode* batch) {
        std::vector<const VLSprite*> out;
        for (const RefPtr<VLSprite>& s : batch->descendants())
            out.push_back(s.get());
        return out;
    }

    static ::testing::AssertionResult indicesMatchPositions(const VLSpriteBatchNode* batch) {
        const auto& all = batch->descendants();
        // The counts are compared first, because a missing or surplus quad would make the index
        // comparison below meaningless.
        if (all.size() != batch->textureAtlas()->totalQuads())
            return ::testing::AssertionFailure()
                   << all.size() << " sprites but " << batch->textureAtlas()->totalQuads() << " quads";
        // Only numbering and ownership are checked here, not drawing order, so this must hold
        // right after an edit, before the next visit.
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i]->atlasIndex() != i || all[i]->batchNode() != batch)
                return ::testing::AssertionFailure()
                       << "entry " << i << " has index " << all[i]->atlasIndex();
        return ::testing::AssertionSuccess();
    }

    VLTexture2D* _texture = nullptr;
};

TEST_F(VLSpriteBatchNodeTest, TheAtlasGrowsByAThirdPlusOne) {
    VLSpriteBatchNode* batch = VLSpriteBatchNode::batchNodeWithTexture(_texture);
    for (int i = 0; i < 29; ++i)
        batch->addChild(sprite());
    // The default capacity holds 29 sprites exactly, so growth starts with the thirtieth.
    EXPECT_EQ(batch->textureAtlas()->capacity(), 29u);
    batch->addChild(sprite());
    // Growth adds a third to the capacity plus one: (29 + 1) * 4 / 3 = 40. The plus one matters
    // for the empty atlas below, where (0 + 1) * 4 / 3 is 1 in whole numbers, while a third of 0
    // would never grow.
    EXPECT_EQ(batch->textureAtlas()->capacity(), 40u);

    VLSpriteBatchNode* empty = VLSpriteBatchNode::batchNodeWithTexture(_texture, 0);
    empty->addChild(sprite());
    EXPECT_EQ(empty->textureAtlas()->capacity(), 1u);
}

TEST_F(VLSpriteBatchNodeTest, CapacityStopsAtWhatSixteenBitIndicesReach) {
    EXPECT_EQ(VLSpriteBatchNode::batchNodeWithTexture(_texture, VLTextureAtlas::kMaxCapacity + 1), nullptr);
    VLSpriteBatchNode* batch =
        VLSpriteBatchNode::batchNodeWithTexture(_texture, VLTextureAtlas::kMaxCapacity - 1);
    ASSERT_NE(batch, nullptr);
    // Filling the batch to one short of the limit leaves room for a single quad, which the next
    // two additions compete for.
    for (unsigned i = 0; i < VLTextureAtlas::kMaxCapacity - 1; ++i)
        batch->addChild(sprite());
    // The subtree needs two quads and is refused as a whole: adding the parent alone would leave a
    // child without a place in the atlas.
    VLSprite* withChild = sprite();
    withChild->addChild(sprite());
    batch->addChild(withChild);
    EXPECT_EQ(withChild->parent(), nullptr) << "two more quads do not fit";
    VLSprite* last = sprite();
    batch->addChild(last);
    EXPECT_EQ(last->parent(), batch);
    // Growing by a third from here would pass the limit, so the capacity has to stop at the limit
    // itself.
    EXPECT_EQ(batch->textureAtlas()->capacity(), VLTextureAtlas::kMaxCapacity);
    VLSprite* beyond = sprite();
    batch->addChild(beyond);
    EXPECT_EQ(beyond->parent(), nullptr);
    // A refused sprite must not keep a link to the batch, or later changes to it would look for a
    // quad it does not have.
    EXPECT_EQ(beyond->batchNode(), nullptr);
    EXPECT_TRUE(indicesMatchPositions(batch));
}

TEST_F(VLSpriteBatchNodeTest, AnEmptyBatchMakesNoGLCall) {
    VLSpriteBatchNode* batch = VLSpriteBatchNode::batchNodeWithTexture(_texture);
    // The counters are reset after the batch is made, so that calls from loading and creation do
    // not count. The draw counter is not reset, so its earlier value is kept for comparison.
    VLGLShim::resetCounts();
    const std::uint32_t drawsBefore = VLDirector::drawCallCount();
    batch->visit();
    EXPECT_EQ(calls(VLGLShim::Call::UseProgram), 0u);
    EXPECT_EQ(calls(VLGLShim::Call::BindTexture), 0u);
    EXPECT_EQ(VLDirector::drawCallCount(), drawsBefore);
}

TEST_F(VLSpriteBatchNodeTest, SpritesOverTheWindowsEdgesLandOnTheSamePixelsInTheWidenedViewport) {
    // More quads than one draw takes, at fractional places, many across the edges, some turned, scaled or
    // see-through.
    VLSpriteBatchNode* batch = VLSpriteBatchNode::batchNodeWithTexture(_texture, 400);
    std::mt19937 random(7);
    // Positions run from 8 points outside a 64 point window on one side to 8 points outside on the
    // other, so many of the 16 x 16 sprites cross an edge.
    std::uniform_real_distribution<float> place(-8, 72);
    for (int i = 0; i < 400; ++i) {
        VLSprite* s = VLSprite::spriteWithTexture(_texture, CGRect{{0, 0}, {16, 16}});
        s->setPosition({place(random), place(random)});
        if (i % 7 == 0)
            s->setRotation(float(i));
        // The scale takes the values 0.37, 1.37 and 2.37: sprite 5 gives 5 % 3 = 2 and so 2.37.
        // The intervals 7, 5 and 3 share no factor, so the changes also meet in combination, as on
        // sprite 105.
        if (i % 5 == 0)
            s->setScale(0.37f + float(i % 3));
        if (i % 3 == 0)
            s->setOpacity(150);
        batch->addChild(s);
    }
    // The first frame must really use the widened viewport, otherwise the test would compare two
    // frames drawn the same way.
    ASSERT_EQ(vlGLViewportWidening(), 8);
    batch->visit();
    const std::vector<std::uint8_t> widened = readFrame();

    // The next call sets the viewport directly through GL, so cached state must be dropped first
    // or later code would rely on values that no longer hold.
    vlGLInvalidateStateCache();
    glViewport(0, 0, 64, 64);
    vmGLMatrixMode(VM_GL_PROJECTION);
    vmGLLoadIdentity();
    vmMat4 ortho;
    // The projection covers exactly the 64 x 64 window that the viewport shows, so one point is
    // one pixel and no widening is in effect for the second frame.
    vmMat4OrthographicProjection(&ortho, 0, 64, 0, 64, -1024, 1024);
    vmGLMultMatrix(&ortho);
    vmGLMatrixMode(VM_GL_MODELVIEW);
    vmGLLoadIdentity();
    // Without this clear the first frame would remain beneath the see-through sprites and change
    // the second one.
    glClear(GL_COLOR_BUFFER_BIT);
    batch->visit();
    ASSERT_EQ(vlGLViewportWidening(), 1);
    const std::vector<std::uint8_t> plain = readFrame();
    // The frames must match byte for byte. Comparing inside EXPECT_TRUE keeps a failure to one
    // message instead of printing both frames.
    EXPECT_TRUE(widened == plain) << "the widened viewport moved pixels";
}

TEST_F(VLSpriteBatchNodeTest, ChildrenBelowZeroDrawBeforeTheirParent) {
    VLSpriteBatchNode* batch = VLSpriteBatchNode::batchNodeWithTexture(_texture);
    VLSprite* parent = sprite();
    batch->addChild(parent);
    VLSprite* front = sprite();
    VLSprite* back = sprite();
    // The parent already has its quad when the children arrive, and front is added before back.
    // The expected order therefore needs back to be placed ahead of both, which moves the parent
    // from index 0 to 1.
    parent->addChild(front, 1);
    parent->addChild(back, -1);
    batch->visit();
    EXPECT_EQ(descendants(batch), (std::vector<const VLSprite*>{back, parent, front}));
    EXPECT_TRUE(indicesMatchPositions(batch));
}

TEST_F(VLSpriteBatchNodeTest, RemovingASpriteTakesItsSubtreeAndRenumbersTheRest) {
    VLSpriteBatchNode* batch = VLSpriteBatchNode::batchNodeWithTexture(_texture);
    VLSprite* first = sprite();
    batch->addChild(first);
    VLSprite* child = sprite();
    first->addChild(child);
    child->addChild(sprite());
    VLSprite* later = sprite();
    batch->addChild(later);
    batch->visit();
    // The order is first, child, grandchild, later, with indices 0 to 3. Removing child takes two
    // quads out, so later moves from 3 to 1.
    ASSERT_EQ(later->atlasIndex(), 3u);

    // The extra reference keeps the removed sprite alive, so that its state can be read
    // afterwards.
    RefPtr<VLSprite> keep(child);
    first->removeChild(child);
    EXPECT_EQ(child->batchNode(), nullptr);
    // Removal cuts the subtree from the batch but leaves it whole: the grandchild keeps its parent
    // and loses only its batch.
    EXPECT_EQ(child->children()[0].get()->parent(), child);
    EXPECT_EQ(static_cast<VLSprite*>(child->children()[0].get())->batchNode(), nullptr);
    EXPECT_EQ(later->atlasIndex(), 1u);
    EXPECT_TRUE(indicesMatchPositions(batch));

    batch->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(first->batchNode(), nullptr);
    EXPECT_EQ(later->atlasIndex(), VLSprite::kInvalidIndex);
    EXPECT_EQ(batch->textureAtlas()->totalQuads(), 0u);
}

TEST_F(VLSpriteBatchNodeTest, AnInvisibleSpriteHidesItselfAndItsChildren) {
    VLSpriteBatchNode* batch = VLSpriteBatchNode::batchNodeWithTexture(_texture);
    VLSprite* parent = sprite();
    parent->setPosition({20, 20});
    VLSprite* child = sprite();
    child->setPosition({5, 5});
    parent->addChild(child);
    batch->addChild(parent);
    batch->visit();
    // The corner must be away from zero while the sprites are visible, so that the zeros checked
    // later are known to come from hiding.
    EXPECT_NE(batch->textureAtlas()->quads()[child->atlasIndex()].tr.vertices.x, 0);

    parent->setVisible(false);
    batch->visit();
    // The child's own visible flag is never changed. It has to be hidden because its parent is, so
    // both quads collapse to a point and draw nothing.
    for (const VLSprite* s : {parent, child}) {
        const VLSprite::Quad& q = batch->textureAtlas()->quads()[s->atlasIndex()];
        for (const vlV3F_C4B_T2F* corner : {&q.tl, &q.bl, &q.tr, &q.br})
            EXPECT_TRUE(corner->vertices.x == 0 && corner->vertices.y == 0) << "a degenerate quad";
        EXPECT_TRUE(s->shouldBeHidden());
    }
}

TEST_F(VLSpriteBatchNodeTest, ABatchedSpriteWithoutASlotOnlyMarksItselfDirty) {
    VLSpriteBatchNode* batch = VLSpriteBatchNode::batchNodeWithTexture(_texture);
    VLSprite* loose = sprite();
    // The sprite is told of its batch without being added to it, so it is batched but has no quad.
    // Changing its colour must then set the dirty flag and write nothing into the atlas.
    loose->setBatchNode(batch);
    loose->setColor({1, 2, 3});
    EXPECT_TRUE(loose->dirty());
    EXPECT_EQ(batch->textureAtlas()->totalQuads(), 0u);

    VLTexture2D* other = VLTextureCache::sharedTextureCache()->addImage(writeQuadrants("other.png", 8, 8));
    // One atlas draws with one texture, so a sprite that belongs to a batch must ignore a
    // different one.
    loose->setTexture(other);
    EXPECT_EQ(loose->texture(), _texture) << "a batched sprite keeps the batch's texture";

    // Asking the batch to drop a sprite that never got a quad leaves the atlas alone.
    batch->removeSpriteFromAtlas(loose);
    EXPECT_EQ(batch->textureAtlas()->totalQuads(), 0u);
    EXPECT_EQ(loose->batchNode(), nullptr);
}

TEST_F(VLSpriteBatchNodeTest, ASpriteOutlivingItsBatchForgetsIt) {
    RefPtr<VLSprite> survivor(sprite());
    {
        RefPtr<VLSpriteBatchNode> batch(VLSpriteBatchNode::batchNodeWithTexture(_texture));
        batch->addChild(survivor.get());
        // Leaving and joining again checks that the second stay is ended properly too, and that no
        // state is left from the first.
        survivor->removeFromParentAndCleanup(true);
        batch->addChild(survivor.get());
        // Draining the pool drops the references it still holds, so the RefPtr is the batch's last
        // owner and the end of this block destroys it. Without the drain the batch would live on
        // and the checks below would test nothing.
        _pool.drain();
    }
    // The batch is gone with its last reference; the sprite must not point at it.
    EXPECT_EQ(survivor->batchNode(), nullptr);
    EXPECT_EQ(survivor->textureAtlas(), nullptr);
}

// A sprite that only moves has its quad rebuilt from what its last full update kept; every other change to
// its transform, size, anchor or rectangle must still reach the quad once it moves again, and so must the
// moves of its parent reach a child. After every change and move the atlas holds the corners that the
// sprites' own transforms give.
TEST_F(VLSpriteBatchNodeTest, MovedSpritesKeepEveryOtherChangeToTheirShape) {
    VLSpriteBatchNode* batch = VLSpriteBatchNode::batchNodeWithTexture(_texture);
    VLSprite* plain = sprite();
    // The two scales differ, so a mix-up of the axes would show in the corners.
    plain->setScaleX(3.25f);
    plain->setScaleY(4.625f);
    VLSprite* child = sprite();
    child->setPosition({3, -2});
    plain->addChild(child, 1);
    batch->addChild(plain);
    auto expectQuads = [&](const char* change) {
        // The expected corners are worked out afresh from the nodes' transforms. For the child,
        // its own transform is applied first and the parent's second.
        const CGAffineTransform own = plain->nodeToParentTransform();
        const std::pair<const VLSprite*, CGAffineTransform> cases[] = {
            {plain, own}, {child, child->nodeToParentTransform().concat(own)}};
        for (const auto& [s, t] : cases) {
            const VLSprite::Quad& q = batch->textureAtlas()->quads()[s->atlasIndex()];
            for (const auto& [corner, local] : cornersOf(q, s)) {
                const CGPoint expected = t.apply(local);
                // The comparison is exact, not approximate: the shorter path for moves must give
                // the same floats as the full transform, so the order of its arithmetic matters.
                EXPECT_EQ(corner->vertices.x, expected.x) << change << (s == child ? ", the child" : "");
                EXPECT_EQ(corner->vertices.y, expected.y) << change << (s == child ? ", the child" : "");
                EXPECT_EQ(corner->vertices.z, s->vertexZ()) << change;
            }
        }
    };
    // The changes build on one another and are not undone unless a later entry does so: the flip
    // stays on to the end, while rotation and skew are set and then cleared. The first entry,
    // which changes nothing, tests a move alone.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"nothing", [] {}},
        {"content size",
         [&] {
             plain->setContentSize({10, 6});
         }},
        {"ignored anchor", [&] { plain->setIgnoreAnchorPointForPosition(true); }},
        {"anchor back", [&] { plain->setIgnoreAnchorPointForPosition(false); }},
        {"anchor point",
         [&] {
             plain->setAnchorPoint({0, 1});
         }},
        {"texture rect",
         [&] {
             plain->setTextureRect(CGRect{{4, 4}, {8, 4}});
         }},
        {"vertex rect",
         [&] {
             plain->setVertexRect(CGRect{{0, 0}, {2, 2}});
         }},
        {"flip", [&] { plain->setFlipX(true); }},
        {"scale", [&] { plain->setScale(0.5f); }},
        {"rotation", [&] { plain->setRotation(30); }},
        {"no rotation", [&] { plain->setRotation(0); }},
        {"skew", [&] { plain->setSkewX(10); }},
        {"no skew", [&] { plain->setSkewX(0); }},
        {"vertex z", [&] { plain->setVertexZ(2); }},
        {"shown again",
         [&] {
             // The visit while hidden turns the quad into zeros, so showing the sprite again has
             // to rebuild the corners in full and not shift the zeros.
             plain->setVisible(false);
             batch->visit();
             plain->setVisible(true);
         }},
    };
    float x = 10;
    for (const auto& [name, change] : changes) {
        change();
        // Values in braces are evaluated from left to right, so y uses the x just increased. The
        // first round moves to x 17.5 and y 17.5 / 3, and the second move of that round goes to
        // (18.75, -18.75).
        plain->setPosition({x += 7.5f, x / 3});
        batch->visit();
        expectQuads(name);
        // The next move finds the shape that this update kept.
        plain->setPosition({x += 1.25f, -x});
        batch->visit();
        expectQuads(name);
    }
}

// The corners every quad of the batch must hold after a visit: each sprite's rectangle through its own
// transform and those of its sprite ancestors, all zeros while it or an ancestor is hidden.
::testing::AssertionResult quadsFollowTheTree(const VLSpriteBatchNode* batch) {
    const auto& all = batch->descendants();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const VLSprite* s = all[i].get();
        // Nearest ancestor first, as a sprite applies its parent's transform into the batch.
        std::vector<const VLNode*> chain;
        bool hidden = false;
        // The climb starts at the sprite itself and stops at the batch, so the chain has at least
        // one entry and the batch's own transform stays out. One invisible node on the way hides
        // the sprite.
        for (const VLNode* n = s; n && n != batch; n = n->parent()) {
            chain.push_back(n);
            hidden = hidden || !n->visible();
        }
        // The composition starts at the outermost sprite and works inwards: for a child and its
        // parent, t is first the parent's transform and then the child's followed by the parent's.
        // With exact comparison the grouping counts, because another one can round differently.
        CGAffineTransform t = chain.back()->nodeToParentTransform();
        for (auto n = chain.rbegin() + 1; n != chain.rend(); ++n)
            t = (*n)->nodeToParentTransform().concat(t);
        const VLSprite::Quad& q = batch->textureAtlas()->quads()[s->atlasIndex()];
        for (const auto& [corner, local] : cornersOf(q, s)) {
            const CGPoint expected = hidden ? CGPoint{0, 0} : t.apply(local);
            const float z = hidden ? 0 : s->vertexZ();
            if (corner->vertices.x != expected.x || corner->vertices.y != expected.y ||
                corner->vertices.z != z)
                return ::testing::AssertionFailure()
                       << "quad " << i << " has (" << corner->vertices.x << ", " << corner->vertices.y << ", "
                       << corner->vertices.z << ") for (" << expected.x << ", " << expected.y << ", " << z
                       << ")" << (s->hasFrameSlot() ? ", moved through its slot" : "");
        }
        // The corners were compared above. This byte comparison also covers colours and texture
        // coordinates, and requires the sprite's own copy of the quad to match the one in the
        // atlas.
        if (std::memcmp(&q, &s->quad(), sizeof q) != 0)
            return ::testing::AssertionFailure() << "quad " << i << " is not the sprite's own";
    }
    return ::testing::AssertionSuccess();
}

// Only a plain child of the batch without children keeps its moves in the batch's slot; its dirty flag and
// its transform into the batch read the same as a sprite without a slot, and any other change gives the
// slot back.
TEST_F(VLSpriteBatchNodeTest, OnlyPlainChildrenMoveThroughTheBatchSlots) {
    // The class adds nothing, yet its type alone must keep it from getting a slot, since a
    // subclass could override what the short path skips.
    class Subclassed : public VLSprite {};
    VLSpriteBatchNode* batch = VLSpriteBatchNode::batchNodeWithTexture(_texture);
    VLSprite* plain = sprite();
    plain->setScale(2.5f);
    auto subclassed = RefPtr<Subclassed>::make();
    ASSERT_TRUE(subclassed->initWithTexture(_texture, CGRect{{0, 0}, {4, 4}}));
    VLSprite* parent = sprite();
    VLSprite* child = sprite();
    parent->addChild(child);
    VLSprite* turned = sprite();
    turned->setRotation(30);
    for (VLSprite* s : {plain, static_cast<VLSprite*>(subclassed.get()), parent, turned})
        batch->addChild(s);
    // Slots are looked at after a visit: this one leaves the scaled sprite with a slot, while the
    // subclass, the parent, its child and the rotated sprite have none.
    batch->visit();
    EXPECT_TRUE(plain->hasFrameSlot());
    for (const VLSprite* s : {static_cast<VLSprite*>(subclassed.get()), parent, child, turned})
        EXPECT_FALSE(s->hasFrameSlot()) << s->atlasIndex();

    const CGAffineTransform before = plain->transformToBatch();
    // The move marks the sprite dirty but does not touch its transform into the batch, which
    // changes in the next visit. Both must read the same as for a sprite without a slot.
    plain->setPosition({40, 50});
    EXPECT_TRUE(plain->dirty());
    EXPECT_EQ(plain->transformToBatch().tx, before.tx) << "the transform of the last update until the next";
    batch->visit();
    EXPECT_FALSE(plain->dirty());
    EXPECT_EQ(plain->transformToBatch().tx, plain->nodeToParentTransform().tx);
    EXPECT_TRUE(quadsFollowTheTree(batch));

    // A move the slot was not told of, then marked by hand, reaches the quad from the node's position.
    plain->VLNode::setPosition({7, 9});
    // Calling the VLNode version directly passes by the sprite's own setPosition, so nothing is
    // marked and the visit leaves the quad at its old place. Setting the dirty flag then makes the
    // next visit read the node's position.
    batch->visit();
    EXPECT_FALSE(quadsFollowTheTree(batch)) << "an unmarked move leaves the quad";
    plain->setDirty(true);
    batch->visit();
    EXPECT_TRUE(quadsFollowTheTree(batch));

    // A child takes the slot away: the parent's moves must reach it.
    plain->setPosition({12, 14});
    VLSprite* late = sprite();
    plain->addChild(late);
    EXPECT_FALSE(plain->hasFrameSlot());
    // The move to (12, 14) was made through the slot and not yet visited. Giving up the slot must
    // carry it over as a dirty flag, or it would be lost.
    EXPECT_TRUE(plain->dirty()) << "the move still due";
    batch->visit();
    // With a child present the parent moves by the full update, which has to place the child's
    // quad as well.
    plain->setPosition({30, 31});
    batch->visit();
    EXPECT_TRUE(quadsFollowTheTree(batch));
    EXPECT_FALSE(plain->hasFrameSlot());

    // Leaving the batch gives the slot back.
    batch->visit();
    EXPECT_TRUE(turned->hasFrameSlot() == false && subclassed->hasFrameSlot() == false);
    VLSprite* loner = sprite();
    batch->addChild(loner);
    batch->visit();
    ASSERT_TRUE(loner->hasFrameSlot());
    RefPtr<VLSprite> keep(loner);
    loner->removeFromParentAndCleanup(true);
    EXPECT_FALSE(loner->hasFrameSlot());
    EXPECT_FALSE(loner->dirty());
    // The sprite has left the batch, so this move must not write to the slot it once held, which
    // may by now stand for another quad. The checks that follow would show the damage.
    loner->setPosition({1, 1});
    EXPECT_TRUE(indicesMatchPositions(batch));
    batch->visit();
    EXPECT_TRUE(quadsFollowTheTree(batch));
}

// Random additions, removals, reorders and changes, and moves of many sprites every step, with a fixed
// seed: the slots that the batch keeps for moving sprites stay in step with the atlas, so after every visit
// each quad holds its sprite's corners.
TEST_F(VLSpriteBatchNodeTest, MovingSpritesStayInStepWithTheAtlasThroughRandomEdits) {
    VLSpriteBatchNode* batch = VLSpriteBatchNode::batchNodeWithTexture(_texture, 4);
    std::mt19937 random(20261213);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    // Positions are multiples of a quarter and an eighth, which floats hold exactly: x runs from 0
    // to 99.75 and y from -10 to 39.875.
    auto somewhere = [&] { return CGPoint{float(pick(400)) / 4, float(pick(400)) / 8 - 10}; };
    int slotted = 0;
    for (int step = 0; step < 500; ++step) {
        const auto& all = batch->descendants();
        // Of the twelve values, 0 to 3 add a sprite, 4 and 5 remove one, 6 and 7 reorder, and 8 to
        // 11 change visibility, shape, a hand-marked position or colour. An empty batch forces an
        // addition, so the null target is not used.
        const int op = all.empty() ? 0 : pick(12);
        VLSprite* target = all.empty() ? nullptr : all[pick(int(all.size()))].get();
        if (op < 4) {
            VLSprite* s = sprite();
            s->setPosition(somewhere());
            s->setScale(0.5f + float(pick(4)));
            // The z runs from -2 to 2, so children land on both sides of their parent and equal
            // values are common.
            const int z = pick(5) - 2;
            // Three in four additions go directly under the batch. That keeps many sprites
            // childless at the top level, the kind that may hold a slot, while the rest make
            // subtrees.
            if (all.empty() || pick(4) != 0)
                batch->addChild(s, z);
            else
                target->addChild(s, z);
        } else if (op < 6) {
            target->removeFromParentAndCleanup(true);
        } else if (op < 8) {
            target->parent()->reorderChild(target, pick(5) - 2);
        } else if (op == 8) {
            target->setVisible(pick(3) != 0);
        } else if (op == 9) {
            const int change = pick(4);
            // Three rotations in a row of choices include 0, so a sprite can turn and later become
            // plain again, which tests both losing and regaining the short path.
            if (change == 0)
                target->setRotation(float(pick(3) * 15));
            else if (change == 1)
                target->setAnchorPoint({float(pick(3)) / 2, 0.5f});
            else if (change == 2)
                target->setTextureRect(CGRect{{float(pick(8)), 0}, {float(1 + pick(8)), 4}});
            else
                target->setVertexZ(float(pick(3)));
        } else if (op == 10) {
            // Marking by hand reaches no child.
            if (target->children().empty()) {
                target->VLNode::setPosition(somewhere());
                target->setDirty(true);
            }
        } else {
            target->setColor({std::uint8_t(pick(256)), 128, 64});
        }
        // Every frame moves about a third of the sprites, some of them twice.
        for (std::size_t i = 0; i < all.size(); ++i)
            if (pick(3) == 0)
                all[i]->setPosition(pick(4) == 0 ? all[i]->position() : somewhere());
        // The numbering must be right before the visit, with moves still waiting, because the
        // visit uses it to find the quads.
        ASSERT_TRUE(indicesMatchPositions(batch)) << "after step " << step;
        batch->visit();
        std::vector<const VLSprite*> expected;
        drawOrder(batch, batch, expected);
        ASSERT_EQ(descendants(batch), expected) << "after step " << step;
        ASSERT_TRUE(indicesMatchPositions(batch)) << "after step " << step;
        ASSERT_TRUE(quadsFollowTheTree(batch)) << "after step " << step;
        // The atlas in memory can be right while the buffer sent to GL is out of date, so the
        // uploaded data is compared as well.
        ASSERT_TRUE(vertexBufferHolds(*batch->textureAtlas(), 0, batch->textureAtlas()->totalQuads()))
            << "after step " << step;
        for (const RefPtr<VLSprite>& s : all) {
            ASSERT_FALSE(s->dirty()) << "after step " << step;
            // The flag adds 0 or 1 for each sprite and step. The total is checked at the end so
            // that the test cannot pass merely because no sprite moved through a slot: 1000 over
            // 500 steps is two a step on average.
            slotted += s->hasFrameSlot();
        }
    }
    EXPECT_GT(slotted, 1000) << "the slots were hardly used";
}

// A frame in which only plain sprites move sends their corners alone, from the lowest moved quad to the
// highest, with the unmoved quads between them as they are.
TEST_F(VLSpriteBatchNodeTest, MovedCornersGoUpWithTheQuadsBetweenThem) {
    VLSpriteBatchNode* batch = VLSpriteBatchNode::batchNodeWithTexture(_texture, 8);
    // Position, depth and colour vary from sprite to sprite, so a corner written to the wrong quad
    // would not match by chance.
    for (int i = 0; i < 8; ++i) {
        VLSprite* s = sprite();
        s->setPosition({float(i * 10), float(i)});
        s->setVertexZ(float(i % 3));
        s->setColor({std::uint8_t(i * 30), 255, 0});
        batch->addChild(s);
    }
    batch->visit();
    batch->visit();
    const VLTextureAtlas& atlas = *batch->textureAtlas();
    // The test is about sending corners alone, so it stops here unless the atlas already keeps
    // them apart from the rest before the moves.
    ASSERT_TRUE(atlas.cornersApart());
    // The moved quads are not in ascending order, so the range must come from the lowest and
    // highest index, 2 to 6, and not from the first and last move. Quads 3 and 4 lie inside it
    // unmoved and must be sent with their current corners.
    for (const int moved : {6, 5, 2}) {
        VLSprite* s = batch->descendants()[moved].get();
        ASSERT_TRUE(s->hasFrameSlot());
        s->setPosition(s->position() + CGPoint{3, 4});
    }
    batch->visit();
    EXPECT_TRUE(quadsFollowTheTree(batch));
    // The check takes in all eight quads, including 0, 1 and 7 outside the range, which must still
    // hold what was sent earlier.
    EXPECT_TRUE(vertexBufferHolds(atlas, 0, 8));
}

// Random additions, removals and reorders at every depth, with a fixed seed: after each step the atlas
// index of every sprite is its position, and after each visit the atlas order is the drawing order and
// every quad in the atlas is its sprite's.
TEST_F(VLSpriteBatchNodeTest, AtlasOrderFollowsTheTreeThroughRandomEdits) {
    // A starting capacity of 4 makes the atlas grow during the run, so that growth is tested
    // together with the reordering.
    VLSpriteBatchNode* batch = VLSpriteBatchNode::batchNodeWithTexture(_texture, 4);
    std::mt19937 random(20261212);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    for (int step = 0; step < 600; ++step) {
        const auto& all = batch->descendants();
        // Half of the values add a sprite, two remove a subtree, two reorder and one changes
        // visibility.
        const int op = all.empty() ? 0 : pick(10);
        if (op < 5) {
            VLSprite* s = sprite();
            s->setPosition({float(pick(60)), float(pick(60))});
            const int z = pick(5) - 2;
            // Here two in three additions go under a random sprite, so the trees grow deep, unlike
            // in the test with moving sprites.
            if (all.empty() || pick(3) == 0)
                batch->addChild(s, z);
            else
                all[pick(int(all.size()))]->addChild(s, z);
        } else if (op < 7) {
            VLSprite* victim = all[pick(int(all.size()))].get();
            victim->removeFromParentAndCleanup(true);
        } else if (op < 9) {
            VLSprite* moved = all[pick(int(all.size()))].get();
            moved->parent()->reorderChild(moved, pick(5) - 2);
        } else {
            all[pick(int(all.size()))]->setVisible(pick(2) == 0);
        }
        ASSERT_TRUE(indicesMatchPositions(batch)) << "after step " << step;
        // Visiting on every third step lets several edits pile up before the order is settled,
        // while the index check above still runs after each one.
        if (step % 3 == 0) {
            batch->visit();
            std::vector<const VLSprite*> expected;
            drawOrder(batch, batch, expected);
            ASSERT_EQ(descendants(batch), expected) << "after step " << step;
            ASSERT_TRUE(indicesMatchPositions(batch));
            // The quads are compared in the order taken from the tree, so a right quad in the
            // wrong place fails too.
            for (std::size_t i = 0; i < expected.size(); ++i)
                ASSERT_EQ(std::memcmp(&batch->textureAtlas()->quads()[i], &expected[i]->quad(),
                                      sizeof(VLSprite::Quad)),
                          0)
                    << "quad " << i << " after step " << step;
        }
    }
}

} // namespace
