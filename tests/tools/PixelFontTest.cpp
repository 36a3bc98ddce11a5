/*
 * Checks the bitmap font both by its glyph data and by the pixels it leaves on a canvas. inkOf
 * draws a string and scans for the bounding box of its ink, which the last test compares with
 * measure and blockHeight. bitsOf turns a glyph into a string, so that pictures can be compared
 * and kept in a set.
 */
#include "tools/assetgen/draw/PixelFont.h"
#include "tools/assetgen/draw/PixelCanvas.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using assetgen::Color;
using assetgen::PixelCanvas;
using assetgen::PixelFont;

namespace {

constexpr Color kFontInk = Color::hex(0xffffff);

// Columns and rows actually inked by drawing `text` at (1, 1).
struct Extent {
    // Starts inverted, so the first inked pixel sets all four sides through min and max; with no
    // ink, right and bottom stay at -1.
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};

Extent inkOf(const std::string& text, int scale) {
    PixelCanvas c(200, 80);
    c.text(1, 1, text, kFontInk, scale);
    Extent e;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if (c.at(x, y) == kFontInk) {
                e.left = std::min(e.left, x);
                e.right = std::max(e.right, x);
                e.top = std::min(e.top, y);
                e.bottom = std::max(e.bottom, y);
            }
    return e;
}

std::string bitsOf(const PixelFont::Glyph& g) {
    // The width goes in front so that glyphs with equal rows but different widths still count as
    // different.
    std::string out = std::to_string(g.width) + ":";
    for (auto row : g.rows)
        out += std::to_string(row) + ",";
    return out;
}

} // namespace

TEST(PixelFont, EveryListedCharacterHasItsOwnDistinctGlyph) {
    const std::string_view chars = PixelFont::characters();
    std::set<char> seen;
    std::set<std::string> shapes;
    for (char c : chars) {
        SCOPED_TRACE(std::string("glyph '") + c + "'");
        EXPECT_TRUE(seen.insert(c).second) << "listed twice";
        // Ends the test here, because glyph() answers an unknown character with the box and the
        // checks below would then judge that picture.
        ASSERT_TRUE(PixelFont::has(c));
        const PixelFont::Glyph g = PixelFont::glyph(c);
        EXPECT_GE(g.width, 1);
        EXPECT_LE(g.width, PixelFont::kMaxWidth);
        // No bits beyond the glyph's width: they would ink the gap to the next glyph.
        for (auto row : g.rows)
            EXPECT_EQ(row >> g.width, 0);
        // Two characters sharing one picture (O and 0, say) would be unreadable.
        EXPECT_TRUE(shapes.insert(bitsOf(g)).second) << "same picture as another glyph";
    }
    for (char c = 'A'; c <= 'Z'; ++c)
        EXPECT_NE(chars.find(c), std::string_view::npos) << c;
    for (char c = '0'; c <= '9'; ++c)
        EXPECT_NE(chars.find(c), std::string_view::npos) << c;
}

TEST(PixelFont, LowercaseDrawsAsUppercaseAndUnknownAsABox) {
    PixelCanvas upper(80, 10), lower(80, 10);
    upper.text(0, 0, "HARBOUR 7", kFontInk);
    lower.text(0, 0, "harbour 7", kFontInk);
    EXPECT_EQ(upper.image().pixels, lower.image().pixels);

    EXPECT_FALSE(PixelFont::has('~'));
    const PixelFont::Glyph box = PixelFont::glyph('~');
    // With a width of 5, say, the expected row is 31, five set bits.
    EXPECT_EQ(box.rows.front(), (1 << box.width) - 1); // closed top edge: visibly something is missing
    EXPECT_EQ(bitsOf(PixelFont::glyph('\x01')), bitsOf(box));
}

TEST(PixelFont, MeasureMatchesTheInkDrawn) {
    struct Case {
        std::string text;
        int scale;
    };
    // Strings whose first and last glyphs have ink in their outer columns, so ink extent == measured size.
    const Case cases[] = {{"A", 1},       {"WAKELOOP", 3},   {"I1!", 2},
                          {"LAP 3/5", 1}, {"GO\nFINISH", 2}, {"10%", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Extent e = inkOf(c.text, c.scale);
        EXPECT_EQ(e.left, 1);
        // Both edges are inclusive, hence the + 1: ink from column 1 to column 5 is 5 wide. The
        // gap after the last glyph must not be measured.
        EXPECT_EQ(e.right - e.left + 1, PixelFont::measure(c.text, c.scale));
        EXPECT_EQ(e.top, 1);
        EXPECT_EQ(e.bottom - e.top + 1, PixelFont::blockHeight(c.text, c.scale));
    }
    EXPECT_EQ(PixelFont::measure(""), 0);
    EXPECT_EQ(PixelFont::blockHeight(""), 0);
}
