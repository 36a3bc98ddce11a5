/*
 * Checks the meshes that grids lay over a texture: corner positions, index order, texture
 * coordinates, reuse and refused sizes, then how grids depend on the shared director for the
 * screen size, the colour format and the projection. Grids come from gridWithSize as plain
 * pointers that the tests do not release; the fixture's pool lets go of them when it is drained.
 * The default director's factory is shared by the whole process, so a test that replaces it purges
 * the director and sets the factory back before it ends.
 */
#include "engine/core/TextureTestSupport.h"
#include "engine/core/base/VLException.h"
#include "engine/core/render/VLGLView.h"
#include "engine/core/render/VLGrid3D.h"
#include "engine/core/render/VLTiledGrid3D.h"
#include "engine/core/scene/VLNode.h"

#include <vector>

namespace {

// Supplies a texture whose picture is smaller than its storage, so that a mesh built from the
// wrong one of the two sizes gives other numbers.
class VLGridTest : public TextureTest {
protected:
    // A 64 x 64 texture holding a 48 x 40 picture.
    RefPtr<VLTexture2D> makeTexture() {
        // Four zero bytes for each pixel are enough, because the tests look at the geometry and
        // not at the picture.
        std::vector<std::uint8_t> pixels(64 * 64 * 4, 0);
        auto texture = RefPtr<VLTexture2D>::make();
        EXPECT_TRUE(texture->initWithData(pixels.data(), kVLTexture2DZozazFormat_RGBA8888, 64, 64, {48, 40}));
        return texture;
    }
};

TEST_F(VLGridTest, ContinuousMeshSharesCornersAndIndexesEachCellAsTwoTriangles) {
    auto texture = makeTexture();
    VLGrid3D* grid = VLGrid3D::gridWithSize({1, 1}, texture.get(), false);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->vertices().size(), 4u);
    // The triangles are a, b, d and b, c, d, which share the diagonal from b to d. Four points
    // serve six indices because neighbours use the same corners.
    EXPECT_EQ(grid->indices(), (std::vector<GLushort>{0, 2, 1, 2, 3, 1}));
    // a = (0, 0) is element 0, d = (0, 1) element 1, b = (1, 0) element 2, c = (1, 1) element 3.
    EXPECT_EQ(grid->vertex({1, 0}).x, 48);
    EXPECT_EQ(grid->vertex({0, 1}).y, 40);
    EXPECT_FLOAT_EQ(grid->texCoordinates()[3].u, 48.0f / 64);
    EXPECT_FLOAT_EQ(grid->texCoordinates()[3].v, 40.0f / 64);

    VLGrid3D* larger = VLGrid3D::gridWithSize({3, 2}, texture.get(), false);
    ASSERT_TRUE(larger);
    // 3 x 2 cells have 4 x 3 = 12 points and 6 cells x 6 indices = 36. A step is the picture
    // divided by the cells: 48 / 3 = 16 and 40 / 2 = 20.
    EXPECT_EQ(larger->vertices().size(), 12u);
    EXPECT_EQ(larger->indices().size(), 36u);
    EXPECT_EQ(larger->step().x, 16);
    EXPECT_EQ(larger->step().y, 20);
    // Cell (2, 1) is cell number 1 x 3 + 2; its first corner is point 2 x 3 + 1.
    EXPECT_EQ(larger->indices()[5 * 6], 7);
    EXPECT_EQ(larger->description().find("Dimensions = 3x2") != std::string::npos, true);
}

TEST_F(VLGridTest, TiledMeshGivesEveryTileFourCornersOfItsOwn) {
    auto texture = makeTexture();
    VLTiledGrid3D* grid = VLTiledGrid3D::gridWithSize({2, 2}, texture.get(), false);
    ASSERT_TRUE(grid);
    // Each element of vertices() is a whole tile with four corners, so four tiles make 16 corners,
    // where a shared mesh of this size would have 9.
    EXPECT_EQ(grid->vertices().size() * 4, 16u);
    EXPECT_EQ(grid->indices().size(), 24u);
    // Tile (1, 0) is stored third: columns one after another.
    const vlQuad3 third = grid->vertices()[2];
    // A tile is 48 / 2 = 24 wide and 40 / 2 = 20 high, so tile (1, 0) reaches from (24, 0) to (48,
    // 20).
    EXPECT_EQ(third.bl.x, 24);
    EXPECT_EQ(third.bl.y, 0);
    EXPECT_EQ(third.tr.x, 48);
    EXPECT_EQ(third.tr.y, 20);
    // The second stored tile owns vertices 4 to 7, and its two triangles share the edge from 5 to
    // 6.
    EXPECT_EQ(std::vector<GLushort>(grid->indices().begin() + 6, grid->indices().begin() + 12),
              (std::vector<GLushort>{4, 5, 6, 5, 6, 7}));
}

