/*
 * Checks PixelCanvas by drawing on small canvases and reading the pixels back. sameImage compares
 * whole canvases, and pixelsOf turns a drawing into the set of places that hold one colour, so a
 * shape can be checked with set operations. drawCases is a table of drawing calls that the first
 * clipping test runs at several origins. Where no fixed picture is given, one drawing is checked
 * against another, such as a small canvas against a crop of a large one, or an outline against the
 * rim of its fill.
 */
#include "tools/assetgen/draw/PixelCanvas.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

using assetgen::Color;
using assetgen::PixelCanvas;
using Point = PixelCanvas::Point;

namespace {

constexpr Color kBack = Color::hex(0x102030);
constexpr Color kInk = Color::hex(0xff8000);
constexpr Color kOther = Color::hex(0x00c0ff);

// The sizes are compared as well as the bytes, because a 2 x 8 and a 4 x 4 canvas hold equally
// many pixels and could match on the buffer alone.
bool sameImage(const PixelCanvas& a, const PixelCanvas& b) {
    return a.width() == b.width() && a.height() == b.height() && a.image().pixels == b.image().pixels;
}

// Matches the colour exactly, so a pixel blended from two colours is not found. The places are (x,
// y) pairs in a set, which lets tests compare shapes with == and look up neighbours with count().
std::set<std::pair<int, int>> pixelsOf(const PixelCanvas& c, Color colour) {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if (c.at(x, y) == colour)
                out.insert({x, y});
    return out;
}

// A case must place everything relative to the origin it is given and keep nothing between calls,
// because the clipping test runs it on two canvases at two origins and compares the results.
struct DrawCase {
    std::string name;
    std::function<void(PixelCanvas&, int, int)> draw; // draws relative to an origin
};

std::vector<DrawCase> drawCases() {
    // The sprite mixes opaque pixels, one at alpha 128 and a clear one, so clipping is tested
    // together with blending. Its opposite corners differ, so a clip that cut the wrong end of the
    // flipped sprite would change the result.
    PixelCanvas sprite(7, 5, kOther);
    sprite.set(0, 0, kInk);
    sprite.set(6, 4, Color::hex(0xffffff, 128));
    sprite.set(3, 2, assetgen::Palette::kClear);
    return {
        {"line",
         [](PixelCanvas& c, int x, int y) {
             // At origin (-5, 2) this line runs from (-8, 3) to (12, 11): both ends lie off the 12
             // x 10 canvas and only its middle shows.
             c.line({x - 3, y + 1}, {x + 17, y + 9}, kInk);
         }},
        {"steep line",
         [](PixelCanvas& c, int x, int y) {
             c.line({x + 4, y + 12}, {x + 1, y - 6}, kInk);
         }},
        {"fillRect", [](PixelCanvas& c, int x, int y) { c.fillRect(x, y, 9, 6, kInk); }},
        {"strokeRect", [](PixelCanvas& c, int x, int y) { c.strokeRect(x - 1, y, 11, 7, kInk); }},
        {"fillEllipse", [](PixelCanvas& c, int x, int y) { c.fillEllipse(x + 3, y + 2, 7, 4, kInk); }},
        {"strokeEllipse", [](PixelCanvas& c, int x, int y) { c.strokeEllipse(x + 3, y + 2, 5, 8, kInk); }},
        {"fillPolygon",
         [](PixelCanvas& c, int x, int y) {
             const std::array pts{Point{x, y}, Point{x + 12, y + 2}, Point{x + 4, y + 4},
                                  Point{x + 9, y + 11}};
             c.fillPolygon(pts, kInk);
         }},
        {"dither", [](PixelCanvas& c, int x, int y) { c.dither(x, y, 10, 7, kInk, kOther, 0.375); }},
        {"gradient",
         [](PixelCanvas& c, int x, int y) {
             const std::array stops{kInk, kOther, kBack};
             c.verticalGradient(x, y, 9, 13, stops);
         }},
        {"text", [](PixelCanvas& c, int x, int y) { c.text(x, y, "W8!\nQ", kInk, 2); }},
        {"blit", [sprite](PixelCanvas& c, int x, int y) { c.blit(sprite, x, y); }},
        {"blit flipped",
         [sprite](PixelCanvas& c, int x, int y) { c.blit(sprite, x, y, PixelCanvas::Flip::Both); }},
    };
}

} // namespace

