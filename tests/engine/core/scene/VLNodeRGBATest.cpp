/*
 * Checks how opacity and colour pass down a chain of three nodes. Tests set the real values and
 * read the displayed ones: a node shows its own value times the displayed value of a cascading
 * parent, divided by 255 and truncated. The result is worked out when a value is set, so the order
 * of enabling and setting matters.
 */
#include "engine/core/EngineTest.h"

#include "engine/core/scene/VLNodeRGBA.h"

namespace {

class VLNodeRGBATest : public EngineTest {
protected:
    // parent -> child -> grandchild, all colour nodes.
    void SetUp() override {
        EngineTest::SetUp();
        parent = RefPtr<VLNodeRGBA>::make();
        child = newAutoreleased<VLNodeRGBA>();
        grandchild = newAutoreleased<VLNodeRGBA>();
        parent->addChild(child);
        child->addChild(grandchild);
    }
    void TearDown() override {
        // The parent owns the chain, so child and grandchild dangle from here on.
        parent.reset();
        EngineTest::TearDown();
    }
    RefPtr<VLNodeRGBA> parent;
    VLNodeRGBA* child = nullptr;
    VLNodeRGBA* grandchild = nullptr;
};

TEST_F(VLNodeRGBATest, OpacityCascadesAsTheTruncatedProduct) {
    parent->setCascadeOpacityEnabled(true);
    child->setCascadeOpacityEnabled(true);
    child->setOpacity(128);
    parent->setOpacity(128);
    EXPECT_EQ(parent->displayedOpacity(), 128);
    // 128 * 128 / 255 is 64.25, cut to 64.
    EXPECT_EQ(child->displayedOpacity(), 64);
    EXPECT_EQ(child->opacity(), 128) << "the real value stays";
    EXPECT_EQ(grandchild->displayedOpacity(), 64) << "the grandchild takes the child's displayed value";
}

TEST_F(VLNodeRGBATest, ColourCascadesPerChannel) {
    parent->setCascadeColorEnabled(true);
    child->setColor({255, 128, 0});
    parent->setColor({128, 128, 128});
    // Each channel is scaled by 128 / 255: 255 gives 128, 128 gives 64 and 0 stays 0.
    EXPECT_EQ(child->displayedColor(), (vlColor3B{128, 64, 0}));
    EXPECT_EQ(grandchild->displayedColor(), vlWHITE) << "the child does not cascade, so it passes nothing on";
}

TEST_F(VLNodeRGBATest, AParentThatDoesNotCascadeCountsAsWhiteAndOpaque) {
    parent->setOpacity(10);
    parent->setColor({10, 10, 10});
    child->setCascadeOpacityEnabled(true);
    child->setCascadeColorEnabled(true);
    child->setOpacity(200);
    child->setColor({200, 100, 50});
    EXPECT_EQ(child->displayedOpacity(), 200);
    EXPECT_EQ(child->displayedColor(), (vlColor3B{200, 100, 50}));
}

TEST_F(VLNodeRGBATest, TurningCascadingOnRecomputesNothingUntilTheNextSet) {
    child->setOpacity(100);
    parent->setOpacity(100);
    parent->setCascadeOpacityEnabled(true);
    child->setCascadeOpacityEnabled(true);
    EXPECT_EQ(child->displayedOpacity(), 100);
    child->setOpacity(100);
    // Only this set brings in the parent's 100: 100 * 100 / 255 is 39.2, cut to 39.
    EXPECT_EQ(child->displayedOpacity(), 39);
}

} // namespace
