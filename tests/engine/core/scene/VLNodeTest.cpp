/*
 * Checks the nodes of the scene tree: drawing order, adding and removing children, enter and exit
 * callbacks, transforms, and what a visit does to the model-view matrix. Nodes made by child()
 * write to the journal of the fixture, and draws() picks the drawn names out of it in order. The
 * transform tests read the matrices from the node instead. Those are cached and rebuilt when read,
 * so the tests look at the dirty flags between a set and the next read.
 */
#include "engine/core/EngineTest.h"

#include "engine/core/render/VLGridBase.h"
#include "engine/core/render/VLMatrixStack.h"
#include "engine/core/scene/VLCamera.h"

#include <cmath>

namespace {

class VLNodeTest : public EngineTest {
protected:
    // The parent keeps the new node alive; the returned pointer is only borrowed and is good while
    // the node stays in the tree.
    JournalNode* child(VLNode* parent, const std::string& name, int z) {
        auto* node = newAutoreleased<JournalNode>(&journal, name);
        parent->addChild(node, z);
        return node;
    }
    std::vector<std::string> draws() const {
        std::vector<std::string> drawn;
        // The suffix ":draw" is five characters long, so "m2:draw" comes out as "m2".
        for (const std::string& line : journal)
            if (line.ends_with(":draw"))
                drawn.push_back(line.substr(0, line.size() - 5));
        return drawn;
    }
    std::vector<std::string> journal;
};

TEST_F(VLNodeTest, ChildrenDrawByZOrderThenArrivalAroundTheirParent) {
    auto parent = RefPtr<JournalNode>::make(&journal, "parent");
    child(parent.get(), "b0", 0);
    child(parent.get(), "a1", 1);
    child(parent.get(), "c0", 0);
    child(parent.get(), "m1", -1);
    child(parent.get(), "m2", -2);
    parent->visit();
    // Children below zero draw before the parent, lowest first; the others follow it. b0 and c0
    // share order 0 and keep the order in which they were added, although a1 came between them.
    EXPECT_EQ(draws(), (std::vector<std::string>{"m2", "m1", "parent", "b0", "c0", "a1"}));
}

TEST_F(VLNodeTest, SettingTheSameZOrderAgainMovesAChildAfterItsEquals) {
    auto parent = RefPtr<VLNode>::make();
    JournalNode* first = child(parent.get(), "first", 0);
    child(parent.get(), "second", 0);
    child(parent.get(), "third", 0);
    parent->visit();
    journal.clear();
    // The value does not change, but the call still gives the child a fresh arrival stamp, which
    // puts it behind second and third.
    first->setZOrder(0);
    parent->visit();
    EXPECT_EQ(draws(), (std::vector<std::string>{"second", "third", "first"}));
}

TEST_F(VLNodeTest, AnInvisibleNodeSkipsItsSubtreeAndKeepsItsArrivalStamp) {
    auto parent = RefPtr<VLNode>::make();
    JournalNode* hidden = child(parent.get(), "hidden", 0);
    // The inner node is itself visible, so an empty list shows that the whole subtree was skipped
    // and not just the hidden node.
    child(hidden, "inner", 0);
    const std::uint32_t stamp = hidden->orderOfArrival();
    hidden->setVisible(false);
    hidden->visit();
    EXPECT_TRUE(draws().empty());
    EXPECT_EQ(hidden->orderOfArrival(), stamp);
    hidden->setVisible(true);
    hidden->visit();
    EXPECT_EQ(hidden->orderOfArrival(), 0u) << "a visit resets the stamp";
}

TEST_F(VLNodeTest, RemovingWhatIsNotAChildChangesNothing) {
    auto parent = RefPtr<VLNode>::make();
    auto other = RefPtr<VLNode>::make();
    JournalNode* mine = child(parent.get(), "mine", 0);
    JournalNode* theirs = child(other.get(), "theirs", 0);
    // A child of another node, null and an unused tag are tried in turn. The first matters most:
    // theirs must keep its link to its real parent.
    parent->removeChild(theirs);
    parent->removeChild(nullptr);
    parent->removeChildByTag(42);
    EXPECT_EQ(theirs->parent(), other.get());
    EXPECT_EQ(other->children().size(), 1u);
    EXPECT_EQ(parent->children().size(), 1u);
    EXPECT_EQ(mine->parent(), parent.get());
}

TEST_F(VLNodeTest, BadChildrenAreRefused) {
    auto parent = RefPtr<VLNode>::make();
    auto other = RefPtr<VLNode>::make();
    JournalNode* taken = child(other.get(), "taken", 0);
    parent->addChild(nullptr);
    // This node already has a parent. Taking it would leave it in two child lists with a single
    // parent pointer.
    parent->addChild(taken);
    // A node that is its own child would make every walk down the tree endless.
    parent->addChild(parent.get());
    EXPECT_TRUE(parent->children().empty());
    EXPECT_EQ(taken->parent(), other.get());
}

TEST_F(VLNodeTest, GetChildByTagReturnsTheEarlierOfTwo) {
    auto parent = RefPtr<VLNode>::make();
    auto* first = newAutoreleased<VLNode>();
    auto* second = newAutoreleased<VLNode>();
    parent->addChild(first, 0, 5);
    parent->addChild(second, 0, 5);
    EXPECT_EQ(parent->getChildByTag(5), first);
    // Both children carry tag 5, and one call removes only the first match, so the second is found
    // afterwards.
    parent->removeChildByTag(5);
    EXPECT_EQ(parent->getChildByTag(5), second);
    EXPECT_EQ(first->parent(), nullptr);
}

TEST_F(VLNodeTest, ChildrenOfARunningNodeEnterAndExitWithIt) {
    auto parent = RefPtr<JournalNode>::make(&journal, "p");
    // The parent is set running by hand, without a director. A child added from now on gets its
    // enter calls inside addChild.
    parent->onEnter();
    parent->onEnterTransitionDidFinish();
    journal.clear();
    JournalNode* c = child(parent.get(), "c", 0);
    EXPECT_TRUE(c->isRunning());
    // With true the child is cleaned up after its exit; the removal further down passes false and
    // stops at the exit.
    parent->removeChild(c, true);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"c:enter", "c:enterDone", "c:exitStart", "c:exit", "c:cleanup"}));
    journal.clear();
    child(parent.get(), "d", 0);
    parent->removeAllChildrenWithCleanup(false);
    EXPECT_EQ(journal, (std::vector<std::string>{"d:enter", "d:enterDone", "d:exitStart", "d:exit"}));
    // Balances the onEnter above, since no director will make this node exit.
    parent->onExit();
}

