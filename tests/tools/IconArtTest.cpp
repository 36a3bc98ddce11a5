#include "tools/assetgen/draw/IconArt.h"
#include "tools/assetgen/draw/Palette.h"

#include <gtest/gtest.h>

using assetgen::IconArt;
using assetgen::Palette;
using assetgen::PixelCanvas;

namespace {

bool onPalette(assetgen::Color c) {
    for (const Palette::Entry& entry : Palette::entries())
        if (entry.color == c)
            return true;
    return false;
}

// The icon is a rounded square: see-through at its corners, opaque within, and drawn from the palette
// only, so that it sits with the rest of the art.
TEST(IconArt, TheSmallIconIsARoundedSquareOnThePalette) {
    const PixelCanvas icon = IconArt::smallIcon();
    ASSERT_EQ(icon.width(), 29);
    ASSERT_EQ(icon.height(), 29);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{28, 0}, std::pair{0, 28}, std::pair{28, 28}})
        EXPECT_EQ(icon.at(x, y), Palette::kClear) << x << "," << y;
    EXPECT_EQ(icon.at(14, 0), Palette::kOutline) << "the rim";
    int offPalette = 0;
    for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 29; ++x) {
            offPalette += onPalette(icon.at(x, y)) ? 0 : 1;
            if (x >= 3 && x <= 25 && y >= 3 && y <= 25) {
                EXPECT_EQ(icon.at(x, y).a, 255) << x << "," << y;
            }
        }
    EXPECT_EQ(offPalette, 0);
}

} // namespace
