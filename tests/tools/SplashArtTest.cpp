#include "tools/assetgen/draw/SplashArt.h"
#include "tools/assetgen/draw/Palette.h"
#include "tools/assetgen/draw/PixelFont.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using assetgen::Palette;
using assetgen::PixelCanvas;
using assetgen::SplashArt;

namespace {

struct Span {
    int left = 1 << 30;
    int right = -1;
};

// Columns holding `colour` in the given rows.
Span columnsWith(const PixelCanvas& c, assetgen::Color colour, int rowFrom, int rowTo) {
    Span s;
    for (int y = rowFrom; y < rowTo; ++y)
        for (int x = 0; x < c.width(); ++x)
            if (c.at(x, y) == colour) {
                s.left = std::min(s.left, x);
                s.right = std::max(s.right, x);
            }
    return s;
}

} // namespace

// A colour off the palette means some step blended or filtered pixels: the art would stop looking like one
// consistent pixel-art world. And a loading screen must not show through to whatever is behind it.
TEST(SplashArt, EveryLayoutIsOpaqueAndOnThePalette) {
    std::set<std::pair<int, int>> sizes;
    for (const SplashArt::Variant& v : SplashArt::variants())
        sizes.insert({v.width, v.height});
    for (const auto& [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const PixelCanvas scene = SplashArt::paint(w, h);
        ASSERT_EQ(scene.width(), w);
        ASSERT_EQ(scene.height(), h);
        int offPalette = 0, seeThrough = 0;
        std::set<std::string> used;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const assetgen::Color c = scene.at(x, y);
                seeThrough += c.opaque() ? 0 : 1;
                offPalette += Palette::contains(c) ? 0 : 1;
                for (const Palette::Entry& e : Palette::entries())
                    if (e.color == c)
                        used.insert(std::string(e.name));
            }
        EXPECT_EQ(offPalette, 0);
        EXPECT_EQ(seeThrough, 0);
        // A dusk harbour needs its sky, its water and its lights: a scene that lost a layer uses far fewer
        // inks.
        EXPECT_GE(used.size(), Palette::entries().size() - 3)
            << "only " << used.size() << " palette inks used";
    }
}

// Each screen shape gets its own layout: the title keeps its pixel size and stays centred, whatever the
// width.
TEST(SplashArt, TitleIsCentredAtTheSameSizeOnEveryShape) {
    int titleWidth = -1;
    for (const SplashArt::Variant& v : SplashArt::variants()) {
        SCOPED_TRACE(std::string(v.file));
        const PixelCanvas scene = SplashArt::paint(v.width, v.height);
        // The title's dark outline is the only outline ink in the top quarter of the sky.
        const Span title = columnsWith(scene, Palette::kOutline, 0, v.height / 4);
        ASSERT_GE(title.right, 0);
        EXPECT_LE(std::abs(title.left - (v.width - 1 - title.right)), 1);
        const int width = title.right - title.left + 1;
        EXPECT_GT(width, assetgen::PixelFont::measure("WAKELOOP", 3));
        if (titleWidth < 0)
            titleWidth = width;
        EXPECT_EQ(width, titleWidth);
    }
}

TEST(Palette, NamesAndColoursAreUnique) {
    std::set<std::string> names;
    std::set<std::uint32_t> colours;
    for (const Palette::Entry& e : Palette::entries()) {
        EXPECT_TRUE(names.insert(std::string(e.name)).second) << e.name;
        const auto key =
            static_cast<std::uint32_t>((e.color.r << 24) | (e.color.g << 16) | (e.color.b << 8) | e.color.a);
        EXPECT_TRUE(colours.insert(key).second) << e.name << " repeats another colour";
        EXPECT_TRUE(e.color.opaque() || e.color == Palette::kClear) << e.name;
    }
}