// Every shape may be drawn partly or wholly off the canvas. Drawing on a small canvas must give exactly the
// window of the same drawing on a larger one: a wrong clip shows up as a difference, and so does a write that
// wraps around into the neighbouring row or lands outside the pixel buffer.
TEST(PixelCanvasClipping, DrawingOffTheEdgeEqualsCroppingALargerDrawing) {
    constexpr int kW = 12;
    constexpr int kH = 10;
    constexpr int kMargin = 64; // a multiple of 4 keeps the dither pattern aligned between the two canvases
    // The first six origins sit near the four edges and two opposite corners, so shapes are cut
    // there. The last four lie well off one side each, where the line cases, for example, must
    // leave the canvas untouched.
    const std::vector<Point> origins{{-5, 2}, {8, 3},   {2, -6}, {3, 7},   {-6, -5},
                                     {9, 8},  {-40, 0}, {30, 2}, {0, -30}, {1, 25}};
    for (const DrawCase& dc : drawCases())
        for (const Point o : origins) {
            SCOPED_TRACE(dc.name + " at " + std::to_string(o.x) + "," + std::to_string(o.y));
            PixelCanvas small(kW, kH, kBack);
            dc.draw(small, o.x, o.y);
            // The origin moves by the margin and the crop takes the margin off again: (-5, 2)
            // becomes (59, 66), seen through a window that starts at (64, 64).
            PixelCanvas large(kW + 2 * kMargin, kH + 2 * kMargin, kBack);
            dc.draw(large, o.x + kMargin, o.y + kMargin);
            EXPECT_TRUE(sameImage(small, large.crop(kMargin, kMargin, kW, kH)));
        }
}

TEST(PixelCanvasClipping, FarAwayCoordinatesDoNotOverflow) {
    PixelCanvas c(8, 4, kBack);
    // The ends are 4,000,000,000 apart, more than a 32-bit int can hold, so a plain difference of
    // the two x values would overflow. Walking there pixel by pixel from the left end would take
    // two billion steps.
    c.line({-2000000000, 1}, {2000000000, 1}, kInk);
    // The right edge is at x = 100,000,000, far past the canvas, so row 3 is covered from end to
    // end.
    c.fillRect(-2000000000, 3, 2100000000, 1, kInk);
    // This one starts right of the canvas and must draw nothing. Its x plus its width is
    // 4,000,000,000, which would wrap to a negative right edge in 32 bits.
    c.fillRect(2000000000, 0, 2000000000, 4, kOther);
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(c.at(x, 1), kInk);
        EXPECT_EQ(c.at(x, 3), kInk);
        EXPECT_EQ(c.at(x, 0), kBack);
    }
}

TEST(PixelCanvasClipping, ReadingAndCroppingOutsideGiveTransparent) {
    const PixelCanvas c(4, 4, kInk);
    EXPECT_TRUE(c.at(-1, 0).transparent());
    EXPECT_TRUE(c.at(0, 4).transparent());
    // The window starts at (2, -1), so its top row lies above the canvas and its last two columns
    // lie to the right of it. What remains is x 2 to 3 and y 0 to 1 of the source, which lands in
    // rows 1 and 2 of the crop.
    const PixelCanvas part = c.crop(2, -1, 4, 3);
    EXPECT_EQ(pixelsOf(part, kInk), (std::set<std::pair<int, int>>{{0, 1}, {1, 1}, {0, 2}, {1, 2}}));
}

TEST(PixelCanvasDither, LevelsFillEachBlockInNestedSteps) {
    std::set<std::pair<int, int>> previous;
    for (int k = 0; k <= 16; ++k) {
        PixelCanvas c(8, 8, kBack);
        // Sixteenths are exact in binary, so each level is passed without rounding. Levels 0 and
        // 16 are the ends, where none and all of the pixels take the second colour.
        c.dither(0, 0, 8, 8, kInk, kOther, k / 16.0);
        const auto picked = pixelsOf(c, kOther);
        // k of every 16 pixels in each aligned 4x4 block, so the tone is even across the area.
        for (int by = 0; by < 8; by += 4)
            for (int bx = 0; bx < 8; bx += 4) {
                int count = 0;
                for (auto [x, y] : picked)
                    count += (x >= bx && x < bx + 4 && y >= by && y < by + 4) ? 1 : 0;
                EXPECT_EQ(count, k) << "level " << k << " block " << bx << "," << by;
            }
        // Ordered dithering: a lighter level only adds pixels, or gradients would shimmer.
        for (const auto& p : previous)
            EXPECT_TRUE(picked.count(p)) << "level " << k << " dropped " << p.first << "," << p.second;
        previous = picked;
    }
}