TEST_F(VLNodeTest, TimersAndUpdatesOfANodeRunOnlyWhileItRuns) {
    auto node = RefPtr<JournalNode>::make(&journal, "n");
    node->scheduleUpdate();
    // The update is registered but the node has not entered, so this frame passes it by.
    director()->stepFrame(0.1f);
    EXPECT_TRUE(journal.empty());
    node->onEnter();
    director()->stepFrame(0.1f);
    EXPECT_EQ(journal.back(), "n:update");
    node->cleanup();
    journal.clear();
    director()->stepFrame(0.1f);
    EXPECT_TRUE(journal.empty()) << "cleanup unscheduled the update";
    node->onExit();
}

TEST_F(VLNodeTest, TransformValuesForAnchorRotationScaleAndSkew) {
    // Each case runs on a node of 100 x 50 anchored at its centre, so the pivot lies at (50, 25)
    // unless setUp changes it.
    struct Case {
        const char* name;
        std::function<void(VLNode&)> setUp;
        CGAffineTransform expected;
    };
    // The translation is whatever brings the anchor onto the position. For the 90 degree turn the
    // pivot (50, 25) maps to (25, -50), so the translation has to be (-25, 50). For the skew in y
    // it maps to (50, 75), which gives (-50, -75).
    const Case cases[] = {
        {"anchor at the centre", [](VLNode&) {}, {1, 0, 0, 1, -50, -25}},
        {"anchor ignored for position",
         [](VLNode& n) { n.setIgnoreAnchorPointForPosition(true); },
         {1, 0, 0, 1, 0, 0}},
        {"rotation 90 about the anchor", [](VLNode& n) { n.setRotation(90); }, {0, -1, 1, 0, -25, 50}},
        {"scale 2 at a position",
         [](VLNode& n) {
             // Doubled, the pivot lies at (100, 50), and 10 - 100 and 20 - 50 give the translation
             // (-90, -30).
             n.setScale(2);
             n.setPosition({10, 20});
         },
         {2, 0, 0, 2, -90, -30}},
        {"skew x 45 without anchor",
         [](VLNode& n) {
             // With the anchor in the corner the pivot is the origin, which a skew does not move,
             // so no translation appears.
             n.setAnchorPoint({0, 0});
             n.setSkewX(45);
         },
         {1, 0, 1, 1, 0, 0}},
        {"skew y 45 about the anchor", [](VLNode& n) { n.setSkewY(45); }, {1, 1, 0, 1, -50, -75}},
    };
    for (const Case& c : cases) {
        auto node = RefPtr<VLNode>::make();
        node->setContentSize({100, 50});
        node->setAnchorPoint({0.5f, 0.5f});
        // Runs after the common size and anchor so that a case can override them.
        c.setUp(*node);
        const CGAffineTransform t = node->nodeToParentTransform();
        EXPECT_NEAR(t.a, c.expected.a, 1e-5) << c.name;
        EXPECT_NEAR(t.b, c.expected.b, 1e-5) << c.name;
        EXPECT_NEAR(t.c, c.expected.c, 1e-5) << c.name;
        EXPECT_NEAR(t.d, c.expected.d, 1e-5) << c.name;
        EXPECT_NEAR(t.tx, c.expected.tx, 1e-4) << c.name;
        EXPECT_NEAR(t.ty, c.expected.ty, 1e-4) << c.name;
    }
}

