/*
 * Paints a wide strip of scenery for each of seven tracks and turns it into two tile maps over one
 * shared tileset. BackgroundMaps::write takes each family through maps at two scales; maps calls
 * panorama, which picks a painter by track number, and cuts the picture into tiles. The painters
 * work back to front on one canvas: land fills columns down to the bottom edge, and crest reads
 * what is painted so far to find the ground for later details, so the order of the calls shapes
 * the picture. Each painter seeds its own Prng with a constant, so both scales get the same
 * scenery.
 */
#include "tools/assetgen/draw/BackgroundMaps.h"

#include "tools/assetgen/draw/Palette.h"
#include "tools/assetgen/draw/Prng.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace assetgen {

namespace {

using P = Palette;
using Point = PixelCanvas::Point;
constexpr int kColumns = 32; // tiles across the tileset's picture

// A height that repeats over the panorama's width: waves of whole periods, (periods, amplitude, phase).
struct Wave {
    // Must be a whole number: only then does the wave reach x = width at the height it had at x =
    // 0, which lets the panorama's right edge meet its left edge.
    int periods;
    double amplitude;
    double phase;
};

// Sums the waves on top of the base height. M_PI makes the product a double before the division,
// so nothing is truncated: with 2 periods, phase 0 and width 1408, x = 176 gives sin(pi/2), the
// full amplitude. Any x works, and land also asks for -1 and width.
double heightAt(int x, int width, double base, std::span<const Wave> waves) {
    double h = base;
    for (const Wave& w : waves)
        h += w.amplitude * std::sin(2 * M_PI * w.periods * x / width + w.phase);
    return h;
}

// Land from a height (art pixels above the bottom) down to the bottom edge, its crest lit, slopes facing
// away from the light shaded by a dither.
void land(PixelCanvas& c, std::span<const Wave> waves, double base, Color body, Color light, Color shade) {
    // Each column is opaque from its crest to the bottom, so a later call hides whatever lies
    // under its own crest. Farther land therefore has to be painted first and needs a higher base
    // to stay in view.
    const int w = c.width(), h = c.height();
    for (int x = 0; x < w; ++x) {
        const int top = h - static_cast<int>(std::lround(heightAt(x, w, base, waves)));
        // Height difference across two pixels, negative where the land falls to the right. At the
        // first and last column the neighbours lie outside the canvas, but the waves repeat there,
        // so the shading also continues over the seam.
        const double slope = heightAt(x + 1, w, base, waves) - heightAt(x - 1, w, base, waves);
        for (int y = std::max(top, 0); y < h; ++y) {
            // The lee side darkens just under the crest, fading deeper down.
            const double fade = 1 - (y - top) / 12.0;
            // The share of shaded pixels grows with steepness and shrinks with depth. A slope of
            // -0.5 three rows below the crest has a fade of 0.75 and so a share of 0.375; from
            // twelve rows down nothing is shaded.
            const bool shaded =
                slope < -0.3 && fade > 0 && PixelCanvas::ditherPicks(x, y, std::min(1.0, -slope) * fade);
            c.set(x, y, shaded ? shade : body);
        }
        // A crest above the canvas has no row to light; the fill above was clamped to row 0 for
        // the same reason.
        if (top >= 0 && top < h)
            c.set(x, top, light);
    }
}

// The row of the land's crest at x.
int crest(const PixelCanvas& c, int x) {
    // Scans from the top for the first pixel that is not transparent, whatever painted it. After
    // several layers this is the topmost of them, and in a column already holding a tree it is the
    // tree.
    for (int y = 0; y < c.height(); ++y)
        if (!c.at(x, y).transparent())
            return y;
    // An empty column reports the row just below the canvas.
    return c.height();
}

// The trunk leans two pixels right, then one back, and ends 16 rows above the ground, where four
// leaves fan out. The palm spans x - 6 to x + 8, so callers keep their random x at least 16 pixels
// from the edges to avoid cutting it at the seam.
void palm(PixelCanvas& c, int x, int ground, Color trunk, Color leaf) {
    c.line({x, ground}, {x + 2, ground - 10}, trunk);
    c.line({x + 2, ground - 10}, {x + 1, ground - 16}, trunk);
    for (const Point tip : {Point{x - 6, ground - 13}, Point{x + 8, ground - 13}, Point{x - 3, ground - 20},
                            Point{x + 6, ground - 19}})
        c.line({x + 1, ground - 16}, tip, leaf);
}

// The crown is centred one row above the trunk, and a smaller light disc sits up and to the left
// of its centre. Integer division sets the radii: size 5 gives 3 and 1, size 9 gives 5 and 3.
void tree(PixelCanvas& c, int x, int ground, int size, Color trunk, Color leaf, Color leafLight) {
    c.vline(x, ground - size, ground, trunk);
    c.fillCircle(x, ground - size - 1, size / 2 + 1, leaf);
    c.fillCircle(x - 1, ground - size - 2, size / 3, leafLight);
}

PixelCanvas dunes(int width, int height) {
    // The back dunes stand 28 to 60 rows high and the front ones 19 to 45, the base plus or minus
    // the sum of the amplitudes, so the two lines cross in places but the back one shows above the
    // front in others.
    PixelCanvas c(width, height);
    const Color sand = Color::hex(0xe8cc94), light = Color::hex(0xfae8c0), shade = Color::hex(0xc4a070);
    constexpr std::array<Wave, 3> back{{{3, 9, 0.4}, {7, 5, 1.3}, {13, 2, 2.1}}};
    land(c, back, 44, Color::hex(0xd8c4a0), light, Color::hex(0xc0aa88));
    constexpr std::array<Wave, 3> front{{{4, 7, 2.0}, {9, 4, 0.2}, {17, 2, 1.0}}};
    land(c, front, 32, sand, light, shade);
    // The order of draws matters as much as the seed: an extra call to rng ahead of others moves
    // everything drawn after it.
    Prng rng(0xd00e5);
    for (int i = 0; i < 9; ++i) {
        const int x = rng.range(20, width - 20);
        palm(c, x, crest(c, x) + 2, P::kWood, Color::hex(0x3a8a4a));
    }
    return c;
}

PixelCanvas riverBanks(int width, int height) {
    PixelCanvas c(width, height);
    constexpr std::array<Wave, 2> hills{{{2, 10, 0.7}, {5, 6, 2.4}}};
    land(c, hills, 46, Color::hex(0x5a8a6a), Color::hex(0x8ab88a), Color::hex(0x4a7058));
    constexpr std::array<Wave, 3> bank{{{6, 4, 1.1}, {11, 2, 0.3}, {19, 1, 2.0}}};
    land(c, bank, 28, Color::hex(0x4a9a4a), Color::hex(0x8ad070), Color::hex(0x3a7a3a));
    Prng rng(0x717e5);
    // The step is drawn anew for each tree, which spaces the trunks unevenly, 7 to 15 pixels
    // apart.
    for (int x = 6; x < width - 6; x += rng.range(7, 15))
        tree(c, x, crest(c, x) + 3, rng.range(5, 9), P::kWood, Color::hex(0x2e6a3a), Color::hex(0x5aa060));
    // A house on the bank.
    const int hx = width / 3, ground = crest(c, hx) + 2;
    // Walls, roof and door are all placed from the ground row at the left wall. The roof goes from
    // two pixels left of the walls to a little past their right side and peaks six rows above
    // them.
    c.fillRect(hx, ground - 8, 12, 8, P::kHullWhite);
    const std::array<Point, 3> roof{{{hx - 2, ground - 8}, {hx + 13, ground - 8}, {hx + 6, ground - 14}}};
    c.fillPolygon(roof, P::kHullRedDark);
    c.fillRect(hx + 4, ground - 5, 3, 5, P::kWood);
    return c;
}

PixelCanvas backgroundMountains(int width, int height) {
    PixelCanvas c(width, height);
    const int w = width, h = height;
    // The far range: peaks lit from the left, shaded on their right flanks, snow on their tops.
    Prng rng(0x3017a1);
    // The summit's column and its height above the bottom edge, in art pixels.
    struct Peak {
        int x, height;
    };
    std::vector<Peak> peaks;
    for (int x = 10; x < w - 10; x += rng.range(44, 72))
        peaks.push_back({x, rng.range(64, 108)});
    const Color rock = Color::hex(0x8c9ab8), rockShade = Color::hex(0x6a7898), snow = Color::hex(0xf0f4ff),
                snowShade = Color::hex(0xc4cce4);
    for (int x = 0; x < w; ++x) {
        int top = h;
        const Peak* owner = nullptr;
        for (const Peak& peak : peaks)
            for (const int wrap : {-w, 0, w}) {
                // Every peak is tried at its own place and one full width to either side, so a
                // mountain cut by one edge of the panorama carries on at the other.
                const int dx = x - peak.x - wrap;
                // Flanks drop three rows for every two columns, plus 0 to 2 rows of roughness.
                // Adding 5 before the second modulo keeps the roughness from going negative left
                // of the peak: dx = -1 gives -2, then 3, then 1.
                const int at = h - peak.height + std::abs(dx) * 3 / 2 + (dx * 7 % 5 + 5) % 5 / 2;
                // A smaller row is higher up, so the tallest silhouette wins the column. The
                // pointer to its peak stays valid because the vector no longer grows.
                if (at < top) {
                    top = at;
                    owner = &peak;
                }
            }
        // No flank reaches above the bottom edge here, so the column stays transparent for the
        // nearer land to fill.
        if (!owner)
            continue;
        // Recovers which copy of the peak won, as owner only holds the original position. With
        // width 1408, column 5 owned by a peak at 1390 is more than half a width away, so the peak
        // counts as being at -18 and the column is on its right flank.
        const int peakX = owner->x + (std::abs(x - owner->x) > w / 2 ? (x > owner->x ? w : -w) : 0);
        const bool rightFlank = x > peakX;
        // Measured from the owner's summit, so each mountain carries its own cap of about 14 rows;
        // the last term roughens the lower edge by 0 to 3 rows.
        const int snowLine = h - owner->height + 14 + (x * 5 % 7) / 2;
        for (int y = std::max(top, 0); y < h; ++y) {
            const bool snowy = y < snowLine;
            c.set(x, y, snowy ? (rightFlank ? snowShade : snow) : (rightFlank ? rockShade : rock));
        }
    }
    // The near range, lower and darker, and the wooded shore at its foot.
    constexpr std::array<Wave, 3> nearRange{{{5, 12, 0.3}, {9, 6, 1.7}, {23, 2, 0.5}}};
    land(c, nearRange, 42, Color::hex(0x56648a), Color::hex(0x7a8aae), Color::hex(0x4a567a));
    constexpr std::array<Wave, 2> foot{{{8, 3, 1.0}, {15, 2, 0.2}}};
    land(c, foot, 22, Color::hex(0x3e6a5a), Color::hex(0x5a8a6a), Color::hex(0x345a4c));
    for (int x = 4; x < w - 4; x += rng.range(5, 11)) {
        const int g = crest(c, x) + 2;
        const std::array<Point, 3> fir{{{x - 3, g}, {x + 3, g}, {x, g - rng.range(7, 11)}}};
        c.fillPolygon(fir, Color::hex(0x2a5040));
    }
    return c;
}

PixelCanvas greenCoast(int width, int height) {
    PixelCanvas c(width, height);
    constexpr std::array<Wave, 3> hills{{{3, 12, 1.2}, {7, 6, 0.1}, {12, 2, 2.2}}};
    land(c, hills, 50, Color::hex(0x3a9a5a), Color::hex(0x7ad07a), Color::hex(0x2e7a48));
    // White cliff faces at the water, under the grass.
    const int h = height;
    for (int x = 0; x < width; ++x) {
        // Eleven whole periods make the cliff line meet itself at the seam, like the waves of the
        // land.
        const int top = h - 20 - static_cast<int>(3 * std::sin(2 * M_PI * 11 * x / width));
        for (int y = top; y < h; ++y) {
            // A hash of the position picks the darker stone without using the Prng. Dividing y by
            // 3 gives three rows the same value, so the grain shows as short upright streaks.
            const std::uint32_t grain =
                static_cast<std::uint32_t>(x * 2654435761u) ^ static_cast<std::uint32_t>(y / 3 * 40503u);
            c.set(x, y, grain % 7 == 0 ? Color::hex(0xc8c8c0) : Color::hex(0xe8e4d8));
        }
        c.set(x, top, Color::hex(0x7ad07a));
    }
    // A lighthouse on a headland, and white houses.
    const int lx = width / 4, ground = crest(c, lx) + 1;
    // The tower narrows by one pixel on each side for every ten rows of height, from a half width
    // of 3 at the foot to 1 at the top. The red and white bands follow canvas rows, five to a
    // band.
    for (int y = ground - 26; y < ground; ++y)
        c.hline(lx - 3 + (ground - y) / 10, lx + 3 - (ground - y) / 10, y,
                (y / 5) % 2 ? P::kHullRed : P::kHullWhite);
    c.fillRect(lx - 2, ground - 30, 5, 4, P::kWindowLight);
    c.hline(lx - 3, lx + 3, ground - 31, P::kShadow);
    Prng rng(0xe3e7a1d);
    for (int i = 0; i < 6; ++i) {
        // The houses keep to the right half, away from the lighthouse at a quarter of the width,
        // and far enough from the right edge to be drawn whole.
        const int x = rng.range(width / 2, width - 20), g = crest(c, x) + 2;
        c.fillRect(x, g - 6, 8, 6, P::kHullWhite);
        c.hline(x - 1, x + 8, g - 7, Color::hex(0x3a6ab0));
    }
    return c;
}

PixelCanvas cliffs(int width, int height) {
    PixelCanvas c(width, height);
    const int h = height;
    Prng rng(0xc11ff);
    // Crags with sheer faces, dark under the storm: each top juts and dips, and cracks run down from it.
    std::vector<int> tops(static_cast<std::size_t>(width));
    // Each pass makes one crag of 14 to 40 columns with its own height. Columns near either end
    // sit 4, 3, 2 and 1 rows lower, which rounds its shoulders, and the last crag is cut off at
    // the canvas width.
    for (int x = 0; x < width;) {
        const int run = rng.range(14, 40), tall = rng.range(44, 106);
        for (int i = 0; i < run && x + i < width; ++i) {
            const int edge = std::min(i, run - 1 - i);
            tops[std::size_t(x + i)] = h - tall + (edge < 4 ? 4 - edge : 0) + rng.range(0, 2);
        }
        x += run;
    }
    const Color face = Color::hex(0x3c3848), faceLight = Color::hex(0x4e4a5c), crack = Color::hex(0x24202e),
                rim = Color::hex(0x6a6678);
    for (int x = 0; x < width; ++x) {
        const int top = std::max(tops[std::size_t(x)], 0);
        // A larger row is lower, so this picks columns that rise above their left neighbour and
        // catch light from the left. Column 0 has no neighbour to compare.
        const bool lit = x > 0 && tops[std::size_t(x - 1)] > tops[std::size_t(x)];
        for (int y = top; y < h; ++y)
            c.set(x, y, lit && y < top + 20 ? faceLight : face);
        c.set(x, top, rim);
    }
    for (int i = 0; i < width / 9; ++i) {
        const int x = rng.range(1, width - 2);
        // Cracks start 3 to 10 rows under the top of their starting column, which leaves the rim
        // whole, and stop at the bottom edge if they are long.
        const int from = tops[std::size_t(x)] + rng.range(3, 10), length = rng.range(8, 30);
        int cx = x;
        for (int y = from; y < from + length && y < h; ++y) {
            if (rng.chance(0.2))
                cx += rng.range(-1, 1);
            c.set(cx, y, crack);
        }
    }
    constexpr std::array<Wave, 2> scree{{{9, 3, 0.4}, {21, 2, 1.9}}};
    // Painted last so that the rubble covers the feet of the crags and the lower ends of long
    // cracks.
    land(c, scree, 18, Color::hex(0x2c2a36), Color::hex(0x4a4658), Color::hex(0x24222c));
    return c;
}

void pyramid(PixelCanvas& c, int x, int ground, int half) {
    // Each row is one pixel wider on both sides, giving 45-degree edges from the tip down to a
    // base of half pixels either way. Colour changes at x, the lit face on the left. The darker
    // courses follow canvas rows, so they line up from one pyramid to the next.
    for (int y = 0; y <= half; ++y) {
        const int row = ground - half + y;
        c.hline(x - y, x, row, (row / 3) % 4 == 0 ? Color::hex(0xe0b470) : Color::hex(0xf2cc88));
        c.hline(x + 1, x + y, row, (row / 3) % 4 == 0 ? Color::hex(0xa87a40) : Color::hex(0xbe8c4e));
    }
}

PixelCanvas pyramids(int width, int height) {
    PixelCanvas c(width, height);
    constexpr std::array<Wave, 2> far{{{4, 5, 0.3}, {9, 3, 2.0}}};
    land(c, far, 30, Color::hex(0xe0c088), Color::hex(0xf4dca8), Color::hex(0xc8a470));
    const int h = height;
    // Later entries paint over earlier ones, so the smaller pyramid beside a large one stands in
    // front. The bases rest 18 rows above the bottom; the near sand can dip to 13, but the far
    // sand is never below 22 and fills the gap.
    for (const auto& [x, half] : std::array<std::pair<int, int>, 6>{{{width / 8, 44},
                                                                     {width / 8 + 56, 30},
                                                                     {width / 2, 52},
                                                                     {width / 2 + 64, 26},
                                                                     {width * 3 / 4 + 30, 38},
                                                                     {width - 40, 20}}})
        pyramid(c, x, h - 18, half);
    constexpr std::array<Wave, 3> near{{{5, 4, 1.0}, {11, 2, 0.5}, {19, 1, 2.5}}};
    land(c, near, 20, Color::hex(0xd8b070), Color::hex(0xf0d090), Color::hex(0xb89058));
    Prng rng(0x9e7a);
    for (int i = 0; i < 5; ++i) {
        const int x = rng.range(16, width - 16);
        palm(c, x, crest(c, x) + 2, P::kWood, Color::hex(0x4a8a3a));
    }
    return c;
}

PixelCanvas mesas(int width, int height) {
    PixelCanvas c(width, height);
    const int h = height;
    constexpr std::array<Wave, 2> far{{{3, 4, 0.8}, {8, 2, 0.1}}};
    land(c, far, 30, Color::hex(0xc8906a), Color::hex(0xe0b088), Color::hex(0xb07c5c));
    Prng rng(0x3e5a5);
    // Buttes: flat tops, sheer sides narrowing a little to the top, bands of rock.
    for (int i = 0; i < 7; ++i) {
        // Each butte has a seventh of the width to itself and is centred in the first half of it,
        // so they are spread out yet not evenly spaced.
        const int cx = (i * width) / 7 + rng.range(0, width / 14);
        const int half = rng.range(10, 26), tall = rng.range(40, 84);
        for (int y = h - tall; y < h; ++y) {
            // One pixel wider on each side for every twelve rows below the top. The colour bands
            // use canvas rows, so the strata run level across all the buttes.
            const int spread = half + (y - (h - tall)) / 12;
            const int band = (y / 5) % 3;
            const Color colour = band == 0   ? Color::hex(0xb84a2a)
                                 : band == 1 ? Color::hex(0xd0683a)
                                             : Color::hex(0xc45a32);
            c.hline(cx - spread, cx + spread, y, colour);
            c.hline(cx + spread - 2, cx + spread, y, Color::hex(0x8a3422));
        }
        c.hline(cx - half, cx + half, h - tall, Color::hex(0xf08a50));
    }
    constexpr std::array<Wave, 3> ground{{{7, 3, 0.5}, {13, 2, 1.4}, {29, 1, 0.2}}};
    land(c, ground, 18, Color::hex(0xd89058), Color::hex(0xf0b070), Color::hex(0xb87440));
    for (int i = 0; i < 12; ++i) {
        const int x = rng.range(8, width - 8), g = crest(c, x) + 2;
        c.vline(x, g - 8, g, Color::hex(0x3a7a3a));
        c.vline(x - 2, g - 6, g - 4, Color::hex(0x3a7a3a));
        c.vline(x + 2, g - 5, g - 3, Color::hex(0x3a7a3a));
    }
    return c;
}

// Track number, file stem and height in tiles. A new entry also needs its own case in panorama,
// whose default paints the mesas.
constexpr std::array<BackgroundMaps::Family, 7> kFamilies{{
    {0, "BGmightyBeach", 6},
    {1, "BGlongRiver", 6},
    {10, "BGMountainsView", 8},
    {11, "BGEmerald", 6},
    {13, "BGCliff", 8},
    {14, "BGPyramids", 6},
    {15, "BGWildWest", 7},
}};

} // namespace

