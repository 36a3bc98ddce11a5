/*
 * Draws the tileset sheets the course maps are laid out with, one for each look. Small painters
 * build a piece of art on a PixelCanvas at 16 logical pixels a tile; place and placeShape then
 * copy it into the cells its gids name, so the gid tables tie a picture here to the numbers
 * CourseMaps writes into map cells. paint gathers rewards, obstacles, coins and markers for one
 * look, and write scales the finished sheet to the normal and the "-hd" size. The tables are
 * constant, and the randomly varied shapes start from seeds fixed in the code.
 */
#include "tools/assetgen/draw/CourseTileset.h"

#include "tools/assetgen/draw/Palette.h"
#include "tools/assetgen/draw/Prng.h"

#include <array>
#include <functional>
#include <stdexcept>
#include <string>

namespace assetgen {

namespace {

using Point = PixelCanvas::Point;
using Look = CourseTileset::Look;
using Obstacle = CourseTileset::Obstacle;
// Much of the art is drawn with literal coordinates that assume 16 here: the boulder is painted on
// 32 x 32 pixels and cut into two by two tiles. Another tile size would mean redrawing those
// shapes.
constexpr int T = CourseTileset::kTile;

// Leaves alpha at its default of 255. The shading below takes alpha 0 to mean "outside the shape",
// so the colours of a look have to be opaque.
constexpr Color hex(std::uint32_t rgb) {
    return Color::hex(rgb);
}

// clang-format off
constexpr std::array<Look, 16> kLooks{{
    // name        rock            light           dark            deep            coral           coral light     ice             ice light       ice dark        metal           metal light     rim             gull
    {"sunset",     hex(0x5a4d6e), hex(0x8e4a78), hex(0x22183a), hex(0x33244f), hex(0xe8766a), hex(0xfbd27a), hex(0xbfe3f0), hex(0xeaf6f2), hex(0x79b8cf), hex(0x6f7690), hex(0xb4b2c6), hex(0x120b1e), hex(0xf2efe6)},
    {"beach",      hex(0xb8935e), hex(0xe8d29a), hex(0x6a4a2e), hex(0x8a6a42), hex(0xff7f6a), hex(0xffd0a0), hex(0xbfe3f0), hex(0xeaf6f2), hex(0x79b8cf), hex(0x6f7690), hex(0xc8c8d8), hex(0x2a1a10), hex(0xffffff)},
    {"river",      hex(0x6b6a55), hex(0xa4a27e), hex(0x34331f), hex(0x4e4d3c), hex(0x4f8a3c), hex(0x9fd46a), hex(0xbfe3f0), hex(0xeaf6f2), hex(0x79b8cf), hex(0x5e6a5a), hex(0xa8b4a0), hex(0x161a0c), hex(0xf4f4ec)},
    {"bigwave",    hex(0x3c4a5e), hex(0x7890ac), hex(0x18202c), hex(0x2a3444), hex(0xe86a5a), hex(0xf8c080), hex(0xbfe3f0), hex(0xeaf6f2), hex(0x79b8cf), hex(0x6f7690), hex(0xb4b2c6), hex(0x0a0e16), hex(0xf2f6ff)},
    {"vegas",      hex(0x2e2a48), hex(0xff5fd8), hex(0x120b1e), hex(0x1e1a34), hex(0xff5fd8), hex(0xffc0f0), hex(0x80e8ff), hex(0xe0ffff), hex(0x3090c0), hex(0x3a3a5e), hex(0x4fe8ff), hex(0x4fe8ff), hex(0xffe070)},
    {"dusk",       hex(0x6a4a5a), hex(0xc08898), hex(0x2e1a2a), hex(0x4a2e3e), hex(0xf08a6a), hex(0xffd890), hex(0xbfe3f0), hex(0xeaf6f2), hex(0x79b8cf), hex(0x6f6a80), hex(0xc0b0c0), hex(0x140a12), hex(0xfff0e0)},
    {"badrocks",   hex(0x4e4542), hex(0x948478), hex(0x1e1a18), hex(0x322c2a), hex(0xd0604a), hex(0xf0a070), hex(0xbfe3f0), hex(0xeaf6f2), hex(0x79b8cf), hex(0x5a5a66), hex(0xa0a0aa), hex(0x0c0a08), hex(0xeeeeee)},
    {"luminous",   hex(0x2c1c50), hex(0x9a60ff), hex(0x0e0820), hex(0x1c1238), hex(0x40ffc0), hex(0xc0fff0), hex(0x80e8ff), hex(0xe0ffff), hex(0x3090c0), hex(0x302850), hex(0x60ffd0), hex(0xa0ffe0), hex(0xc0fff0)},
    {"razor",      hex(0x3c3c4a), hex(0x8282a0), hex(0x15151e), hex(0x25252f), hex(0xb04a6a), hex(0xe08aa0), hex(0xbfe3f0), hex(0xeaf6f2), hex(0x79b8cf), hex(0x505064), hex(0xa0a0b8), hex(0xc8c8e0), hex(0xdcdcf0)},
    {"mountain",   hex(0x5a6270), hex(0xa4aebc), hex(0x2a3038), hex(0x404852), hex(0xd07a5a), hex(0xf0c090), hex(0xbfe3f0), hex(0xeaf6f2), hex(0x79b8cf), hex(0x6a7080), hex(0xb8c0cc), hex(0x10141a), hex(0xffffff)},
    {"emerald",    hex(0x3e5a4a), hex(0x80b490), hex(0x1a2a20), hex(0x2a4034), hex(0xe86a9a), hex(0xffd0e0), hex(0xbfe3f0), hex(0xeaf6f2), hex(0x79b8cf), hex(0x5a6a6a), hex(0xa8c0b8), hex(0x08140e), hex(0xffffff)},
    {"arctic",     hex(0x8ab0c8), hex(0xe4f6ff), hex(0x3a5a78), hex(0x5a80a0), hex(0xe07a8a), hex(0xffc8d0), hex(0xbfe3f0), hex(0xf4fcff), hex(0x6aa8cc), hex(0x6a7890), hex(0xc0cce0), hex(0x14283c), hex(0x2a2a3a)},
    {"cliff",      hex(0x403c48), hex(0x7c7688), hex(0x18161c), hex(0x2a2830), hex(0xa06a5a), hex(0xd0a080), hex(0xbfe3f0), hex(0xeaf6f2), hex(0x79b8cf), hex(0x545466), hex(0xa0a0b4), hex(0xd8d8e8), hex(0xe8e8f0)},
    {"pyramids",   hex(0xc89a5a), hex(0xf4d490), hex(0x6a4a28), hex(0x9a7040), hex(0xe0704a), hex(0xffc880), hex(0xbfe3f0), hex(0xeaf6f2), hex(0x79b8cf), hex(0x7a6a5a), hex(0xd0c0a0), hex(0x2a1a08), hex(0xffffff)},
    {"wildwest",   hex(0xa8503a), hex(0xe89060), hex(0x5a2418), hex(0x7a3424), hex(0xd8a040), hex(0xffe090), hex(0xbfe3f0), hex(0xeaf6f2), hex(0x79b8cf), hex(0x6a5a50), hex(0xc0a890), hex(0x200a04), hex(0xffffff)},
    {"license",    hex(0x707890), hex(0xb8c0d0), hex(0x303848), hex(0x505868), hex(0xe8766a), hex(0xfbd27a), hex(0xbfe3f0), hex(0xeaf6f2), hex(0x79b8cf), hex(0x6f7690), hex(0xd0d4e0), hex(0x101420), hex(0xffffff)},
}};
// clang-format on

constexpr std::uint32_t kStone1[] = {46, 62};
// The gids of a shape run row by row from the top, so 54 is the upper half of this stone and 63
// the lower. They need not be neighbours on the sheet, since each one is placed on its own.
constexpr std::uint32_t kStone2[] = {54, 63};
constexpr std::uint32_t kStone3[] = {55, 64};
// 49 and 50 are the top row, 57 and 58 the bottom one. The list does not hold its column count;
// shape() gives it and has to split the list the same way.
constexpr std::uint32_t kBoulder[] = {49, 50, 57, 58};
constexpr std::uint32_t kRockReef[] = {51, 52, 53, 59, 60, 61};
constexpr std::uint32_t kCoralReef[] = {193, 194, 195, 196, 197, 198};
constexpr std::uint32_t kIceBlock[] = {203, 204, 205, 206};
constexpr std::uint32_t kIceSpike[] = {207, 208};
constexpr std::uint32_t kFloe[] = {209};
constexpr std::uint32_t kMarker[] = {244};
// Four columns by three rows: 287 to 290 are the top, 291 to 294 the middle, and 295 to 298 the
// foot, which CourseMaps puts in the cell of the lowest water.
constexpr std::uint32_t kGreatRock[] = {287, 288, 289, 290, 291, 292, 293, 294, 295, 296, 297, 298};
constexpr std::uint32_t kSpire[] = {299, 300, 301, 302, 303, 304, 305, 306, 307};
constexpr std::uint32_t kPillar[] = {308, 309, 310, 311, 312, 313};
constexpr std::uint32_t kLogPile[] = {314, 315, 316, 317};
constexpr std::uint32_t kWreck[] = {318, 319, 320, 321};
constexpr std::uint32_t kChannelMarker[] = {322, 323};
constexpr std::uint32_t kMooredMine[] = {324, 325};
constexpr std::uint32_t kBarrel[] = {326};
constexpr std::uint32_t kCrate[] = {327};
constexpr std::uint32_t kSeaMine[] = {328};
constexpr std::uint32_t kSmallStone[] = {329};

// Each entry is a gid, the gid that follows it and the delay, kept as text because it goes into
// the map as a tile property. The first five form one loop, 56, 39, 40, 47, 48 and back to 56,
// which is the coin's spin. The rest are pairs that swap to and fro, staying longer on the first
// gid (0.6) than on the second (0.15). A chain has to lead back to its start for the animation to
// repeat.
constexpr std::array<CourseTileset::Frame, 17> kTilesetFrames{{
    {56, 39, "0.1"},
    {39, 40, "0.1"},
    {40, 47, "0.1"},
    {47, 48, "0.1"},
    {48, 56, "0.1"},
    {77, 78, "0.6"},
    {78, 77, "0.15"},
    {83, 84, "0.6"},
    {84, 83, "0.15"},
    {89, 90, "0.6"},
    {90, 89, "0.15"},
    {95, 96, "0.6"},
    {96, 95, "0.15"},
    {101, 102, "0.6"},
    {102, 101, "0.15"},
    {107, 108, "0.6"},
    {108, 107, "0.15"},
}};

// Gids count from 1 and run along the rows of the sheet, so 1 is taken off before dividing: gid 1
// lands at (0, 0) and gid kColumns + 1 at (0, 16). Gid 0 stands for an empty map cell and has no
// place here; it would give a negative x.
Point tilesetOrigin(std::uint32_t gid) {
    const int t = int(gid) - 1;
    return {t % CourseTileset::kColumns * T, t / CourseTileset::kColumns * T};
}

// Expects a canvas of one tile; larger art has to go through placeShape, or it would run over the
// neighbouring gids.
void place(PixelCanvas& sheet, std::uint32_t gid, const PixelCanvas& tile) {
    const Point at = tilesetOrigin(gid);
    sheet.blit(tile, at.x, at.y);
}

// Cuts art of several tiles into the gids of a shape, row by row.
void placeShape(PixelCanvas& sheet, const PixelCanvas& art, const CourseTileset::Shape& shape) {
    // The art must measure the shape's columns by rows in tiles. For the rock reef, three columns
    // wide, i = 4 gives column 1, row 1: the tile cut at (16, 16) goes to gid 60.
    for (std::size_t i = 0; i < shape.gids.size(); ++i) {
        const int column = int(i) % shape.columns, row = int(i) / shape.columns;
        place(sheet, shape.gids[i], art.crop(column * T, row * T, T, T));
    }
}

// A coin seen at one angle of its spin: `rx` is its half width.
PixelCanvas coinTileset(int rx) {
    // The height stays the same while rx shrinks, which is what makes the coin seem to turn. Each
    // layer needs some width to show: at rx 1 only the amber edge is left, at 2 a gold core
    // appears, and from 3 up there is room for the highlight.
    PixelCanvas c(T, T);
    c.fillEllipse(7, 7, rx, 5, Palette::kSkyAmber);
    if (rx >= 2)
        c.fillEllipse(7, 7, rx - 1, 4, Palette::kSkyGold);
    if (rx >= 3) {
        c.vline(7, 5, 9, Palette::kWindowLight);
        c.set(6, 4, Palette::kSunCore);
    }
    c.outline(Palette::kOutline);
    return c;
}

// A floating pick-up crate with its icon drawn by `icon`; the glinting frame has a streak of light across.
PixelCanvas crate(Color fill, Color light, bool glint, const std::function<void(PixelCanvas&)>& icon) {
    // The order of the layers matters: the icon covers the fill, the glint crosses the icon, and
    // the border comes last so that neither can break it.
    PixelCanvas c(T, T);
    c.fillRect(1, 1, 14, 14, fill);
    c.hline(2, 13, 2, light);
    c.vline(2, 2, 13, light);
    icon(c);
    if (glint)
        for (int i = 0; i < 5; ++i) {
            // The streak runs down to the right from the top edge. Its last light pixel falls on
            // (14, 6), in the border's column, and is covered by the strokeRect below.
            c.set(9 + i, 2 + i, Palette::kSunCore);
            c.set(10 + i, 2 + i, Palette::kWindowLight);
        }
    c.strokeRect(1, 1, 14, 14, Palette::kOutline);
    return c;
}

// Shades a filled shape: lit rim on its upper and left edges, darker lower third, deep right edge, then the
// look's rim around it.
void shade(PixelCanvas& c, const Look& look, Color base, Color light, Color dark, Color deep) {
    // The neighbour tests read this untouched copy, so the result does not depend on the order in
    // which transform visits and writes the pixels of c.
    const PixelCanvas shape = c;
    const int h = c.height();
    c.transform([&](int x, int y, Color colour) {
        // Only pixels of exactly the base colour are shaded. That lets a painter draw details in
        // other colours first and keep them, as the pillar does with its grooves and the coral
        // reef with its lit tips.
        if (colour.a == 0 || colour != base)
            return colour;
        // The first test that matches wins, so a lit edge stays lit even in the dark lower part.
        // At the canvas border this asks for a pixel at -1, so at() has to accept coordinates just
        // outside.
        if (shape.at(x, y - 1).a == 0 || shape.at(x - 1, y).a == 0)
            return light;
        // The level given to the dither grows towards the foot, so the shadow thickens gradually.
        // With h = 32 it starts below row 21: row 22 gets about 0.09 and row 31 about 0.86, so it
        // stays below 1.
        if (y > h * 2 / 3 && PixelCanvas::ditherPicks(x, y, double(y - h * 2 / 3) / (h / 3.0 + 1)))
            return dark;
        if (shape.at(x + 1, y).a == 0)
            return deep;
        return colour;
    });
    // Drawn after the shading, because a rim added earlier would hide the empty neighbours by
    // which the edges are found.
    c.outline(look.rim);
}

// A rock of `w` x `h` logical pixels from a polygon, in the look's stone.
PixelCanvas rock(const Look& look, int w, int h, std::span<const Point> outline) {
    // The outlines passed in end on row h - 1, so the stone reaches the bottom of its lowest tile
    // and shows no gap at its foot.
    PixelCanvas c(w, h);
    c.fillPolygon(outline, look.rock);
    shade(c, look, look.rock, look.rockLight, look.rockDark, look.rockDeep);
    return c;
}

PixelCanvas coralReef(const Look& look) {
    PixelCanvas c(3 * T, 2 * T);
    const std::array<Point, 9> base{
        {{1, 31}, {3, 22}, {9, 17}, {16, 19}, {24, 14}, {32, 18}, {40, 16}, {46, 24}, {46, 31}}};
    c.fillPolygon(base, look.coral);
    // Branches standing up from the reef.
    Prng rng(0xc0a1u);
    // Eight branches, at x = 4, 9 and so on to 39. The generator is seeded anew on each call and
    // top is drawn before lean, so adding or reordering draws would change the branches that
    // follow.
    for (int x = 4; x < 44; x += 5) {
        const int top = rng.range(3, 11), lean = rng.range(-2, 2);
        c.line({x, 20}, {x + lean, top}, look.coral);
        // The second stroke makes the branch two pixels thick. Both use the plain coral colour so
        // that shade treats branches and base as one shape, while the tip set next keeps its own
        // colour.
        c.line({x + 1, 20}, {x + 1 + lean, top + 1}, look.coral);
        c.set(x + lean, top, look.coralLight);
        c.line({x + lean, top + 3}, {x + lean - 2, top + 1}, look.coral);
    }
    // The coral brings its own base and light, but its shadows are those of the look's rock.
    shade(c, look, look.coral, look.coralLight, look.rockDark, look.rockDeep);
    return c;
}

PixelCanvas ice(const Look& look, int w, int h, std::span<const Point> outline) {
    PixelCanvas c(w, h);
    c.fillPolygon(outline, look.ice);
    const PixelCanvas shape = c;
    // Like shade, but without the base colour test: nothing except ice has been drawn yet, so the
    // whole shape can be recoloured.
    c.transform([&](int x, int y, Color colour) {
        if (colour.a == 0)
            return colour;
        if (shape.at(x, y - 1).a == 0 || shape.at(x - 1, y).a == 0)
            return look.iceLight;
        // Looking two pixels to the right makes the dark edge two pixels wide, against one for the
        // lit edge. The crack test further down picks points two columns further left on each row:
        // x + 2y = 46 passes through (22, 12) and (20, 13).
        if (shape.at(x + 1, y).a == 0 || shape.at(x + 2, y).a == 0)
            return look.iceDark;
        // A crack of shadow through the middle of the block.
        if ((x + 2 * y) % 23 == 0)
            return look.iceDark;
        return colour;
    });
    c.outline(look.rim);
    return c;
}

PixelCanvas markerBuoy(const Look& look) {
    PixelCanvas c(T, T);
    const std::array<Point, 4> cone{{{4, 13}, {6, 3}, {9, 3}, {11, 13}}};
    // The cone and its stripes keep the same palette colours in every look; only the foot and the
    // rim follow the look.
    c.fillPolygon(cone, Palette::kHullRed);
    c.hline(5, 10, 7, Palette::kHullWhite);
    c.hline(5, 10, 8, Palette::kHullWhite);
    c.fillRect(3, 12, 10, 3, look.metal);
    c.hline(3, 12, 12, look.metalLight);
    c.set(7, 1, Palette::kWindowLight);
    c.set(8, 1, Palette::kWindowLight);
    // Fills row 2 between the lamp on row 1 and the top of the cone on row 3, so that the lamp
    // does not float free.
    c.set(7, 2, Palette::kSunCore);
    c.outline(look.rim);
    return c;
}

PixelCanvas pillar(const Look& look) {
    PixelCanvas c(2 * T, 3 * T);
    // The shaft starts on row 8, right where the wider slab above it (rows 3 to 7) ends, so the
    // two shade as a single shape.
    c.fillRect(5, 8, 22, 40, look.rock);
    c.fillRect(2, 3, 28, 5, look.rock);
    for (int x = 9; x < 25; x += 5)
        c.vline(x, 9, 47, look.rockDeep);
    shade(c, look, look.rock, look.rockLight, look.rockDark, look.rockDeep);
    return c;
}

PixelCanvas logPile(const Look& look) {
    PixelCanvas c(2 * T, 2 * T);
    // Draws one log with its cut end on the right. The end reaches two pixels past the given
    // length, so the longest log, from x = 2 with length 26, ends on column 29 and still leaves
    // room for the rim.
    auto log = [&](int x, int y, int length) {
        c.fillRect(x, y, length, 7, Palette::kWood);
        c.hline(x, x + length - 1, y + 1, Palette::kHaze);
        c.fillEllipse(x + length - 1, y + 3, 2, 3, look.rockLight);
        c.set(x + length - 1, y + 3, Palette::kWood);
    };
    // The rows are 7 apart, exactly a log's height, so the logs touch. As the rim goes around the
    // whole pile, the pale line on each log is what tells them apart.
    log(2, 24, 26);
    log(5, 17, 22);
    log(9, 10, 16);
    c.outline(look.rim);
    return c;
}

PixelCanvas wreck(const Look& look) {
    PixelCanvas c(2 * T, 2 * T);
    const std::array<Point, 6> hull{{{1, 31}, {2, 20}, {20, 14}, {30, 22}, {29, 31}, {14, 31}}};
    c.fillPolygon(hull, Palette::kWood);
    c.line({3, 22}, {20, 16}, Palette::kHaze);
    c.fillEllipse(14, 24, 3, 2, Palette::kOutline);
    // The mast is two strokes side by side, a dark one and a light one, and starts inside the
    // hull's upper edge so that it joins it.
    c.line({18, 15}, {23, 2}, look.metal);
    c.line({19, 15}, {24, 2}, look.metalLight);
    c.outline(look.rim);
    return c;
}

PixelCanvas channelMarker(const Look& look) {
    PixelCanvas c(T, 2 * T);
    // The pole comes first, so that the mark and the float cover its ends. It runs to row 26 while
    // the float starts on row 25, which leaves no gap between them.
    c.vline(7, 4, 26, look.metal);
    c.vline(8, 4, 26, look.metalLight);
    const std::array<Point, 3> mark{{{7, 0}, {12, 5}, {7, 10}}};
    c.fillPolygon(mark, Palette::kHullRed);
    c.fillRect(3, 25, 10, 5, Palette::kHullWhite);
    c.hline(3, 12, 27, Palette::kHullRed);
    c.outline(look.rim);
    return c;
}

// The spikes reach r + 2 pixels from the centre along each axis. With the centre at (7, 8) and r =
// 4 they cover columns 1 to 13 and rows 2 to 14, which leaves one pixel for the rim in a 16-pixel
// tile; a larger r would be cut off there.
PixelCanvas mineTileset(const Look& look, int cx, int cy, int r, int w, int h) {
    PixelCanvas c(w, h);
    for (int i = 0; i < 8; ++i) {
        static constexpr std::array<Point, 8> kSpikes{
            {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}}};
        const Point d = kSpikes[std::size_t(i)];
        // Each spike starts at the centre, and the disc drawn afterwards hides its inner part.
        c.line({cx, cy}, {cx + d.x * (r + 2), cy + d.y * (r + 2)}, look.metalLight);
    }
    c.fillCircle(cx, cy, r, look.metal);
    c.set(cx - 1, cy - 1, look.metalLight);
    c.set(cx + 1, cy - 2, Palette::kHullRed);
    c.outline(look.rim);
    return c;
}

PixelCanvas mooredMine(const Look& look) {
    // The mine comes back with its rim already drawn, so the chain and the weight added below stay
    // without one.
    PixelCanvas c = mineTileset(look, 7, 8, 4, T, 2 * T);
    for (int y = 15; y < 30; y += 2)
        c.set(7, y, look.metalLight);
    // Covers the last link, on row 29, so the chain seems to end in the weight.
    c.fillRect(4, 29, 8, 3, look.metal);
    return c;
}

PixelCanvas barrel(const Look& look) {
    PixelCanvas c(T, T);
    c.fillRect(3, 3, 10, 11, Palette::kHullRed);
    c.hline(3, 12, 5, look.metalLight);
    c.hline(3, 12, 11, look.metalLight);
    // Drawn after the hoops, so the streak of light runs across them.
    c.vline(4, 4, 12, Palette::kSkyCoral);
    c.hline(4, 11, 3, Palette::kHullRedDark);
    c.outline(look.rim);
    return c;
}

PixelCanvas floatingCrate(const Look& look) {
    PixelCanvas c(T, T);
    c.fillRect(2, 4, 12, 10, Palette::kWood);
    c.strokeRect(2, 4, 12, 10, Palette::kHaze);
    c.line({3, 5}, {12, 12}, Palette::kHaze);
    c.line({12, 5}, {3, 12}, Palette::kHaze);
    c.outline(look.rim);
    return c;
}

// Takes no look: this buoy is the same on every sheet.
PixelCanvas buoy() {
    PixelCanvas c(T, T);
    c.vline(7, 1, 5, Palette::kChrome);
    c.set(7, 0, Palette::kWindowLight);
    c.fillEllipse(7, 7, 4, 3, Palette::kHullRed);
    c.hline(3, 11, 7, Palette::kHullWhite);
    c.outline(Palette::kOutline);
    return c;
}

PixelCanvas gull(const Look& look) {
    PixelCanvas c(T, T);
    c.line({2, 6}, {5, 8}, look.gull);
    c.line({6, 8}, {7, 9}, look.gull);
    c.line({8, 8}, {12, 5}, look.gull);
    // The comparison takes in all four channels, so a gull even slightly off the palette's white
    // gets the look's rim.
    c.outline(look.gull == Palette::kHullWhite ? Palette::kShadow : look.rim);
    return c;
}

PixelCanvas flagTileset() {
    PixelCanvas c(T, T);
    c.vline(3, 1, 15, Palette::kChrome);
    // Halving x and y gives checks of two by two pixels: (4, 2) sums to 3 and is white, (6, 2)
    // sums to 4 and is dark. The flag is nine pixels wide, so its last column is half a check.
    for (int y = 2; y < 8; ++y)
        for (int x = 4; x < 13; ++x)
            c.set(x, y, ((x / 2 + y / 2) % 2) ? Palette::kHullWhite : Palette::kOutline);
    c.outline(Palette::kOutline);
    return c;
}

void paintRewards(PixelCanvas& sheet) {
    // Each kind of crate takes two gids in a row, the plain picture and then the glinting one. The
    // pairs in kTilesetFrames rely on this order, since their longer delay belongs to the first
    // gid.
    for (const bool glint : {false, true}) {
        const std::uint32_t step = glint ? 1 : 0;
        place(sheet, CourseTileset::kReward + step,
              crate(Palette::kWood, Palette::kSkyCoral, glint,
                    [](PixelCanvas& c) { c.text(5, 4, "?", Palette::kWindowLight); }));
        place(sheet, CourseTileset::kRepair + step,
              crate(Palette::kHullWhite, Palette::kSunCore, glint, [](PixelCanvas& c) {
                  // The two bars cross at the centre of the crate and keep to columns and rows 3
                  // to 12, clear of the light edge on 2 and the border on 1 and 14.
                  c.fillRect(6, 3, 4, 10, Palette::kHullRed);
                  c.fillRect(3, 6, 10, 4, Palette::kHullRed);
              }));
        place(sheet, CourseTileset::kSpeed + step,
              crate(Palette::kSkyCoral, Palette::kSkyAmber, glint, [](PixelCanvas& c) {
                  for (int dx : {0, 4}) {
                      c.line({4 + dx, 4}, {7 + dx, 7}, Palette::kSunCore);
                      c.line({7 + dx, 8}, {4 + dx, 11}, Palette::kSunCore);
                  }
              }));
        place(sheet, CourseTileset::kAmmo + step,
              crate(Palette::kChrome, Palette::kHullShade, glint, [](PixelCanvas& c) {
                  for (int i = 0; i < 3; ++i) {
                      // Three rounds, at x = 4, 7 and 10. The light tip sits on row 5, above the
                      // body, while the amber base recolours the body's last row, 11.
                      c.fillRect(4 + i * 3, 6, 2, 6, Palette::kSkyGold);
                      c.hline(4 + i * 3, 5 + i * 3, 5, Palette::kWindowLight);
                      c.hline(4 + i * 3, 5 + i * 3, 11, Palette::kSkyAmber);
                  }
              }));
        place(sheet, CourseTileset::kDamage + step,
              crate(Palette::kHullRedDark, Palette::kHullRed, glint, [](PixelCanvas& c) {
                  const std::array<Point, 6> bolt{{{9, 3}, {4, 9}, {7, 9}, {6, 13}, {11, 6}, {8, 6}}};
                  c.fillPolygon(bolt, Palette::kWindowLight);
              }));
        place(sheet, CourseTileset::kShield + step,
              crate(Palette::kMidWater, Palette::kLightWater, glint, [](PixelCanvas& c) {
                  const std::array<Point, 5> shield{{{4, 4}, {11, 4}, {11, 8}, {7, 12}, {4, 8}}};
                  c.fillPolygon(shield, Palette::kWindshield);
                  c.strokePolygon(shield, Palette::kFoam);
              }));
    }
}

// The size of each canvas has to match the columns and rows shape() gives for that obstacle,
// because placeShape cuts by them without checking the art.
void paintObstacles(PixelCanvas& sheet, const Look& look) {
    const std::array<Point, 8> boulder{
        {{3, 31}, {1, 20}, {6, 9}, {13, 3}, {21, 5}, {28, 14}, {30, 25}, {29, 31}}};
    placeShape(sheet, rock(look, 32, 32, boulder), CourseTileset::shape(Obstacle::Boulder));
    const std::array<Point, 9> reef{
        {{1, 31}, {4, 19}, {12, 12}, {18, 4}, {26, 10}, {33, 8}, {41, 16}, {46, 26}, {47, 31}}};
    placeShape(sheet, rock(look, 48, 32, reef), CourseTileset::shape(Obstacle::RockReef));
    // Standing stones two tiles high.
    Prng rng(0x5ec0ffee);
    // The three stones share one generator, so their order here decides which silhouette each one
    // gets. The peak moves up to three pixels to either side of column 7.
    for (const Obstacle stone : {Obstacle::Stone1, Obstacle::Stone2, Obstacle::Stone3}) {
        const int peak = rng.range(4, 10), lean = rng.range(-3, 3);
        const std::array<Point, 7> outline{
            {{1, 31}, {2, 20}, {4, 12}, {7 + lean, peak}, {11, 13}, {14, 22}, {14, 31}}};
        placeShape(sheet, rock(look, T, 2 * T, outline), CourseTileset::shape(stone));
    }
    placeShape(sheet, coralReef(look), CourseTileset::shape(Obstacle::CoralReef));
    const std::array<Point, 6> block{{{1, 31}, {2, 8}, {9, 3}, {24, 2}, {30, 9}, {30, 31}}};
    placeShape(sheet, ice(look, 32, 32, block), CourseTileset::shape(Obstacle::IceBlock));
    const std::array<Point, 4> spike{{{1, 31}, {6, 2}, {9, 1}, {14, 31}}};
    placeShape(sheet, ice(look, T, 2 * T, spike), CourseTileset::shape(Obstacle::IceSpike));
    const std::array<Point, 4> floe{{{1, 12}, {3, 6}, {13, 5}, {14, 12}}};
    placeShape(sheet, ice(look, T, T, floe), CourseTileset::shape(Obstacle::Floe));
    placeShape(sheet, markerBuoy(look), CourseTileset::shape(Obstacle::MarkerBuoy));
    const std::array<Point, 10> great{
        {{2, 47}, {1, 34}, {6, 22}, {14, 12}, {24, 4}, {34, 7}, {42, 3}, {53, 14}, {61, 30}, {62, 47}}};
    placeShape(sheet, rock(look, 4 * T, 3 * T, great), CourseTileset::shape(Obstacle::GreatRock));
    // Three peaks, one reaching into each top tile.
    const std::array<Point, 13> spire{{{1, 47},
                                       {4, 30},
                                       {7, 14},
                                       {10, 5},
                                       {14, 16},
                                       {20, 3},
                                       {24, 0},
                                       {28, 4},
                                       {33, 14},
                                       {38, 5},
                                       {41, 10},
                                       {44, 28},
                                       {46, 47}}};
    placeShape(sheet, rock(look, 3 * T, 3 * T, spire), CourseTileset::shape(Obstacle::Spire));
    placeShape(sheet, pillar(look), CourseTileset::shape(Obstacle::Pillar));
    placeShape(sheet, logPile(look), CourseTileset::shape(Obstacle::LogPile));
    placeShape(sheet, wreck(look), CourseTileset::shape(Obstacle::Wreck));
    placeShape(sheet, channelMarker(look), CourseTileset::shape(Obstacle::ChannelMarker));
    placeShape(sheet, mooredMine(look), CourseTileset::shape(Obstacle::MooredMine));
    placeShape(sheet, barrel(look), CourseTileset::shape(Obstacle::Barrel));
    placeShape(sheet, floatingCrate(look), CourseTileset::shape(Obstacle::Crate));
    // The same mine as the moored one, in the same place in its tile, but on a canvas one tile
    // high, without chain or weight.
    placeShape(sheet, mineTileset(look, 7, 8, 4, T, T), CourseTileset::shape(Obstacle::SeaMine));
    const std::array<Point, 6> small{{{1, 15}, {2, 9}, {6, 5}, {11, 6}, {14, 11}, {14, 15}}};
    placeShape(sheet, rock(look, T, T, small), CourseTileset::shape(Obstacle::SmallStone));
}

} // namespace

