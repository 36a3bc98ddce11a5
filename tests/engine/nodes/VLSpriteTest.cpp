/*
 * Checks what a sprite works out from a texture or frame, and what then reaches the screen.
 * Several tests read the quad directly, where corners, texture coordinates and colours follow from
 * the frame's rectangle, turn, trim offset, flips and opacity. Others cover missing art and the
 * way back from a sprite to a frame. One test really draws, then compares pixels and the number of
 * draw calls.
 */
#include "engine/nodes/VLSprite.h"

#include "SpriteTestSupport.h"
#include "engine/core/textures/VLTextureAtlas.h"
#include "engine/nodes/VLSpriteBatchNode.h"
#include "engine/nodes/VLSpriteFrame.h"

#include <cstring>
#include <string>

namespace {

class VLSpriteTest : public SpriteTest {
protected:
    VLTexture2D* quadrants(int width, int height) {
        return VLTextureCache::sharedTextureCache()->addImage(writeQuadrants("quadrants.png", width, height));
    }
};

// Texture coordinates are pulled in by half a pixel on each side, so that neighbouring pixels do
// not bleed in. For x = 3 and width 1 the left edge is 3.5 / 16 = 7/32, and the right edge (4 -
// 0.5) / 16 is the same. Over the height of 8, v runs from 0.5 / 8 to 7.5 / 8.
TEST_F(VLSpriteTest, AOnePixelWideFrameSamplesThePixelCentre) {
    VLSprite* sprite = VLSprite::spriteWithTexture(quadrants(16, 8), CGRect{{3, 0}, {1, 8}});
    ASSERT_NE(sprite, nullptr);
    const VLSprite::Quad& q = sprite->quad();
    EXPECT_FLOAT_EQ(q.bl.texCoords.u, 7.0f / 32);
    EXPECT_FLOAT_EQ(q.br.texCoords.u, 7.0f / 32) << "left and right meet at the centre of the pixel";
    EXPECT_FLOAT_EQ(q.tl.texCoords.v, 1.0f / 16);
    EXPECT_FLOAT_EQ(q.bl.texCoords.v, 15.0f / 16);
}

TEST_F(VLSpriteTest, ARotatedFrameShowsItsOwnSizeAndReadsAcrossTheTexture) {
    VLTexture2D* texture = quadrants(16, 16);
    // 4 wide and 8 high on screen, stored turned: 8 across and 4 down in the texture.
    VLSprite* sprite = VLSprite::spriteWithSpriteFrame(
        VLSpriteFrame::frameWithTexture(texture, {{2, 4}, {4, 8}}, true, {}, {4, 8}));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->contentSize(), (CGSize{4, 8}));
    const VLSprite::Quad& q = sprite->quad();
    EXPECT_FLOAT_EQ(q.tr.vertices.x - q.bl.vertices.x, 4);
    EXPECT_FLOAT_EQ(q.tr.vertices.y - q.bl.vertices.y, 8);
    // The same half pixel inset applies, with width and height swapped: across from 2.5 / 16 to
    // 9.5 / 16, down from 4.5 / 16 to 7.5 / 16.
    const float left = 5.0f / 32, right = left + 14.0f / 32, top = 9.0f / 32, bottom = top + 6.0f / 32;
    // Going right on screen goes down in the texture, and going up on screen goes right in it.
    // That is why both bottom corners share u = left and both left corners share v = top.
    EXPECT_FLOAT_EQ(q.bl.texCoords.u, left);
    EXPECT_FLOAT_EQ(q.bl.texCoords.v, top);
    EXPECT_FLOAT_EQ(q.br.texCoords.u, left);
    EXPECT_FLOAT_EQ(q.br.texCoords.v, bottom);
    EXPECT_FLOAT_EQ(q.tl.texCoords.u, right);
    EXPECT_FLOAT_EQ(q.tl.texCoords.v, top);
    EXPECT_FLOAT_EQ(q.tr.texCoords.u, right);
    EXPECT_FLOAT_EQ(q.tr.texCoords.v, bottom);
}

TEST_F(VLSpriteTest, FlippingMirrorsTextureCoordinatesAndTheTrimOffset) {
    VLTexture2D* texture = quadrants(16, 16);
    // 4 x 4 pixels trimmed out of 10 x 4, its centre 2 to the right of the untrimmed centre.
    VLSprite* sprite = VLSprite::spriteWithSpriteFrame(
        VLSpriteFrame::frameWithTexture(texture, {{0, 0}, {4, 4}}, false, {2, 0}, {10, 4}));
    ASSERT_NE(sprite, nullptr);
    // A copy, not a reference: the quad changes with the flip, and a reference would compare it
    // with itself.
    const VLSprite::Quad before = sprite->quad();
    // The trim leaves 10 - 4 = 6 pixels of margin, 3 on each side when centred. The offset of 2
    // makes that 5, and after the flip its sign turns, giving 3 - 2 = 1.
    EXPECT_FLOAT_EQ(sprite->offsetPosition().x, 5);
    sprite->setFlipX(false);
    EXPECT_EQ(std::memcmp(&before, &sprite->quad(), sizeof before), 0)
        << "setting the same flip changes nothing";

    sprite->setFlipX(true);
    const VLSprite::Quad& q = sprite->quad();
    EXPECT_FLOAT_EQ(sprite->offsetPosition().x, 1);
    EXPECT_FLOAT_EQ(q.bl.texCoords.u, before.br.texCoords.u);
    EXPECT_FLOAT_EQ(q.br.texCoords.u, before.bl.texCoords.u);
    EXPECT_FLOAT_EQ(q.bl.texCoords.v, before.bl.texCoords.v);
}