std::span<const BackgroundMaps::Family> BackgroundMaps::families() {
    return kFamilies;
}

PixelCanvas BackgroundMaps::panorama(const Family& family) {
    // 88 tiles of 16 pixels make every panorama 1408 wide; six rows make it 96 high and eight rows
    // 128.
    const int width = (kFirstWidth + kSecondWidth) * kTile, height = family.rows * kTile;
    switch (family.track) {
    case 0:
        return dunes(width, height);
    case 1:
        return riverBanks(width, height);
    case 10:
        return backgroundMountains(width, height);
    case 11:
        return greenCoast(width, height);
    case 13:
        return cliffs(width, height);
    case 14:
        return pyramids(width, height);
    default:
        return mesas(width, height);
    }
}

BackgroundMaps::Maps BackgroundMaps::maps(const Family& family, int tilePixels, const std::string& image) {
    const PixelCanvas picture = panorama(family);
    // Cut into tiles, each distinct tile once in the tileset; empty tiles are gid 0.
    std::vector<PixelCanvas> tiles;
    // Keyed by the pixels as a string: GCC 12 misreads the byte vector's three-way compare as an overread.
    std::map<std::string, std::uint32_t> known;
    // Both layers go through this one lookup, so they share numbering and tileset. A gid is the
    // tile's index in tiles plus one, because 0 means no tile.
    auto gidOf = [&](int column, int row) -> std::uint32_t {
        PixelCanvas tile = picture.crop(column * kTile, row * kTile, kTile, kTile);
        const auto& pixels = tile.image().pixels;
        bool empty = true;
        // Alpha is every fourth byte, starting at index 3. One pixel with any alpha is enough to
        // keep the tile.
        for (std::size_t i = 3; i < pixels.size(); i += 4)
            empty = empty && pixels[i] == 0;
        if (empty)
            return 0;
        // When the pixels are already known, emplace changes nothing and returns the older entry,
        // whose gid is reused. The pixels are copied into the key before the tile is moved away.
        const auto [at, fresh] = known.emplace(std::string(pixels.begin(), pixels.end()),
                                               static_cast<std::uint32_t>(tiles.size() + 1));
        if (fresh)
            tiles.push_back(std::move(tile));
        return at->second;
    };
    auto layerOf = [&](int fromColumn, int columns) {
        TmxMap::Layer layer;
        layer.name = "layer";
        // Tile maps list their cells row by row, left to right, so the row has to be the outer
        // loop.
        for (int row = 0; row < family.rows; ++row)
            for (int column = 0; column < columns; ++column)
                layer.gids.push_back(gidOf(fromColumn + column, row));
        return layer;
    };
    Maps out{{}, {}, PixelCanvas(1, 1)};
    // Both layers must be built before the tileset is sized, since cutting them is what fills
    // tiles.
    TmxMap::Layer first = layerOf(0, kFirstWidth);
    TmxMap::Layer second = layerOf(kFirstWidth, kSecondWidth);
    // Rounds up, so 33 tiles take two rows. At least one row is kept so that the image never has
    // zero height.
    const int rows = std::max(1, static_cast<int>((tiles.size() + kColumns - 1) / kColumns));
    out.tileset = PixelCanvas(kColumns * kTile, rows * kTile);
    for (std::size_t i = 0; i < tiles.size(); ++i)
        out.tileset.blit(tiles[i], static_cast<int>(i % kColumns) * kTile,
                         static_cast<int>(i / kColumns) * kTile);
    // tilePixels has to be a multiple of kTile. The maps give sizes in final pixels while the
    // tileset stays at art size, so the caller must enlarge it by this same factor, as write does.
    const int scale = tilePixels / kTile;
    auto mapOf = [&](TmxMap::Layer layer, int width) {
        TmxMap m;
        m.width = width;
        m.height = family.rows;
        m.tileWidth = m.tileHeight = tilePixels;
        TmxMap::Tileset set;
        set.name = family.stem;
        set.tileWidth = set.tileHeight = tilePixels;
        set.image = image;
        set.imageWidth = out.tileset.width() * scale;
        set.imageHeight = out.tileset.height() * scale;
        m.tilesets.push_back(set);
        m.layers.push_back(std::move(layer));
        return m;
    };
    out.first = mapOf(std::move(first), kFirstWidth);
    out.second = mapOf(std::move(second), kSecondWidth);
    return out;
}

void BackgroundMaps::write(BundleWriter& bundle) {
    for (const Family& family : families()) {
        const std::string stem = family.stem;
        for (const int scale : {2, 4}) {
            const std::string suffix = scale == 4 ? "-hd" : "";
            // The image name given here must match the PNG written below, because the maps refer
            // to their tileset by it.
            const Maps m = maps(family, scale * kTile, stem + suffix + ".png");
            bundle.writeText(stem + "1" + suffix + ".tmx", TmxWriter::write(m.first));
            bundle.writeText(stem + "2" + suffix + ".tmx", TmxWriter::write(m.second));
            bundle.writePng(stem + suffix + ".png", m.tileset.scaled(scale).image());
        }
    }
}

} // namespace assetgen