TEST(PixelCanvasDither, HalfIsACheckerboardAnchoredToTheCanvas) {
    PixelCanvas whole(8, 8, kBack);
    whole.dither(0, 0, 8, 8, kInk, kOther, 0.5);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(whole.at(x, y), (x + y) % 2 == 0 ? kOther : kInk) << x << "," << y;
    // Pieces dithered separately tile into the same pattern.
    PixelCanvas pieces(8, 8, kBack);
    // The three pieces cover the 8 x 8 area once. Two of them start at x = 3, and one of those at
    // y = 5, so a pattern counted from each piece's own corner would be out of step at the seams.
    pieces.dither(0, 0, 3, 8, kInk, kOther, 0.5);
    pieces.dither(3, 0, 5, 5, kInk, kOther, 0.5);
    pieces.dither(3, 5, 5, 3, kInk, kOther, 0.5);
    EXPECT_TRUE(sameImage(whole, pieces));
}

TEST(PixelCanvasDither, GradientRunsThroughItsStops) {
    const std::array stops{kInk, kOther, kBack};
    PixelCanvas c(4, 9, Color::hex(0xffffff));
    c.verticalGradient(0, 0, 4, 9, stops);
    // Collects the distinct colours of a row, whatever their order, because the dither decides
    // which pixel gets which. Each colour is packed into one number, with alpha left out.
    auto row = [&](int y) {
        std::set<std::uint32_t> colours;
        for (int x = 0; x < 4; ++x) {
            const Color p = c.at(x, y);
            colours.insert((p.r << 16) | (p.g << 8) | p.b);
        }
        return colours;
    };
    auto key = [](Color p) { return static_cast<std::uint32_t>((p.r << 16) | (p.g << 8) | p.b); };
    // Three stops over nine rows fall on rows 0, 4 and 8, and each of those rows must show its
    // stop alone, with no dither.
    EXPECT_EQ(row(0), std::set{key(kInk)});
    EXPECT_EQ(row(4), std::set{key(kOther)});
    EXPECT_EQ(row(8), std::set{key(kBack)});
    // Rows between two stops mix only those two.
    EXPECT_EQ(row(2), (std::set{key(kInk), key(kOther)}));
    // Row 6 is halfway between the stops on rows 4 and 8, so both of their colours appear and kInk
    // does not.
    EXPECT_EQ(row(6), (std::set{key(kOther), key(kBack)}));

    // With four levels every row is one of the quarter-step patterns.
    PixelCanvas banded(4, 33, kBack);
    banded.verticalGradient(0, 0, 4, 33, std::array{kInk, kOther}, 4);
    for (int y = 0; y < 33; ++y) {
        bool matched = false;
        for (int q = 0; q <= 4 && !matched; ++q) {
            PixelCanvas reference(4, 33, kBack);
            // The reference is dithered at the same y because the pattern depends on the row: at
            // one half, even and odd rows start with different colours. Comparing with all five
            // levels, 0 to 4 quarters, leaves open which one a row uses.
            reference.dither(0, y, 4, 1, kInk, kOther, q / 4.0);
            matched = sameImage(banded.crop(0, y, 4, 1), reference.crop(0, y, 4, 1));
        }
        EXPECT_TRUE(matched) << "row " << y;
    }
}

