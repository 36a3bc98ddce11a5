/*
 * Draws clipping nodes through OpenGL and reads the window back to see where their content came
 * through. Most tests put a child that paints everything green under a clipping node, visit the
 * outermost node and sample a few points: green was let through, the blue clear colour was
 * clipped. The number of stencil bits is static state that a test may override, so the fixture
 * resets it on both sides of each test.
 */
#include "engine/nodes/VLClippingNode.h"

#include "OnScreenTestSupport.h"
#include "engine/core/render/VLDrawingPrimitives.h"
#include "engine/nodes/VLDrawNode.h"
#include "engine/nodes/VLSprite.h"

namespace {

// Must agree with the clear colour in SetUp, as kContent must with the colour Flood paints; the
// comparisons are made against these bytes.
constexpr OnScreenTest::Pixel kBackground{0, 0, 255, 255};
constexpr OnScreenTest::Pixel kContent{0, 255, 0, 255};

// Paints the whole window green: what shows of it is what the clipping lets through.
class Flood : public VLNode {
public:
    void draw() override {
        // Reaches far beyond the sampled points, so a blue sample means clipping and not a
        // rectangle that ended too early.
        vlDrawSolidRect({-200, -200}, {200, 200}, {0, 1, 0, 1});
        ++draws;
    }
    // Tells content that was not drawn apart from content that was drawn and then clipped, which
    // look the same on screen.
    int draws = 0;
};

class VLClippingNodeTest : public OnScreenTest {
protected:
    // The base fixture goes first because the GL calls need a current context. The stencil buffer
    // is cleared with the colour, so marks left by an earlier test cannot affect this one.
    void SetUp() override {
        OnScreenTest::SetUp();
        VLClippingNode::setStencilBitsForTesting(std::nullopt);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    void TearDown() override {
        VLClippingNode::setStencilBitsForTesting(std::nullopt);
        OnScreenTest::TearDown();
    }

    // A draw node holding one rectangle, as the race windows build their stencils.
    static VLDrawNode* rectangle(float x0, float y0, float x1, float y1) {
        VLDrawNode* node = VLDrawNode::node();
        const CGPoint corners[] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        node->drawPolyWithVerts(corners, 4, {1, 1, 1, 1}, 0, {0, 0, 0, 0});
        return node;
    }

    // A null stencil is allowed and is one of the cases tested. When flood is given it receives
    // the content node, so the caller can read its draw count after the visit.
    static VLClippingNode* clipped(VLNode* stencil, Flood** flood = nullptr) {
        VLClippingNode* clip = VLClippingNode::clippingNodeWithStencil(stencil);
        auto* content = newAutoreleased<Flood>();
        clip->addChild(content);
        if (flood)
            *flood = content;
        return clip;
    }

    static void expectAt(const std::vector<std::uint8_t>& screen, int x, int y, const Pixel& expected,
                         const char* why) {
        EXPECT_PRED3(near, at(screen, x, y), expected, 2) << why << " at (" << x << ", " << y << ")";
    }
};

TEST_F(VLClippingNodeTest, ContentShowsOnlyInsideTheStencilAndOutsideStaysUntouched) {
    EXPECT_EQ(VLClippingNode::stencilBits(), 8);
    VLClippingNode* clip = clipped(rectangle(16, 16, 48, 48));
    clip->visit();
    const std::vector<std::uint8_t> screen = readScreen();
    expectAt(screen, 32, 32, kContent, "inside");
    expectAt(screen, 17, 47, kContent, "inside, near a corner");
    // One point lies off a corner and the others beside three different edges; (14, 32) is only
    // two pixels from the edge at x = 16.
    for (auto [x, y] : {std::pair{8, 8}, {56, 32}, {32, 56}, {14, 32}})
        expectAt(screen, x, y, kBackground, "outside");
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST)) << "the stencil test is off again afterwards";
}

TEST_F(VLClippingNodeTest, InvertedContentShowsOnlyOutside) {
    VLClippingNode* clip = clipped(rectangle(16, 16, 48, 48));
    clip->setInverted(true);
    clip->visit();
    const std::vector<std::uint8_t> screen = readScreen();
    expectAt(screen, 32, 32, kBackground, "inside");
    expectAt(screen, 8, 8, kContent, "outside");
}

