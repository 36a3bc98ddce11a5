/*
 * Paints the title backdrop once for each listed size and counts the pixels that break its rules:
 * see-through ones, colours off the palette and busy colours on the menu's side.
 */
#include "tools/assetgen/draw/TitleBackdropArt.h"
#include "tools/assetgen/draw/Palette.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using assetgen::Palette;
using assetgen::PixelCanvas;
using assetgen::TitleBackdropArt;

namespace {

// Opaque, on the palette, and the menu's side keeps clear of the beach: no sand, wood, lamps or roof there.
TEST(TitleBackdropArt, EveryShapeIsOpaqueOnThePaletteWithRoomOnTheRightForTheMenu) {
    // Variants of equal size collapse into one entry, so no size is painted twice.
    std::set<std::pair<int, int>> sizes;
    for (const TitleBackdropArt::Variant& v : TitleBackdropArt::variants())
        sizes.insert({v.width, v.height});
    for (const auto& [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const PixelCanvas scene = TitleBackdropArt::paint(w, h);
        ASSERT_EQ(scene.width(), w);
        ASSERT_EQ(scene.height(), h);
        const int menu = TitleBackdropArt::menuColumn(w);
        EXPECT_GT(menu, w / 3);
        EXPECT_LT(menu, w * 2 / 3);
        // Counting gives one failure with a total instead of one message per bad pixel.
        int offPalette = 0, seeThrough = 0, busyOnTheRight = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const assetgen::Color c = scene.at(x, y);
                seeThrough += c.opaque() ? 0 : 1;
                offPalette += Palette::contains(c) ? 0 : 1;
                // Amber counts only low in the picture: at height 200, from row 121 down. Higher
                // up it is allowed.
                if (x >= menu && (c == Palette::kWood || c == Palette::kWindowLight ||
                                  c == Palette::kHullRed || (y > h * 3 / 5 && c == Palette::kSkyAmber)))
                    ++busyOnTheRight;
            }
        EXPECT_EQ(offPalette, 0);
        EXPECT_EQ(seeThrough, 0);
        EXPECT_EQ(busyOnTheRight, 0);
    }
    // One column below the minimum width must already be refused.
    EXPECT_THROW(TitleBackdropArt::paint(TitleBackdropArt::kMinWidth - 1, 200), std::invalid_argument);
}

} // namespace