TEST(PixelCanvasShapes, LinesIncludeBothEndsWithOnePixelPerStep) {
    const std::vector<std::pair<Point, Point>> lines{{{0, 0}, {9, 3}}, {{9, 3}, {0, 0}}, {{2, 9}, {5, 0}},
                                                     {{4, 4}, {4, 4}}, {{0, 9}, {9, 0}}, {{7, 1}, {1, 1}}};
    for (const auto& [a, b] : lines) {
        PixelCanvas c(10, 10, kBack);
        c.line(a, b, kInk);
        const auto drawn = pixelsOf(c, kInk);
        EXPECT_TRUE(drawn.count({a.x, a.y}) && drawn.count({b.x, b.y}));
        // A line takes one step a pixel along its longer axis: (0, 0) to (9, 3) is 9 steps and 10
        // pixels, and (4, 4) to itself is 0 steps and 1 pixel.
        const auto steps = static_cast<std::size_t>(std::max(std::abs(b.x - a.x), std::abs(b.y - a.y)));
        EXPECT_EQ(drawn.size(), steps + 1) << a.x << "," << a.y << " -> " << b.x << "," << b.y;
    }
}

TEST(PixelCanvasShapes, EllipseOutlineIsTheRimOfItsFill) {
    // The zero radii are the edge cases: 0 x 0 is a single pixel and 6 x 0 a flat line, and both
    // would divide by zero in the usual ellipse equation. The widest, 11, reaches from x = 4 to
    // 26, so the 31 x 31 canvas clips nothing.
    const std::vector<std::array<int, 2>> radii{{0, 0}, {1, 1}, {4, 4}, {7, 3}, {2, 9}, {6, 0}, {11, 10}};
    for (const auto [rx, ry] : radii) {
        SCOPED_TRACE(std::to_string(rx) + "x" + std::to_string(ry));
        PixelCanvas fill(31, 31, kBack);
        fill.fillEllipse(15, 15, rx, ry, kInk);
        PixelCanvas stroke(31, 31, kBack);
        stroke.strokeEllipse(15, 15, rx, ry, kInk);
        const auto inside = pixelsOf(fill, kInk);
        // A filled pixel belongs to the rim when one of its four side neighbours is not filled. A
        // gap that touches it only at a corner does not count.
        std::set<std::pair<int, int>> rim;
        for (auto [x, y] : inside)
            if (!inside.count({x - 1, y}) || !inside.count({x + 1, y}) || !inside.count({x, y - 1}) ||
                !inside.count({x, y + 1}))
                rim.insert({x, y});
        EXPECT_EQ(pixelsOf(stroke, kInk), rim);
        // Exactly 2r+1 across each axis, and mirror-symmetric.
        EXPECT_TRUE(inside.count({15 - rx, 15}) && inside.count({15 + rx, 15}) &&
                    !inside.count({16 + rx, 15}));
        EXPECT_TRUE(inside.count({15, 15 - ry}) && inside.count({15, 15 + ry}) &&
                    !inside.count({15, 16 + ry}));
        // The centre is at 15, so x mirrors to 30 - x: 11 goes to 19.
        for (auto [x, y] : inside)
            EXPECT_TRUE(inside.count({30 - x, y}) && inside.count({x, 30 - y}));
    }
}

TEST(PixelCanvasShapes, PolygonsFillInsideTheirEdges) {
    PixelCanvas box(10, 10, kBack);
    box.fillPolygon(std::array{Point{1, 2}, Point{6, 2}, Point{6, 5}, Point{1, 5}}, kInk);
    // The edges belong to the fill, so x 1 to 6 and y 2 to 5 give 6 x 4 pixels, not 5 x 3.
    EXPECT_EQ(pixelsOf(box, kInk).size(), 6u * 4u);
    EXPECT_EQ(box.at(0, 2), kBack);
    EXPECT_EQ(box.at(7, 5), kBack);

    // A U shape: the notch between the arms stays empty, the arms and the base are solid.
    PixelCanvas u(12, 12, kBack);
    u.fillPolygon(std::array{Point{1, 1}, Point{4, 1}, Point{4, 7}, Point{7, 7}, Point{7, 1}, Point{10, 1},
                             Point{10, 10}, Point{1, 10}},
                  kInk);
    EXPECT_EQ(u.at(5, 3), kBack);
    // This is the innermost corner of the notch, one row above the base at y = 7 and one column
    // left of the arm at x = 7.
    EXPECT_EQ(u.at(6, 6), kBack);
    EXPECT_EQ(u.at(2, 3), kInk);
    EXPECT_EQ(u.at(9, 3), kInk);
    EXPECT_EQ(u.at(5, 9), kInk);

    // A sliver thinner than a pixel still shows: its edges are drawn.
    PixelCanvas sliver(12, 4, kBack);
    sliver.fillPolygon(std::array{Point{0, 1}, Point{11, 2}, Point{0, 2}}, kInk);
    EXPECT_EQ(sliver.at(0, 1), kInk);
    EXPECT_EQ(sliver.at(11, 2), kInk);
}