TEST_F(VLSpriteTest, MissingArtGivesNoSpriteOrAnEmptyOne) {
    EXPECT_EQ(VLSprite::spriteWithFile(_dir.path("nowhere.png")), nullptr);
    EXPECT_EQ(VLSprite::spriteWithSpriteFrameName("nowhere.png"), nullptr);
    // Unlike the factory functions, which return null, the init call succeeds for an unknown frame
    // name and leaves a sprite without texture and with an empty rectangle.
    auto sprite = RefPtr<VLSprite>::make();
    EXPECT_TRUE(sprite->initWithSpriteFrameName("nowhere.png"));
    EXPECT_EQ(sprite->texture(), nullptr);
    EXPECT_EQ(sprite->textureRect(), CGRect{});

    // Each missing frame name is reported once, however often it is asked for, so gaps in the art show.
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(VLSprite::spriteWithSpriteFrameName("never-drawn.png"), nullptr);
        EXPECT_TRUE(RefPtr<VLSprite>::make()->initWithSpriteFrameName("never-drawn.png"));
    }
    const std::string log = ::testing::internal::GetCapturedStderr();
    std::size_t reports = 0;
    // Stepping one past each match keeps the search from finding the same one again.
    for (std::size_t at = 0; (at = log.find("'never-drawn.png'", at)) != std::string::npos; ++at)
        ++reports;
    EXPECT_EQ(reports, 1u) << log;
}

TEST_F(VLSpriteTest, TheDisplayFrameRoundTrips) {
    VLTexture2D* texture = quadrants(16, 16);
    VLSpriteFrame* frame = VLSpriteFrame::frameWithTexture(texture, {{2, 2}, {6, 4}}, false, {1, 1}, {10, 8});
    VLSprite* sprite = VLSprite::spriteWithSpriteFrame(frame);
    EXPECT_TRUE(sprite->isFrameDisplayed(frame));
    VLSpriteFrame* shown = sprite->displayFrame();
    EXPECT_EQ(shown->rectInPixels(), frame->rectInPixels());
    EXPECT_EQ(shown->offsetInPixels(), frame->offsetInPixels());
    EXPECT_EQ(shown->originalSizeInPixels(), frame->originalSizeInPixels());
    // Texture and origin are the same and the height differs by one pixel, which is enough to make
    // it another frame.
    EXPECT_FALSE(sprite->isFrameDisplayed(VLSpriteFrame::frameWithTexture(texture, CGRect{{2, 2}, {6, 5}})));
}

// The same picture drawn by a sprite alone and by a batch: the texture's quadrants land where they belong
// (top-left red), and the batch draws its three sprites with one call.
TEST_F(VLSpriteTest, AloneAndBatchedSpritesDrawTheSamePicture) {
    VLTexture2D* texture = quadrants(16, 16);
    // Sampling without smoothing keeps the colours plain up to the quadrant borders.
    texture->setAliasTexParameters();
    // x0 and y0 are the bottom left corner of a 16 x 16 picture. Offsets 4 and 12 fall in the
    // middle of its 8 pixel quadrants, and y grows upwards, so the top row is at y0 + 12.
    auto expectQuadrants = [&](int x0, int y0) {
        const auto frame = readFrame();
        EXPECT_TRUE(near(at(frame, 64, x0 + 4, y0 + 12), {255, 0, 0, 255}, 8)) << "red at the top left";
        EXPECT_TRUE(near(at(frame, 64, x0 + 12, y0 + 12), {0, 255, 0, 255}, 8)) << "green at the top right";
        EXPECT_TRUE(near(at(frame, 64, x0 + 4, y0 + 4), {0, 0, 255, 255}, 8)) << "blue at the bottom left";
        EXPECT_TRUE(near(at(frame, 64, x0 + 12, y0 + 4), {255, 255, 255, 255}, 8))
            << "white at the bottom right";
    };

    VLSprite* alone = VLSprite::spriteWithTexture(texture);
    alone->setPosition({8, 8});
    // The counter is a running total, so each drawing is measured as a difference.
    const std::uint32_t callsBefore = VLDirector::drawCallCount();
    alone->visit();
    EXPECT_EQ(VLDirector::drawCallCount() - callsBefore, 1u);
    expectQuadrants(0, 0);

    VLSpriteBatchNode* batch = VLSpriteBatchNode::batchNodeWithTexture(texture);
    // Positions are centres: x = 24 and 56 with y = 40 put the outer pictures at the corners (16,
    // 32) and (48, 32) that are checked below.
    for (float x : {24.0f, 40.0f, 56.0f}) {
        VLSprite* sprite = VLSprite::spriteWithTexture(texture);
        sprite->setPosition({x, 40});
        batch->addChild(sprite);
    }
    const std::uint32_t batchBefore = VLDirector::drawCallCount();
    batch->visit();
    EXPECT_EQ(VLDirector::drawCallCount() - batchBefore, 1u) << "one call per batch";
    expectQuadrants(16, 32);
    expectQuadrants(48, 32);
}

TEST_F(VLSpriteTest, OpacityDarkensPremultipliedColours) {
    VLSprite* sprite = VLSprite::spriteWithTexture(quadrants(16, 16));
    ASSERT_TRUE(sprite->doesOpacityModifyRGB()) << "PNG textures hold premultiplied alpha";
    sprite->setColor({200, 100, 50});
    sprite->setOpacity(128);
    // With premultiplied alpha each colour is scaled by 128 / 255: 200 becomes 100, 100 becomes 50
    // and 50 becomes 25.
    const vlColor4B c = sprite->quad().tl.colors;
    EXPECT_EQ(c, (vlColor4B{100, 50, 25, 128}));
}

} // namespace
