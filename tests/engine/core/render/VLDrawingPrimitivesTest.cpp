/*
 * Checks the immediate drawing functions in three ways: the current colour as stored, the number
 * of draw calls a shape costs, and the pixels of a finished frame. The fixture sets up a 64 by 64
 * pixel projection over a black background, and the frame test compares what it reads back with an
 * image computed from the same coordinates.
 */
#include "engine/core/render/VLDrawingPrimitives.h"

#include "engine/core/render/VLShaderCache.h"
#include "engine/core/scene/VLDirector.h"

#include "engine/core/VLGLTestContext.h"
#include "support/PixelProjection.h"

#include <cmath>
#include <cstdlib>

namespace {

class VLDrawingPrimitivesTest : public VLGLTestContext {
protected:
    void SetUp() override {
        VLGLTestContext::SetUp();
        usePixelProjection(64);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The drawing colour and the shared objects outlive a test, so they are reset here. The
    // context goes last, since GL objects can be released only while it is current.
    void TearDown() override {
        vlDrawFree();
        VLShaderCache::purgeSharedShaderCache();
        vlDrawColor4B(255, 255, 255, 255);
        VLDirector::purgeSharedDirector();
        VLGLTestContext::TearDown();
    }
};

TEST_F(VLDrawingPrimitivesTest, ColourBytesMapOntoZeroToOne) {
    // 128 / 255 is 0.50196, not exactly one half.
    vlDrawColor4B(255, 0, 0, 128);
    const vlColor4F color = vlDrawCurrentColor();
    EXPECT_FLOAT_EQ(color.r, 1);
    EXPECT_FLOAT_EQ(color.g, 0);
    EXPECT_FLOAT_EQ(color.b, 0);
    EXPECT_NEAR(color.a, 0.50196, 1e-5);
}

TEST_F(VLDrawingPrimitivesTest, EachShapeCountsItsDrawCalls) {
    const CGPoint triangle[] = {{1, 1}, {20, 1}, {10, 20}};
    // The cost does not follow the number of edges: a rectangle takes four calls, a circle of 600
    // segments one, and a polygon without points none.
    struct Case {
        const char* shape;
        void (*draw)(const CGPoint*);
        unsigned long calls;
    } cases[] = {
        {"line", [](const CGPoint* p) { vlDrawLine(p[0], p[1]); }, 1},
        {"rectangle", [](const CGPoint* p) { vlDrawRect(p[0], p[2]); }, 4},
        {"closed polygon", [](const CGPoint* p) { vlDrawPoly(p, 3, true); }, 1},
        {"two-point loop", [](const CGPoint* p) { vlDrawPoly(p, 2, true); }, 1},
        {"circle", [](const CGPoint* p) { vlDrawCircle(p[2], 5, 0, 600, true); }, 1},
        {"empty polygon", [](const CGPoint* p) { vlDrawPoly(p, 0, false); }, 0},
    };
    for (const Case& c : cases) {
        const std::uint32_t before = VLDirector::drawCallCount();
        c.draw(triangle);
        EXPECT_EQ(VLDirector::drawCallCount() - before, c.calls) << c.shape;
    }
    // GL keeps an error until it is read, so one check after the loop covers all the shapes.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(VLDrawingPrimitivesTest, DrawnFrameMatchesItsReference) {
    vlDrawSolidRect({8, 8}, {40, 24}, {1, 0, 0, 1});
    vlDrawColor4B(0, 255, 0, 255);
    // 48.5 is the centre of pixel row 48; a whole number would lie on the edge between two rows.
    vlDrawLine({4, 48.5f}, {60, 48.5f});
    const CGPoint outline[] = {{44.5f, 4.5f}, {60.5f, 4.5f}, {60.5f, 30.5f}, {44.5f, 30.5f}};
    vlDrawColor4B(0, 0, 255, 255);
    vlDrawPoly(outline, 4, true);
    const platform::PngImage frame = _window->readFramebuffer();

    // The reference, built by hand in GL's bottom-up rows.
    platform::PngImage reference(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Drawing coordinates count y upwards while image rows run downwards, so y = 0 lands
            // in row 63.
            std::uint8_t* p = reference.pixel(x, 63 - y);
            p[3] = 255;
            // The far edges are left out: a fill from 8 to 40 covers the pixel centres 8.5 to
            // 39.5, which are columns 8 to 39.
            if (x >= 8 && x < 40 && y >= 8 && y < 24)
                p[0] = 255;
            if (y == 48 && x >= 4 && x < 60)
                p[1] = 255;
            // Here both ends count, because the closed loop draws its corner pixels at 44 and 60.
            const bool onOutline =
                ((y == 4 || y == 30) && x >= 44 && x <= 60) || ((x == 44 || x == 60) && y >= 4 && y <= 30);
            if (onOutline)
                p[2] = 255;
        }
    }
    // Counts pixels, not channels: the break leaves a pixel at its first channel that is off by
    // more than 8. Alpha is not compared.
    int mismatches = 0;
    for (std::size_t i = 0; i < frame.pixels.size(); i += 4)
        for (std::size_t c = 0; c < 3; ++c)
            if (std::abs(frame.pixels[i + c] - reference.pixels[i + c]) > 8) {
                ++mismatches;
                break;
            }
    // Line ends may round either way on a rasteriser; anything beyond a few end pixels is a real fault.
    EXPECT_LE(mismatches, 6);
    EXPECT_EQ(frame.pixel(20, 63 - 16)[0], 255) << "inside the solid rectangle";
}

} // namespace