// Returns columns, rows and gids, for painting here and for placing obstacles in CourseMaps.
// Columns times rows must equal the number of gids: the cells are walked by gid and column count,
// while CourseMaps uses the rows to find the top of the obstacle and to test for free cells.
CourseTileset::Shape CourseTileset::shape(Obstacle obstacle) {
    switch (obstacle) {
    case Obstacle::Stone1:
        return {1, 2, kStone1};
    case Obstacle::Stone2:
        return {1, 2, kStone2};
    case Obstacle::Stone3:
        return {1, 2, kStone3};
    case Obstacle::Boulder:
        return {2, 2, kBoulder};
    case Obstacle::RockReef:
        return {3, 2, kRockReef};
    case Obstacle::CoralReef:
        return {3, 2, kCoralReef};
    case Obstacle::IceBlock:
        return {2, 2, kIceBlock};
    case Obstacle::IceSpike:
        return {1, 2, kIceSpike};
    case Obstacle::Floe:
        return {1, 1, kFloe};
    case Obstacle::MarkerBuoy:
        return {1, 1, kMarker};
    case Obstacle::GreatRock:
        return {4, 3, kGreatRock};
    case Obstacle::Spire:
        return {3, 3, kSpire};
    case Obstacle::Pillar:
        return {2, 3, kPillar};
    case Obstacle::LogPile:
        return {2, 2, kLogPile};
    case Obstacle::Wreck:
        return {2, 2, kWreck};
    case Obstacle::ChannelMarker:
        return {1, 2, kChannelMarker};
    case Obstacle::MooredMine:
        return {1, 2, kMooredMine};
    case Obstacle::Barrel:
        return {1, 1, kBarrel};
    case Obstacle::Crate:
        return {1, 1, kCrate};
    case Obstacle::SeaMine:
        return {1, 1, kSeaMine};
    case Obstacle::SmallStone:
        return {1, 1, kSmallStone};
    }
    // Reached for a value without a case above; a new obstacle needs its gids, a case here and art
    // in paintObstacles.
    throw std::invalid_argument("no such obstacle");
}

