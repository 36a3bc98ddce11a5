// The generated fixtures that the texture tests and the demo lean on: what they must hold for those tests
// to mean anything.
#include "engine/core/files/VLFileUtils.h"
#include "engine/core/textures/VLTGAImage.h"
#include "platform/core/PngImage.h"

#include <gtest/gtest.h>

namespace {

// Resolution variants are left out of the lookup, so buoy.png and buoy-hd.png each give exactly
// the file that was named.
std::string bundleFile(const std::string& name) {
    return VLFileUtils::sharedFileUtils()->fullPathForFilenameIgnoringResolutions(name);
}

TEST(TextureFixturesTest, TheTgaIsATileIndexMapWithRedAsTheTileNumber) {
    const auto image = vlTGALoad(bundleFile("fixtures/tiles.tga"));
    // These are assertions because the loops below index the pixel data on the strength of the
    // sizes.
    ASSERT_EQ(image->status, sImageTGA::kOK);
    ASSERT_EQ(image->zozazDepth, 24);
    ASSERT_EQ(image->width, 8);
    ASSERT_EQ(image->height, 4);
    ASSERT_EQ(image->imageData.size(), 8u * 4u * 3u);
    // Rows bottom-up: the first row read is the map's last.
    for (int row = 0; row < 4; ++row)
        for (int x = 0; x < 8; ++x) {
            const std::uint8_t* p = &image->imageData[(std::size_t(row) * 8 + x) * 3];
            // Row 0 is the bottom of the map and holds the tiles 24 to 31; row 3 holds 0 to 7.
            EXPECT_EQ(p[0], x + (3 - row) * 8) << x << "," << row;
            // Green depends on the column alone, so swapped channels or a mirrored row would show.
            EXPECT_EQ(p[1], 0x80 + x);
        }
}

TEST(TextureFixturesTest, TheHDBuoyIsTheBaseBuoyAtTwiceTheSizeWithPartialAlpha) {
    const auto base = platform::PngImage::read(bundleFile("fixtures/buoy.png"));
    const auto hd = platform::PngImage::read(bundleFile("fixtures/buoy-hd.png"));
    ASSERT_TRUE(base && hd);
    ASSERT_EQ(hd->width, base->width * 2);
    ASSERT_EQ(hd->height, base->height * 2);
    bool clear = false, partial = false, opaque = false;
    for (int y = 0; y < base->height; ++y)
        for (int x = 0; x < base->width; ++x) {
            const std::uint8_t* p = base->pixel(x, y);
            // A base pixel must equal the lower right pixel of its 2 x 2 block in the large image:
            // (3, 2) is compared with (7, 5).
            ASSERT_EQ(std::vector<std::uint8_t>(p, p + 4),
                      std::vector<std::uint8_t>(hd->pixel(2 * x + 1, 2 * y + 1),
                                                hd->pixel(2 * x + 1, 2 * y + 1) + 4));
            // The flags gather over the whole image; one pixel of each kind is enough.
            clear |= p[3] == 0;
            partial |= p[3] > 0 && p[3] < 255;
            opaque |= p[3] == 255;
        }
    EXPECT_TRUE(clear && partial && opaque) << "loaders need all three kinds of alpha to premultiply";
}

} // namespace
