/*
 * Draws the tile sheet of the race course and lays out the two maps that use it. paintTileset()
 * paints each tile or rock at logical size and places it by GID; map() then refers to the same
 * GIDs, so a GID changed in one must change in the other. Layouts come from a seeded generator
 * that walks the map from left to right, adding one obstacle at a time. write() enlarges the sheet
 * two and four times and writes each map at both sizes.
 */
#include "tools/assetgen/CourseMaps.h"

#include "tools/assetgen/Palette.h"
#include "tools/assetgen/Prng.h"

#include <array>
#include <cmath>
#include <functional>
#include <string>

namespace assetgen {

namespace {

using Point = PixelCanvas::Point;
constexpr int T = CourseMaps::kTile;

// GIDs count from 1, so 1 is taken off before splitting into column and row. GID 77 gives 76:
// column 12, row 2, hence pixel (192, 32). An empty cell's 0 has no place here.
PixelCanvas::Point origin(std::uint32_t gid) {
    const int t = int(gid) - 1;
    return {t % CourseMaps::kColumns * T, t / CourseMaps::kColumns * T};
}

void place(PixelCanvas& sheet, std::uint32_t gid, const PixelCanvas& tile) {
    const Point at = origin(gid);
    sheet.blit(tile, at.x, at.y);
}

// A coin seen at one angle of its spin: `rx` is its half width.
PixelCanvas coin(int rx) {
    PixelCanvas c(T, T);
    // The height stays the same for all frames; only the half width changes, which makes the coin
    // seem to turn.
    c.fillEllipse(7, 7, rx, 5, Palette::kSkyAmber);
    if (rx >= 2)
        c.fillEllipse(7, 7, rx - 1, 4, Palette::kSkyGold);
    // Narrow frames have no room for the glint: half width 2 gets the gold face only, and 1 just
    // the amber edge.
    if (rx >= 3) {
        c.vline(7, 5, 9, Palette::kWindowLight);
        c.set(6, 4, Palette::kSunCore);
    }
    c.outline(Palette::kOutline);
    return c;
}

// A floating pick-up crate with its icon drawn by `icon`.
PixelCanvas crate(Color fill, Color light, const std::function<void(PixelCanvas&)>& icon) {
    PixelCanvas c(T, T);
    c.fillRect(1, 1, 14, 14, fill);
    c.hline(2, 13, 2, light);
    c.vline(2, 2, 13, light);
    icon(c);
    // The frame goes on after the icon, so an icon that touches the edge cannot break it.
    c.strokeRect(1, 1, 14, 14, Palette::kOutline);
    return c;
}

// A rock of `w` x `h` logical pixels from a polygon: lit from the sunset on its upper rim, dark below.
PixelCanvas rock(int w, int h, std::span<const Point> outline) {
    PixelCanvas c(w, h);
    c.fillPolygon(outline, Palette::kStone);
    // The edge tests below read this untouched copy while transform() recolours the canvas.
    const PixelCanvas shape = c;
    c.transform([&](int x, int y, Color colour) {
        if (colour.a == 0)
            return colour;
        // The tests run in order of priority: a pixel on the upper or left rim stays lit even
        // where the dark foot or the right edge would also claim it.
        if (shape.at(x, y - 1).a == 0 || shape.at(x - 1, y).a == 0)
            return Palette::kHaze;
        // The dither level grows towards the foot. With h = 32 the shade starts below row 21: row
        // 22 has 1 / 11.67, about 0.09, and row 31 has 10 / 11.67, about 0.86.
        if (y > h * 2 / 3 && PixelCanvas::ditherPicks(x, y, double(y - h * 2 / 3) / (h / 3.0 + 1)))
            return Palette::kShadow;
        if (shape.at(x + 1, y).a == 0)
            return Palette::kSilhouette;
        return colour;
    });
    c.outline(Palette::kOutline);
    return c;
}

// Cuts a rock painted over several tiles into the GIDs given row by row.
void placeRock(PixelCanvas& sheet, const PixelCanvas& art, std::initializer_list<std::uint32_t> gids) {
    // The art must be whole tiles in size, with one GID for each. The reef is 48 / 16 = 3 tiles
    // wide, so its fourth GID, 59, takes column 0 of the second row.
    const int columns = art.width() / T;
    int i = 0;
    for (std::uint32_t gid : gids) {
        place(sheet, gid, art.crop(i % columns * T, i / columns * T, T, T));
        ++i;
    }
}

} // namespace

PixelCanvas CourseMaps::paintTileset() {
    PixelCanvas sheet(kColumns * T, kRows * T);

    // Coins, one spin frame each.
    const std::array<std::pair<std::uint32_t, int>, 6> coins{
        {{56, 5}, {39, 4}, {40, 2}, {47, 1}, {48, 3}, {32, 5}}};
    // GIDs 56, 39, 40, 47, 48 have half widths 5, 4, 2, 1, 3: the order in which map() chains them
    // into a spin. 32 is a full face outside that chain.
    for (const auto& [gid, rx] : coins)
        place(sheet, gid, coin(rx));

    place(sheet, kReward, crate(Palette::kWood, Palette::kSkyCoral, [](PixelCanvas& c) {
              c.text(5, 4, "?", Palette::kWindowLight);
          }));
    place(sheet, kRepair, crate(Palette::kHullWhite, Palette::kSunCore, [](PixelCanvas& c) {
              c.fillRect(6, 3, 4, 10, Palette::kHullRed);
              c.fillRect(3, 6, 10, 4, Palette::kHullRed);
          }));
    place(sheet, kSpeed, crate(Palette::kSkyCoral, Palette::kSkyAmber, [](PixelCanvas& c) {
              // Two arrowheads, the second 4 pixels to the right of the first.
              for (int dx : {0, 4}) {
                  c.line({4 + dx, 4}, {7 + dx, 7}, Palette::kSunCore);
                  c.line({7 + dx, 8}, {4 + dx, 11}, Palette::kSunCore);
              }
          }));
    place(sheet, kAmmo, crate(Palette::kChrome, Palette::kHullShade, [](PixelCanvas& c) {
              // Three rounds 3 pixels apart, each 2 wide: columns 4-5, 7-8 and 10-11, with a light
              // tip and an amber base.
              for (int i = 0; i < 3; ++i) {
                  c.fillRect(4 + i * 3, 6, 2, 6, Palette::kSkyGold);
                  c.hline(4 + i * 3, 5 + i * 3, 5, Palette::kWindowLight);
                  c.hline(4 + i * 3, 5 + i * 3, 11, Palette::kSkyAmber);
              }
          }));
    place(sheet, kDamage, crate(Palette::kHullRedDark, Palette::kHullRed, [](PixelCanvas& c) {
              const std::array<Point, 6> bolt{{{9, 3}, {4, 9}, {7, 9}, {6, 13}, {11, 6}, {8, 6}}};
              c.fillPolygon(bolt, Palette::kWindowLight);
          }));
    place(sheet, kShield, crate(Palette::kMidWater, Palette::kLightWater, [](PixelCanvas& c) {
              const std::array<Point, 5> shield{{{4, 4}, {11, 4}, {11, 8}, {7, 12}, {4, 8}}};
              c.fillPolygon(shield, Palette::kWindshield);
              c.strokePolygon(shield, Palette::kFoam);
          }));

    // Rocks: a 2 x 2 boulder, a 3 x 2 reef and six single stones.
    const std::array<Point, 8> boulder{
        {{3, 31}, {1, 20}, {6, 9}, {13, 3}, {21, 5}, {28, 14}, {30, 25}, {29, 31}}};
    // Upper tiles first, then lower. 49 and 57 share a row of the sheet, so the boulder is whole
    // only once map() stacks them.
    placeRock(sheet, rock(32, 32, boulder), {49, 50, 57, 58});
    const std::array<Point, 9> reef{
        {{1, 31}, {4, 19}, {12, 12}, {18, 4}, {26, 10}, {33, 8}, {41, 16}, {46, 26}, {47, 31}}};
    placeRock(sheet, rock(48, 32, reef), {51, 52, 53, 59, 60, 61});
    // Standing stones two tiles high, cut into a top (46, 54, 55) and a foot (62, 63, 64).
    Prng rng(0x5ec0ffee);
    const std::array<std::pair<std::uint32_t, std::uint32_t>, 3> stones{{{46, 62}, {54, 63}, {55, 64}}};
    for (const auto& [top, foot] : stones) {
        // A smaller peak is a taller stone, as rows count downwards; lean shifts the tip to column
        // 4 to 10. Drawing these numbers in another order would reshape the stones.
        const int peak = rng.range(4, 10), lean = rng.range(-3, 3);
        const std::array<Point, 7> stone{
            {{1, 31}, {2, 20}, {4, 12}, {7 + lean, peak}, {11, 13}, {14, 22}, {14, 31}}};
        placeRock(sheet, rock(T, 2 * T, stone), {top, foot});
    }

    // Decoration.
    // The buoy floats on the still water, which crosses the upper half of its row.
    PixelCanvas buoy(T, T);
    buoy.vline(7, 1, 5, Palette::kChrome);
    buoy.set(7, 0, Palette::kWindowLight);
    buoy.fillEllipse(7, 7, 4, 3, Palette::kHullRed);
    buoy.hline(3, 11, 7, Palette::kHullWhite);
    buoy.outline(Palette::kOutline);
    place(sheet, kBuoy, buoy);
    PixelCanvas gull(T, T);
    gull.line({2, 6}, {5, 8}, Palette::kHullWhite);
    gull.line({6, 8}, {7, 9}, Palette::kHullWhite);
    gull.line({8, 8}, {12, 5}, Palette::kHullWhite);
    gull.outline(Palette::kShadow);
    place(sheet, kGull, gull);
    PixelCanvas flag(T, T);
    flag.vline(3, 1, 15, Palette::kChrome);
    // Dividing both coordinates by 2 gives checks of 2 x 2 pixels: (4, 2) sums to 3 and is white,
    // (6, 2) sums to 4 and is dark.
    for (int y = 2; y < 8; ++y)
        for (int x = 4; x < 13; ++x)
            flag.set(x, y, ((x / 2 + y / 2) % 2) ? Palette::kHullWhite : Palette::kOutline);
    flag.outline(Palette::kOutline);
    place(sheet, kFlag, flag);
    return sheet;
}

// Tile size and image name reach only the map header and tileset, not the layout, so the base and
// "-hd" maps of a part match cell for cell.
TmxMap CourseMaps::map(int part, int tilePixels, const std::string& image) {
    TmxMap m;
    m.width = kMapWidth;
    m.height = kMapHeight;
    m.tileWidth = m.tileHeight = tilePixels;
    TmxMap::Tileset set;
    set.name = "sunset";
    set.tileWidth = set.tileHeight = tilePixels;
    set.image = image;
    set.imageWidth = kColumns * tilePixels;
    set.imageHeight = kRows * tilePixels;
    // The spinning coin: each frame names the next, and the last leads back to the first.
    const std::array<std::uint32_t, 5> spin{56, 39, 40, 47, 48};
    // Tiles are keyed by an id from 0 while "Next" holds a GID from 1: GID 56 is written as tile
    // 55 with "Next" 39. The modulo leads 48 back to 56.
    for (std::size_t i = 0; i < spin.size(); ++i)
        set.tileProperties.push_back(
            {int(spin[i]) - 1, {{"Next", std::to_string(spin[(i + 1) % spin.size()])}, {"Delay", "0.1"}}});
    m.tilesets.push_back(set);

    TmxMap::Layer layer;
    layer.name = "layer";
    layer.gids.assign(std::size_t(m.width) * m.height, 0);
    // Cells outside the map are dropped silently, and a later tile replaces an earlier one.
    auto put = [&](int x, int y, std::uint32_t gid) {
        if (x >= 0 && x < m.width && y >= 0 && y < m.height)
            layer.gids[std::size_t(x + y * m.width)] = gid;
    };
    // A parabola with its highest coin in the middle, at row `top`. The ends hang 2.5 rows lower,
    // rounded to 3: length 4 with top 9 gives rows 12, 9, 9, 12. A single coin uses t = 0.5, which
    // avoids dividing by zero.
    auto coinArc = [&](int x, int length, int top) {
        for (int i = 0; i < length; ++i) {
            const double t = length > 1 ? double(i) / (length - 1) : 0.5;
            put(x + i, top + int(std::lround(2.5 * (2 * t - 1) * (2 * t - 1))), kCoin);
        }
    };

    Prng rng(part == 1 ? 0x5005e7u : 0x5005e72u);
    if (part == 1)
        put(3, kWaterRow - 1, kFlag);
    const std::array<std::uint32_t, 6> pickups{kReward, kRepair, kSpeed, kAmmo, kDamage, kShield};
    int x = 16;
    // The last columns stay clear so that the seam to the next map is never blocked.
    while (x < m.width - 14) {
        // Eight equally likely kinds; 0, 1 and 2 fall to the default, so three in eight are coin
        // lines.
        const int kind = rng.range(0, 7);
        int span = 1;
        switch (kind) {
        case 3: // a boulder with coins over it
            put(x + 1, kWaterRow - 1, 49), put(x + 2, kWaterRow - 1, 50);
            put(x + 1, kWaterRow, 57), put(x + 2, kWaterRow, 58);
            coinArc(x, 4, 9);
            span = 4;
            break;
        case 4: // a pick-up floating over the water
            put(x, kWaterRow - 2, pickups[std::size_t(rng.range(0, int(pickups.size()) - 1))]);
            break;
        case 5: // buoys marking the lane
            for (int i = 0; i < 3; ++i)
                put(x + i * 4, kWaterRow, kBuoy);
            // Buoys stand at x, x + 4 and x + 8, nine columns from first to last.
            span = 9;
            break;
        case 6: // reward slots, refilled at every race start
            put(x, kWaterRow - 3, kReward);
            put(x + 2, kWaterRow - 3, kReward);
            span = 3;
            break;
        case 7:
            if (part == 2 && rng.chance(0.5)) { // a reef to jump
                for (int i = 0; i < 3; ++i) {
                    put(x + i, kWaterRow - 1, std::uint32_t(51 + i));
                    put(x + i, kWaterRow, std::uint32_t(59 + i));
                }
                // Starts one column before the reef, which is free because obstacles are at least
                // 3 columns apart.
                coinArc(x - 1, 5, 9);
                span = 4;
            } else { // a standing stone
                // One index picks from both lists, so a top always stands on its own foot, such as
                // 54 on 63.
                const int which = rng.range(0, 2);
                put(x, kWaterRow - 1, std::array<std::uint32_t, 3>{46, 54, 55}[std::size_t(which)]);
                put(x, kWaterRow, std::array<std::uint32_t, 3>{62, 63, 64}[std::size_t(which)]);
            }
            break;
        default: // a line of coins to catch on a jump
            span = rng.range(5, 8);
            coinArc(x, span, 10);
            break;
        }
        if (rng.chance(0.15))
            put(x + rng.range(0, 3), rng.range(2, 6), kGull);
        // `span` is the width just used, followed by a gap of 3 to 7 columns. As x is at most 235
        // when an obstacle starts, the widest, the buoys, ends by column 243 of 249.
        x += span + rng.range(3, 7);
    }
    m.layers.push_back(std::move(layer));
    return m;
}

// The scale of each sheet must match the tile size given to map(): 2 * 16 = 32 pixels for the base
// and 4 * 16 = 64 for "-hd".
void CourseMaps::write(BundleWriter& bundle) {
    const PixelCanvas sheet = paintTileset();
    bundle.writePng("sunset.png", sheet.scaled(2).image());
    bundle.writePng("sunset-hd.png", sheet.scaled(4).image());
    for (int part : {1, 2}) {
        const std::string name = "sunset" + std::to_string(part);
        bundle.writeText(name + ".tmx", TmxWriter::write(map(part, 2 * kTile, "sunset.png")));
        bundle.writeText(name + "-hd.tmx", TmxWriter::write(map(part, 4 * kTile, "sunset-hd.png")));
    }
}

} // namespace assetgen
