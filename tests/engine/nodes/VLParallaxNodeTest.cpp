/*
 * Checks how the parallax node places its children against its own absolute position and keeps one
 * record for each child. A child goes in through addChild with a z order, a ratio and an offset,
 * and visit() rewrites its position once the node has moved. The Layer helper counts those writes,
 * so a skipped repositioning can be told from one that lands on the same spot.
 */
#include "engine/nodes/VLParallaxNode.h"

#include "engine/core/EngineTest.h"
#include "engine/core/base/VLArray.h"
#include "engine/nodes/CGPointObject.h"

namespace {

using VLParallaxNodeTest = EngineTest;

// Counts position changes, to tell a repositioning visit from one that leaves the children alone.
class Layer : public VLNode {
public:
    void setPosition(CGPoint position) override {
        VLNode::setPosition(position);
        // Counted even when the value is unchanged, so a redundant write shows up too.
        ++moves;
    }
    int moves = 0;
};

TEST_F(VLParallaxNodeTest, ChildrenFollowTheNodeByTheirRatio) {
    auto world = RefPtr<VLNode>::make();
    VLParallaxNode* parallax = VLParallaxNode::node();
    world->addChild(parallax);
    auto near = RefPtr<Layer>::make(), far = RefPtr<Layer>::make(), sky = RefPtr<Layer>::make();
    parallax->addChild(near.get(), 2, {1, 1}, {10, 5});
    parallax->addChild(far.get(), 1, {0.5f, 0.25f}, {0, 100});
    parallax->addChild(sky.get(), 0, {0, 0}, {3, 4});
    EXPECT_EQ(parallax->children().size(), 3u);
    EXPECT_EQ(parallax->parallaxArray()->count(), 3u);

    // The node moved left by 40 inside a world moved down by 20: absolute position (-40, -20).
    parallax->setPosition({-40, 0});
    world->setPosition({0, -20});
    EXPECT_EQ(parallax->absolutePosition_(), (CGPoint{-40, -20}));
    parallax->visit();
    // On screen a child sits at absolute position + its own: offset + ratio x absolute position.
    EXPECT_EQ(near->position(), (CGPoint{10, 5})) << "ratio 1: moves with the node, at its offset";
    // The child's position is offset + ratio x absolute - absolute. For far, x is 0 - 20 + 40 = 20
    // and y is 100 - 5 + 20 = 115.
    EXPECT_EQ(far->position(), (CGPoint{20, 115})) << "ratio 0.5/0.25: half and a quarter of the movement";
    EXPECT_EQ(sky->position(), (CGPoint{43, 24})) << "ratio 0: stays at its offset on screen";

    // Taken as a baseline, since addChild sets the position too and the count is already above
    // zero.
    const int moves = far->moves;
    parallax->visit();
    EXPECT_EQ(far->moves, moves) << "no movement, no repositioning";
    parallax->setPosition({-41, 0});
    parallax->visit();
    EXPECT_EQ(far->moves, moves + 1);
    EXPECT_FLOAT_EQ(far->position().x, 20.5f);
}

TEST_F(VLParallaxNodeTest, AFirstVisitAtTheStartMarkKeepsThePlacementOfAddChild) {
    VLParallaxNode* parallax = VLParallaxNode::node();
    parallax->setPosition({-100, -100});
    auto layer = RefPtr<Layer>::make();
    parallax->addChild(layer.get(), 0, {0.5f, 0.5f}, {1, 2});
    // addChild places at offset + ratio x node position: 1 - 50 = -49 and 2 - 50 = -48. A
    // repositioning visit would give x = 1 - 50 + 100 = 51, so the unchanged value below shows
    // that visit() left the child alone.
    EXPECT_EQ(layer->position(), (CGPoint{-49, -48}));
    parallax->visit();
    EXPECT_EQ(layer->position(), (CGPoint{-49, -48}));
    EXPECT_EQ(layer->moves, 1);
}

TEST_F(VLParallaxNodeTest, RecordsFollowTheChildren) {
    VLParallaxNode* parallax = VLParallaxNode::node();
    auto a = RefPtr<Layer>::make(), b = RefPtr<Layer>::make(), c = RefPtr<Layer>::make();
    b->setTag(7);
    parallax->addChild(a.get(), 0, {1, 1}, {});
    parallax->addChild(b.get(), 0, {1, 1}, {});
    parallax->addChild(c.get(), 0, {1, 1}, {});
    EXPECT_EQ(parallax->getChildByTag(7), b.get()) << "added with the child's own tag";

    parallax->addChild(RefPtr<Layer>::make().get(), 0, 5); // no ratio: refused
    parallax->addChild(nullptr, 0, {1, 1}, {});
    EXPECT_EQ(parallax->children().size(), 3u);

    // The child leaves through its own method, not the parallax node's, and its record must still
    // go with it.
    b->removeFromParent();
    ASSERT_EQ(parallax->parallaxArray()->count(), 2u);
    EXPECT_EQ(static_cast<CGPointObject*>(parallax->parallaxArray()->objectAtIndex(1))->child(), c.get())
        << "ordered removal";
    parallax->removeAllChildren();
    EXPECT_EQ(parallax->parallaxArray()->count(), 0u);
    EXPECT_TRUE(parallax->children().empty());
}

} // namespace