// Pivoting about a point of the node: the anchor follows the point, the position stays; the same point again
// touches nothing, and a node without width or height keeps its anchor rather than dividing by zero.
TEST_F(VLNodeTest, SetAnchorWithPositionPivotsAboutAPointOfTheNode) {
    auto node = RefPtr<VLNode>::make();
    node->setContentSize({100, 100});
    node->setPosition({30, 40});
    // 50 / 100 and 25 / 100 give the anchor (0.5, 0.25), and the new translation in x is 30 - 50 =
    // -20.
    node->setAnchorWithPosition({50, 25});
    EXPECT_EQ(node->anchorPoint(), (CGPoint{0.5f, 0.25f}));
    EXPECT_EQ(node->anchorPointInPoints(), (CGPoint{50, 25}));
    EXPECT_EQ(node->position(), (CGPoint{30, 40}));
    EXPECT_EQ(node->nodeToParentTransform().tx, -20) << "the transform was rebuilt around the new anchor";
    // Reading the inverse clears its dirty flag, as the read above did for the transform. Without
    // both reads the two checks below could not tell whether the second call touched anything.
    node->parentToNodeTransform();
    node->setAnchorWithPosition({50, 25});
    EXPECT_FALSE(node->isTransformDirty()) << "the same point again";
    EXPECT_FALSE(node->isInverseDirty());

    for (const CGSize size : {CGSize{0, 100}, CGSize{100, 0}, CGSize{0, 0}}) {
        auto flat = RefPtr<VLNode>::make();
        flat->setContentSize(size);
        flat->setAnchorPoint({0.5f, 0.5f});
        flat->setAnchorWithPosition({10, 10});
        EXPECT_EQ(flat->anchorPoint(), (CGPoint{0.5f, 0.5f})) << size.width << " x " << size.height;
        EXPECT_TRUE(std::isfinite(flat->nodeToParentTransform().tx));
    }
}

TEST_F(VLNodeTest, TheCachedTransformIsRebuiltOnlyAfterAChange) {
    auto node = RefPtr<VLNode>::make();
    node->setContentSize({100, 50});
    node->setAnchorPoint({0.5f, 0.5f});
    // The two reads fill both caches, so a flag found set later must come from a setter in
    // between.
    node->nodeToParentTransform();
    node->parentToNodeTransform();
    // These three calls set the values the node already has, and none of them may mark the caches
    // as stale.
    node->setAnchorPoint({0.5f, 0.5f});
    node->setContentSize({100, 50});
    node->setIgnoreAnchorPointForPosition(false);
    EXPECT_FALSE(node->isTransformDirty());
    EXPECT_FALSE(node->isInverseDirty());
    node->setPosition({1, 1});
    EXPECT_TRUE(node->isTransformDirty());
    EXPECT_TRUE(node->isInverseDirty());
    // The new position less the anchor offset: 1 - 50 = -49.
    EXPECT_EQ(node->nodeToParentTransform().tx, -49);
}