TEST_F(VLClippingNodeTest, NestedNodesDrawWhereEveryStencilAllows) {
    // The squares 8..40 and 24..56 overlap in 24..40. So 32 lies in both, 12 in the outer alone
    // and 50 in the inner alone.
    VLClippingNode* outer = VLClippingNode::clippingNodeWithStencil(rectangle(8, 8, 40, 40));
    VLClippingNode* inner = clipped(rectangle(24, 24, 56, 56));
    outer->addChild(inner);
    outer->visit();
    const std::vector<std::uint8_t> screen = readScreen();
    expectAt(screen, 32, 32, kContent, "in both");
    expectAt(screen, 12, 12, kBackground, "in the outer only");
    expectAt(screen, 50, 50, kBackground, "in the inner only");
}

TEST_F(VLClippingNodeTest, BeyondTheStencilBitsTheInnermostIsUnclippedButTheOuterStillClip) {
    // Eight nested nodes over the left half take all eight bits; a ninth over one small corner cannot clip.
    VLNode* parent = nullptr;
    // Keeps the first node while parent moves inward on each pass; the visit must start here to go
    // through the whole chain.
    VLClippingNode* outermost = nullptr;
    for (int i = 0; i < 8; ++i) {
        // The eight stencils are the same rectangle, so nesting uses up bits without narrowing the
        // visible area.
        VLClippingNode* clip = VLClippingNode::clippingNodeWithStencil(rectangle(0, 0, 32, 64));
        if (parent)
            parent->addChild(clip);
        else
            outermost = clip;
        parent = clip;
    }
    parent->addChild(clipped(rectangle(0, 0, 4, 4)));
    outermost->visit();
    const std::vector<std::uint8_t> screen = readScreen();
    // The ninth stencil covers only 4 x 4, so green at (16, 32) shows that it did not clip. The
    // blue at x = 48 shows that the outer nodes still did.
    expectAt(screen, 16, 32, kContent, "outside the ninth's stencil, inside the eighth's");
    expectAt(screen, 48, 32, kBackground, "outside the outer eight");
}

TEST_F(VLClippingNodeTest, WithoutStencilOrStencilBits) {
    // bits replaces the stencil bit count for one row, drawn says whether the content's draw is
    // called at all, and outside is the colour expected at (4, 4), which lies off the 16..48
    // stencil.
    struct Case {
        const char* what;
        int bits;
        bool hasStencil;
        bool inverted;
        bool drawn;
        Pixel outside;
    } cases[] = {
        {"no stencil: nothing", 8, false, false, false, kBackground},
        {"no stencil, inverted: everything", 8, false, true, true, kContent},
        {"no stencil bits: unclipped", 0, true, false, true, kContent},
        {"no stencil bits, inverted: unclipped", 0, true, true, true, kContent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VLClippingNode::setStencilBitsForTesting(c.bits);
        // The clear colour from SetUp still holds, so each row starts from blue again and does not
        // see the previous row's green.
        glClear(GL_COLOR_BUFFER_BIT);
        Flood* flood = nullptr;
        VLClippingNode* clip = clipped(c.hasStencil ? rectangle(16, 16, 48, 48) : nullptr, &flood);
        clip->setInverted(c.inverted);
        clip->visit();
        EXPECT_EQ(flood->draws, c.drawn ? 1 : 0);
        expectAt(readScreen(), 4, 4, c.outside, "outside");
    }
}

TEST_F(VLClippingNodeTest, AnAlphaThresholdLetsTransparentStencilPixelsNotClip) {
    // A 32 x 32 sprite, opaque on its left half, transparent on its right.
    platform::PngImage image(32, 32);
    image.hasAlpha = true;
    // The loop stops at x = 15. The right half keeps the values the image was constructed with,
    // and the test relies on those being transparent.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 16; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            p[0] = p[1] = p[2] = p[3] = 255;
        }
    // At 1 the stencil's alpha is not considered and the sprite's whole rectangle lets content
    // through. At 0.5 the transparent half no longer counts as stencil.
    for (float threshold : {1.0f, 0.5f}) {
        SCOPED_TRACE(threshold);
        glClear(GL_COLOR_BUFFER_BIT);
        VLSprite* stencil = VLSprite::spriteWithCGImage(&image, "half");
        ASSERT_NE(stencil, nullptr);
        // Centred here, the sprite covers x from 16 to 48: opaque up to 32, transparent after it.
        // The samples at 20, 44 and 56 fall in the opaque half, the transparent half and beside
        // the sprite.
        stencil->setPosition({32, 32});
        VLClippingNode* clip = clipped(stencil);
        clip->setAlphaThreshold(threshold);
        clip->visit();
        const std::vector<std::uint8_t> screen = readScreen();
        expectAt(screen, 20, 32, kContent, "over the opaque half");
        expectAt(screen, 44, 32, threshold < 1 ? kBackground : kContent, "over the transparent half");
        expectAt(screen, 56, 32, kBackground, "beside the sprite");
    }
}

} // namespace
