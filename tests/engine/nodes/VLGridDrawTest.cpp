/*
 * Draws the same small scene plainly, through a grid effect that bends nothing, and plainly again,
 * and compares the pictures. Starting the action on the stage gives it an active grid, after which
 * a visit draws the scene into a texture and then draws the mesh. The stop action takes the grid
 * out of the drawing again.
 */
#include "SpriteTestSupport.h"
#include "engine/actions/VLStopGrid.h"
#include "engine/actions/VLWaves3D.h"
#include "engine/core/render/VLGridBase.h"
#include "engine/nodes/VLSprite.h"

#include <cstdlib>

namespace {

class VLGridDrawTest : public SpriteTest {
protected:
    void SetUp() override {
        SpriteTest::SetUp();
        VLDirector::sharedDirector()->reshapeProjection({64, 64});
    }
    static void clear() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Returns the largest gap between two bytes at the same index. It walks a's length, so b must
    // be at least as long.
    static int largestDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        int worst = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
        return worst;
    }
};

TEST_F(VLGridDrawTest, AFlatGridDrawsThePictureAsThePlainDrawDoes) {
    VLTexture2D* texture = VLTextureCache::sharedTextureCache()->addImage(writeQuadrants("q.png", 32, 32));
    auto stage = RefPtr<VLNode>::make();
    VLSprite* sprite = VLSprite::spriteWithTexture(texture);
    sprite->setPosition({24, 20});
    stage->addChild(sprite);

    clear();
    stage->visit();
    const std::vector<std::uint8_t> plain = readFrame();

    // The last argument, an amplitude of 0, keeps the 8 x 8 mesh flat at whatever time it is
    // updated to.
    auto flat = RefPtr<VLWaves3D>::make(1, CGSize{8, 8}, 2, 0.0f);
    flat->startWithTarget(stage.get());
    flat->update(0.5f);
    ASSERT_TRUE(stage->grid() && stage->grid()->isActive());
    clear();
    const std::uint32_t before = VLDirector::drawCallCount();
    stage->visit();
    EXPECT_EQ(VLDirector::drawCallCount() - before, 2u) << "the sprite into the texture, then the mesh";
    const std::vector<std::uint8_t> gridded = readFrame();
    // The picture has passed through a texture, so a small rounding difference is allowed; the
    // plain redraw at the end must match exactly.
    EXPECT_LE(largestDifference(plain, gridded), 2);
    // Row 10, column 30, four bytes a pixel, third channel. The sprite is centred on (24, 20), so
    // this point is right of and below its middle.
    EXPECT_EQ(gridded[(10 * 64 + 30) * 4 + 2], 255) << "the white quarter, bottom right of the sprite";

    // Off again: drawn plainly.
    VLStopGrid::action()->startWithTarget(stage.get());
    clear();
    stage->visit();
    EXPECT_EQ(largestDifference(plain, readFrame()), 0);
}

} // namespace