std::span<const CourseTileset::Look> CourseTileset::looks() {
    return kLooks;
}

// Matches the whole name, capitals included, and throws when there is none. The reference points
// into the constant table, so it stays valid for the whole run.
const CourseTileset::Look& CourseTileset::look(std::string_view name) {
    for (const Look& look : kLooks)
        if (name == look.name)
            return look;
    throw std::invalid_argument("no course look named " + std::string(name));
}

std::span<const CourseTileset::Frame> CourseTileset::animations() {
    return kTilesetFrames;
}

PixelCanvas CourseTileset::paint(const Look& look) {
    PixelCanvas sheet(kColumns * T, kRows * T);
    // The coin in five frames of its spin, and a still one.
    const std::array<std::pair<std::uint32_t, int>, 6> coins{
        {{56, 5}, {39, 4}, {40, 2}, {47, 1}, {48, 3}, {32, 5}}};
    // Along the loop the half widths go 5, 4, 2, 1, 3 and back to 5: the coin narrows to its edge
    // and opens again. Gid 32 repeats the widest picture but has no entry in kTilesetFrames, so it
    // stands still.
    for (const auto& [gid, rx] : coins)
        place(sheet, gid, coinTileset(rx));
    paintRewards(sheet);
    paintObstacles(sheet, look);
    place(sheet, kBuoy, buoy());
    place(sheet, kGull, gull(look));
    place(sheet, kFlag, flagTileset());
    return sheet;
}

// Each look is painted once and scaled twice, which turns 16-pixel tiles into 32 and 64 pixels.
// CourseMaps::write uses the same factors and builds the image names from the look's name in the
// same way, so both sides have to change together.
void CourseTileset::write(BundleWriter& bundle) {
    for (const Look& look : kLooks) {
        const PixelCanvas sheet = paint(look);
        bundle.writePng(std::string(look.name) + ".png", sheet.scaled(2).image());
        bundle.writePng(std::string(look.name) + "-hd.png", sheet.scaled(4).image());
    }
}

} // namespace assetgen