TEST_F(VLGridTest, FlippedTextureCoordinatesRunFromThePictureTop) {
    auto texture = makeTexture();
    VLGrid3D* grid = VLGrid3D::gridWithSize({1, 1}, texture.get(), false);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->texCoordinates()[0].v, 0);
    // Changing the flag works out the coordinates again at once. The flipped start is 40 / 64 and
    // not 1, because the picture ends at row 40 of 64. A grid made flipped starts with the same
    // value.
    grid->setIsTextureFlipped(true);
    EXPECT_FLOAT_EQ(grid->texCoordinates()[0].v, 40.0f / 64);
    VLTiledGrid3D* tiled = VLTiledGrid3D::gridWithSize({1, 1}, texture.get(), true);
    ASSERT_TRUE(tiled);
    EXPECT_FLOAT_EQ(tiled->texCoordinates()[0].v, 40.0f / 64);
}

TEST_F(VLGridTest, ReuseTakesTheCurrentMeshOnlyWhileTheCountLasts) {
    auto texture = makeTexture();
    VLGrid3D* grid = VLGrid3D::gridWithSize({1, 1}, texture.get(), false);
    ASSERT_TRUE(grid);
    // setVertex changes the current mesh, while originalVertex reads the resting one. reuse copies
    // the first into the second, but only while the reuse count is above 0.
    grid->setVertex({1, 1}, {1, 2, 3});
    grid->reuse();
    EXPECT_EQ(grid->originalVertex({1, 1}).x, 48) << "a count of 0 keeps the resting mesh";

    // A count of 2 allows two copies, which bring z to 3 and then to 6. The third call finds the
    // count used up, so the 9 is not taken over and the count stays at 0.
    grid->setReuseGrid(2);
    grid->reuse();
    EXPECT_EQ(grid->originalVertex({1, 1}).z, 3);
    grid->setVertex({1, 1}, {4, 5, 6});
    grid->reuse();
    EXPECT_EQ(grid->originalVertex({1, 1}).z, 6);
    grid->setVertex({1, 1}, {7, 8, 9});
    grid->reuse();
    EXPECT_EQ(grid->originalVertex({1, 1}).z, 6);
    EXPECT_EQ(grid->reuseGrid(), 0);
}

