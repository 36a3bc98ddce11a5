/*
 * Builds each bitmap font in memory at both densities and checks its text description against the
 * page picture it describes. charLines parses the description back into cells, and hasInk looks
 * for drawn pixels inside those cells, so a cell that points at an empty part of the page is
 * caught. The strip of statistics digits gets the same ink check, cell by cell.
 */
#include "tools/assetgen/draw/BitmapFonts.h"
#include "tools/assetgen/draw/Palette.h"
#include "tools/assetgen/draw/StatsDigits.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

using assetgen::BitmapFonts;
using assetgen::Palette;
using assetgen::PixelCanvas;
using assetgen::StatsDigits;

namespace {

struct CharLine {
    int x, y, width, height, xadvance;
};

// The "char" lines of a description, by character code.
std::map<int, CharLine> charLines(const std::string& fnt) {
    std::map<int, CharLine> out;
    std::istringstream in(fnt);
    std::string line;
    while (std::getline(in, line)) {
        int id = 0;
        CharLine c{};
        // sscanf returns the number of fields it stored, so 6 means that the line matched as far
        // as xadvance, and other lines are skipped. The offsets are literal zeros in the pattern:
        // a character with another offset is not picked up and shows later as missing.
        if (std::sscanf(line.c_str(),
                        "char id=%d x=%d y=%d width=%d height=%d xoffset=0 yoffset=0 xadvance=%d", &id, &c.x,
                        &c.y, &c.width, &c.height, &c.xadvance) == 6)
            out[id] = c;
    }
    return out;
}

// Only kHullWhite counts as ink, so a cell that holds nothing but other colours reads as empty.
bool hasInk(const PixelCanvas& canvas, int x0, int y0, int w, int h) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (canvas.at(x, y) == Palette::kHullWhite)
                return true;
    return false;
}

TEST(BitmapFontsTest, EveryFontCoversPrintableAsciiInsideItsPageAtBothDensities) {
    for (const BitmapFonts::Style& style : BitmapFonts::styles()) {
        const BitmapFonts::Font hd = BitmapFonts::build(style, 2, "x.png");
        const BitmapFonts::Font base = BitmapFonts::build(style, 1, "x.png");
        EXPECT_EQ(hd.page.width(), base.page.width() * 2) << style.name;
        EXPECT_EQ(hd.page.height(), base.page.height() * 2) << style.name;
        EXPECT_NE(hd.fnt.find("page id=0 file=\"x.png\""), std::string::npos);
        const auto lines = charLines(hd.fnt);
        // Printable ASCII runs from 32 to 126, which is 95 codes. The map is keyed by code, so a
        // character described twice counts once and cannot make up for a missing one.
        ASSERT_EQ(lines.size(), 95u) << style.name;
        for (char c : BitmapFonts::characters()) {
            const auto it = lines.find(static_cast<unsigned char>(c));
            ASSERT_NE(it, lines.end()) << style.name << " '" << c << "'";
            const CharLine& l = it->second;
            EXPECT_LE(l.x + l.width, hd.page.width()) << style.name << " '" << c << "'";
            EXPECT_LE(l.y + l.height, hd.page.height()) << style.name << " '" << c << "'";
            EXPECT_GT(l.xadvance, 0);
            // A space has nothing to find, but it still needs a cell inside the page and a
            // positive advance.
            if (c != ' ') {
                EXPECT_TRUE(hasInk(hd.page, l.x, l.y, l.width, l.height)) << style.name << " '" << c << "'";
            }
        }
        for (int y = 0; y < hd.page.height(); ++y)
            for (int x = 0; x < hd.page.width(); ++x)
                ASSERT_TRUE(Palette::contains(hd.page.at(x, y))) << style.name << " at " << x << "," << y;
    }
    EXPECT_THROW(BitmapFonts::glyph('\n'), std::invalid_argument);
    EXPECT_NE(BitmapFonts::glyph('g').rows[8], 0) << "descenders reach below the baseline";
}

TEST(BitmapFontsTest, TheStatisticsStripHasTwelveInkedCellsOfTwelveByThirtyTwoPoints) {
    for (int density : {1, 2}) {
        const PixelCanvas strip = StatsDigits::strip(density);
        // Twelve cells of 12 points make the strip 144 x 32 pixels at density 1 and 288 x 64 at
        // density 2.
        EXPECT_EQ(strip.width(), 12 * 12 * density);
        EXPECT_EQ(strip.height(), 32 * density);
        // Each cell is searched within its own bounds: at density 2, cell 3 covers x from 72 to
        // 95.
        for (int cell = 0; cell < 12; ++cell)
            EXPECT_TRUE(hasInk(strip, cell * 12 * density, 0, 12 * density, 32 * density))
                << "cell " << cell << " at density " << density;
    }
}

} // namespace