TEST(PixelCanvasOutline, RingsShapesWithoutWrappingOrCovering) {
    PixelCanvas c(6, 4);
    c.set(0, 0, kInk);
    c.set(5, 1, kInk); // on the right edge: nothing may appear at the start of the next row
    c.outline(kOther);
    // The corner pixel has two side neighbours on the canvas and the edge pixel three, which makes
    // five. In a buffer stored row by row, the pixel after (5, 1) is (0, 2), and it must stay
    // clear.
    EXPECT_EQ(pixelsOf(c, kOther), (std::set<std::pair<int, int>>{{1, 0}, {0, 1}, {4, 1}, {5, 0}, {5, 2}}));
    EXPECT_EQ(c.at(0, 0), kInk);
    EXPECT_EQ(c.at(5, 1), kInk);

    PixelCanvas corners(5, 5);
    corners.set(2, 2, kInk);
    // With the second argument true the diagonal neighbours are ringed too, so a single pixel gets
    // 8 around it instead of 4.
    corners.outline(kOther, true);
    EXPECT_EQ(pixelsOf(corners, kOther).size(), 8u);
}

TEST(PixelCanvasBlit, CompositesWithAlphaAndFlips) {
    PixelCanvas src(3, 1);
    src.set(0, 0, Color::hex(0xff0000));
    src.set(1, 0, Color::hex(0xffffff, 128));
    // src (2, 0) stays transparent

    PixelCanvas dst(3, 1, Color::hex(0x000000));
    dst.blit(src, 0, 0);
    EXPECT_EQ(dst.at(0, 0), Color::hex(0xff0000));
    // White at alpha 128 over black gives 255 * 128 / 255 = 128, or 0x80, in each channel.
    EXPECT_EQ(dst.at(1, 0), Color::hex(0x808080));
    EXPECT_EQ(dst.at(2, 0), Color::hex(0x000000));

    PixelCanvas flipped(3, 1, kBack);
    flipped.blit(src, 0, 0, PixelCanvas::Flip::Horizontal);
    // Flipped, the row arrives as clear, half white, red, so x = 0 keeps the background and x = 2
    // turns red.
    EXPECT_EQ(flipped.at(0, 0), kBack);
    EXPECT_EQ(flipped.at(2, 0), Color::hex(0xff0000));

    // Over a transparent pixel, a half-transparent one is kept as it is, not darkened.
    PixelCanvas empty(3, 1);
    empty.blit(src, 0, 0);
    EXPECT_EQ(empty.at(1, 0), Color::hex(0xffffff, 128));
}

TEST(PixelCanvasScale, NearestNeighbourMakesExactBlocks) {
    PixelCanvas c(2, 2);
    // The fourth colour is almost transparent and must still come through unchanged, since scaling
    // copies pixels and does not blend them.
    const std::array colours{kInk, kOther, kBack, Color::hex(0xffffff, 7)};
    c.set(0, 0, colours[0]);
    c.set(1, 0, colours[1]);
    c.set(0, 1, colours[2]);
    c.set(1, 1, colours[3]);
    const PixelCanvas big = c.scaled(3);
    ASSERT_EQ(big.width(), 6);
    ASSERT_EQ(big.height(), 6);
    // The colours are listed row by row, so big pixel (4, 2) comes from small pixel (1, 0) and
    // reads index 0 * 2 + 1 = 1, which is kOther.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(big.at(x, y), colours[static_cast<std::size_t>((y / 3) * 2 + x / 3)]) << x << "," << y;
    // A factor of 1 gives an equal canvas, and 0 throws instead of returning an empty one.
    EXPECT_TRUE(sameImage(c.scaled(1), c));
    EXPECT_THROW(c.scaled(0), std::invalid_argument);
}