TEST_F(VLGridTest, PositionsOutsideTheGridReadZeroAndAreNotWritten) {
    auto texture = makeTexture();
    VLTiledGrid3D* grid = VLTiledGrid3D::gridWithSize({2, 2}, texture.get(), false);
    ASSERT_TRUE(grid);
    // Columns run from 0 to 1, so this tile is just outside.
    grid->setTile({2, 0}, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
    EXPECT_EQ(grid->tile({2, 0}).tr.x, 0);
    // Both coordinates need their own check: stored by columns, (-1, 5) would come to -1 x 2 + 5 =
    // 3, which is a valid element of another tile.
    EXPECT_EQ(grid->tile({-1, 5}).bl.z, 0);
    EXPECT_EQ(grid->vertices()[0].tr.x, 24);
}

TEST_F(VLGridTest, SizesTheMeshCannotHoldAreRefused) {
    auto texture = makeTexture();
    EXPECT_FALSE(VLGrid3D::gridWithSize({0, 4}, texture.get(), false));
    // 301 x 301 = 90601 points, while 16-bit indices reach 65536 of them.
    EXPECT_FALSE(VLGrid3D::gridWithSize({300, 300}, texture.get(), false))
        << "more points than 16-bit indices";
    // Tiles share no corners, so the limit comes sooner: 200 x 100 x 4 = 80000 is refused, while
    // 128 x 128 x 4 = 65536 just fits, its highest index being 65535.
    EXPECT_FALSE(VLTiledGrid3D::gridWithSize({200, 100}, texture.get(), false));
    EXPECT_FALSE(VLGrid3D::gridWithSize({2, 2}, nullptr, false));
    EXPECT_TRUE(VLTiledGrid3D::gridWithSize({128, 128}, texture.get(), false));
}

TEST_F(VLGridTest, ScreenSizedGridTextureIsPowerOfTwoAndHoldsTheScreen) {
    VLDirector::sharedDirector()->reshapeProjection({480, 320});
    VLGrid3D* grid = VLGrid3D::gridWithSize({4, 4});
    ASSERT_TRUE(grid);
    // 512 is the next power of two for 480 and for 320. The step still comes from the screen, 480
    // / 4 = 120 and 320 / 4 = 80, not from the larger texture.
    EXPECT_EQ(grid->texture()->pixelsWide(), 512u);
    EXPECT_EQ(grid->texture()->pixelsHigh(), 512u);
    EXPECT_EQ(grid->step().x, 120);
    EXPECT_EQ(grid->step().y, 80);

    VLDirector::purgeSharedDirector();
    EXPECT_FALSE(VLGrid3D::gridWithSize({4, 4})) << "no screen, no grid";
}

// A display whose view draws in the given colour format.
struct ViewFormatDirector : VLDirector {
    std::string viewPixelFormat() const override { return format; }
    // Static, so that a test can choose the format before the factory has made the director.
    static inline std::string format;
};

TEST_F(VLGridTest, ScreenSizedGridTextureTakesTheViewsColourFormat) {
    const struct {
        const char* viewFormat;
        int textureFormat;
    } cases[] = {{"", kVLTexture2DZozazFormat_RGBA8888},
                 {VLGLView::kEAGLColorFormatRGBA8, kVLTexture2DZozazFormat_RGBA8888},
                 {VLGLView::kEAGLColorFormatRGB565, kVLTexture2DZozazFormat_RGB565}};
    VLDirector::setDefaultDirector([]() -> RefPtr<VLDirector> { return RefPtr<ViewFormatDirector>::make(); });
    for (const auto& c : cases) {
        // The factory is asked only when there is no shared director, so the one of the previous
        // round has to go first.
        VLDirector::purgeSharedDirector();
        ViewFormatDirector::format = c.viewFormat;
        VLDirector::sharedDirector()->reshapeProjection({480, 320});
        VLGrid3D* grid = VLGrid3D::gridWithSize({4, 4});
        ASSERT_TRUE(grid) << c.viewFormat;
        EXPECT_EQ(grid->texture()->zozazFormat(), c.textureFormat) << c.viewFormat;
    }
    VLDirector::purgeSharedDirector();
    // The fixture's end asks for the shared director again; with the factory set back it gets an
    // ordinary one.
    VLDirector::setDefaultDirector(nullptr);
}

class AbstractGrid : public VLGridBase {};

TEST_F(VLGridTest, TheAbstractBaseThrowsOnTheMeshOperations) {
    auto grid = RefPtr<AbstractGrid>::make();
    // Caught by hand because the name and the reason are compared, which EXPECT_THROW alone does
    // not do. FAIL covers a call that returns normally.
    try {
        grid->blit();
        FAIL();
    } catch (const VLException& e) {
        EXPECT_EQ(e.name(), "GridBase");
        EXPECT_EQ(e.reason(), "Abstract class needs implementation");
    }
    EXPECT_THROW(grid->reuse(), VLException);
    EXPECT_THROW(grid->calculateVertexPoints(), VLException);
}

// Passes each projection on to the real director and counts the calls, so a test can see a
// projection being set again even when its value stays the same.
struct ProjectionDirector : VLDirector {
    void setProjection(int projection) override {
        VLDirector::setProjection(projection);
        ++sets;
    }
    static inline int sets = 0;
};

TEST_F(VLGridTest, SwitchingOffRestoresTheDirectorProjection) {
    // The fixture's start has already made a director; without this purge the new factory would
    // not be used.
    VLDirector::purgeSharedDirector();
    VLDirector::setDefaultDirector([]() -> RefPtr<VLDirector> { return RefPtr<ProjectionDirector>::make(); });
    VLDirector::sharedDirector()->setProjection(VLDirector::Projection2D);
    auto texture = makeTexture();
    VLGrid3D* grid = VLGrid3D::gridWithSize({1, 1}, texture.get(), false);
    ASSERT_TRUE(grid);
    // Setting the 2D projection above was counted too, so the count starts again here.
    ProjectionDirector::sets = 0;
    grid->setActive(true);
    EXPECT_EQ(ProjectionDirector::sets, 0);
    // Off outside any drawing, too.
    grid->setActive(false);
    // Switching off sets the director's own projection once more: one call, with the value still
    // 2D.
    EXPECT_EQ(ProjectionDirector::sets, 1);
    EXPECT_EQ(VLDirector::sharedDirector()->projection(), VLDirector::Projection2D);
    VLDirector::purgeSharedDirector();
    VLDirector::setDefaultDirector(nullptr);
}

} // namespace