TEST_F(VLNodeTest, SpaceConversionsRoundTripThroughTheTree) {
    auto root = RefPtr<VLNode>::make();
    root->setPosition({100, 50});
    root->setScale(2);
    auto* inner = newAutoreleased<VLNode>();
    inner->setPosition({10, 0});
    inner->setRotation(90);
    root->addChild(inner);
    // The clockwise quarter turn takes (5, 0) to (0, -5), the inner position makes it (10, -5),
    // the root's scale (20, -10) and its position (120, 40).
    const CGPoint world = inner->convertToWorldSpace({5, 0});
    EXPECT_NEAR(world.x, 120, 1e-4);
    EXPECT_NEAR(world.y, 40, 1e-4) << "clockwise rotation turns +x towards -y";
    const CGPoint back = inner->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 5, 1e-4);
    EXPECT_NEAR(back.y, 0, 1e-4);
}

TEST_F(VLNodeTest, BoundingBoxOfARotatedNodeIsTheAxisAlignedHull) {
    auto node = RefPtr<VLNode>::make();
    node->setContentSize({10, 10});
    node->setRotation(45);
    // The node turns about its corner at the origin. The others land near (7.07, -7.07), (14.14,
    // 0) and (7.07, 7.07), so the box starts at x = 0, y = -7.07 and measures 14.14 each way.
    const CGRect box = node->boundingBox();
    const float diagonal = 10 * std::sqrt(2.0f);
    EXPECT_NEAR(box.size.width, diagonal, 1e-4);
    EXPECT_NEAR(box.size.height, diagonal, 1e-4);
    EXPECT_NEAR(box.origin.x, 0, 1e-4);
    EXPECT_NEAR(box.origin.y, -diagonal / 2, 1e-4);
}

TEST_F(VLNodeTest, VisitAppliesTransformDepthAndCameraToTheModelView) {
    // Starts from fresh matrix stacks, because anything left on the model-view would shift the
    // exact values compared below.
    vmGLFreeAll();
    class Probe : public VLNode {
    public:
        // Takes a copy of the model-view at the moment of drawing, the only time the node's own
        // transform is on the stack.
        void draw() override { vmGLGetMatrix(VM_GL_MODELVIEW, &seen); }
        vmMat4 seen;
    };
    auto node = RefPtr<Probe>::make();
    node->setPosition({30, 40});
    node->setVertexZ(5);
    node->visit();
    // The matrix is stored by columns, so elements 12, 13 and 14 are the translation in x, y and
    // z.
    EXPECT_EQ(node->seen.mat[12], 30);
    EXPECT_EQ(node->seen.mat[13], 40);
    EXPECT_EQ(node->seen.mat[14], 5);
    node->camera()->setEyeX(0, 0, 10);
    node->visit();
    EXPECT_NEAR(node->seen.mat[14], 5 - 10, 1e-5) << "the camera's look-at moved the eye back";
    vmMat4 after;
    vmGLGetMatrix(VM_GL_MODELVIEW, &after);
    EXPECT_EQ(after.mat[12], 0) << "visit pops what it pushed";
}

TEST_F(VLNodeTest, AnActiveGridWrapsTheNodesDrawing) {
    class Grid : public VLGridBase {
    public:
        void beforeDraw() override { journal->push_back("grid:before"); }
        void afterDraw(VLNode*) override { journal->push_back("grid:after"); }
        // Has to be set before the grid is used in a visit, as both hooks write through it without
        // a check.
        std::vector<std::string>* journal = nullptr;
    };
    auto grid = RefPtr<Grid>::make();
    grid->journal = &journal;
    auto node = RefPtr<JournalNode>::make(&journal, "n");
    node->setGrid(grid.get());
    // The grid is attached but not active yet, so this visit leaves just the plain "n:draw".
    node->visit();
    grid->setActive(true);
    node->visit();
    EXPECT_EQ(journal, (std::vector<std::string>{"n:draw", "grid:before", "n:draw", "grid:after"}));
}

} // namespace
