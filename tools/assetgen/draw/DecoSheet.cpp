/*
 * Paints the sky decorations, the no-entry sign and the two lightning bolt pieces in code, and
 * packs them into one sprite sheet. Each picture has a painter function that returns a fresh
 * canvas, and decoRecipes() ties a frame name to a painter. DecoSheet's methods all walk that one
 * table: decorationNames() lists the sky's part of it, frame() paints a single entry and
 * addFrames() paints the lot into a packer. Animated pictures take a phase from 0 to 2 and have
 * one table entry per phase.
 */
#include "tools/assetgen/draw/DecoSheet.h"

#include "tools/assetgen/draw/Palette.h"
#include "tools/assetgen/draw/Prng.h"

#include <array>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace assetgen {

namespace {

using P = Palette;
using Point = PixelCanvas::Point;

// The alpha of 150 keeps the mist partly see-through, unlike the cloud and mountain colours below.
constexpr Color kMist = Color::hex(0xf4f0ff, 150);
constexpr Color kCloudShade = Color::hex(0xc8c4e0);
constexpr Color kStormCloud = Color::hex(0x5a5a70);
constexpr Color kStormShade = Color::hex(0x3a3a4c);
constexpr Color kDecoSand = Color::hex(0xe0bc78);
constexpr Color kDecoSandShade = Color::hex(0xb08a50);
constexpr Color kDecoLeaf = Color::hex(0x3a8a4a);
constexpr Color kLeafLight = Color::hex(0x6ac070);
constexpr Color kMountain = Color::hex(0x6a7898);
constexpr Color kMountainLight = Color::hex(0x9aa8c8);
constexpr Color kSnow = Color::hex(0xf0f4ff);
constexpr Color kIce = Color::hex(0xd8f0fc);
constexpr Color kIceShade = Color::hex(0x8cc4e0);
constexpr Color kNeon = Color::hex(0xff5fd8);
constexpr Color kContainerBlue = Color::hex(0x3a6ab0);
constexpr Color kContainerGreen = Color::hex(0x4a9a5a);

// A hot sun whose rays flicker: `phase` 0-2 lengthens every other ray.
PixelCanvas hotSun(int phase) {
    PixelCanvas c(28, 28);
    const int cx = 13, cy = 13;
    for (int i = 0; i < 8; ++i) {
        // Phase 1 also turns all the rays by 11.25 degrees, a quarter of the 45 between
        // neighbours.
        const double a = i * M_PI / 4 + (phase == 1 ? M_PI / 16 : 0);
        // Even and odd rays measure 13 and 11 in phase 0, 11 and 13 in phase 1, and 14 and 12 in
        // phase 2.
        const int length = 11 + ((i + phase) % 2 == 0 ? 2 : 0) + (phase == 2 ? 1 : 0);
        const Point tip{cx + int(std::lround(std::cos(a) * length)),
                        cy + int(std::lround(std::sin(a) * length))};
        c.line({cx, cy}, tip, P::kSkyGold);
    }
    // The discs come after the rays to cover their inner ends. The smaller ones shift up and left,
    // which puts the bright spot off centre.
    c.fillCircle(cx, cy, 8, P::kSkyAmber);
    c.fillCircle(cx, cy, 7, P::kSkyGold);
    c.fillCircle(cx - 1, cy - 1, 5, P::kSunGlow);
    c.fillCircle(cx - 2, cy - 2, 2, P::kSunCore);
    return c;
}

// The sun half under the horizon, its reflection shimmering on the water below it.
PixelCanvas sunset(int phase) {
    PixelCanvas c(48, 26);
    const int cx = 23, horizon = 15;
    for (int y = 0; y <= horizon; ++y)
        for (int x = 0; x < 48; ++x) {
            const int dx = x - cx, dy = y - horizon;
            // The centre lies on the horizon row and the loop stops there, so just the upper half
            // of the disc is drawn, from row 1 to row 15.
            if (dx * dx + dy * dy > 14 * 14)
                continue;
            c.set(x, y, y < 5 ? P::kSunGlow : y < 10 ? P::kSkyGold : P::kSkyAmber);
        }
    // Reflection lines, shorter further down, sliding with the phase.
    for (int i = 0; i < 5; ++i) {
        // The five lines fall on rows 17 to 25, the last row of the canvas, and their half-width
        // shrinks from 12 to 4.
        const int y = horizon + 2 + 2 * i, half = 12 - 2 * i;
        // The shift runs through -1, 0 and 1, so a fourth phase would equal the first and the
        // three frames loop without a jump.
        const int shift = ((i + phase) % 3) - 1;
        c.hline(cx - half + shift, cx + half + shift, y, i < 2 ? P::kSkyGold : P::kSkyCoral);
    }
    return c;
}

// A skyline by night; a third of the windows change from frame to frame.
PixelCanvas cityNight(int phase) {
    PixelCanvas c(120, 48);
    // The fixed seed gives every phase the same buildings. That holds as long as the number and
    // order of draws from rng never depend on the phase.
    Prng rng(0xc17c17);
    int x = 0;
    while (x < 120) {
        const int w = rng.range(8, 16), h = rng.range(16, 44);
        const int top = 48 - h;
        // The width of w - 1 leaves a clear column between neighbouring buildings. The last
        // building can run past column 119, so the canvas gets coordinates beyond its right edge.
        c.fillRect(x, top, w - 1, h, (x / 8) % 2 ? P::kSilhouette : P::kShadow);
        if (rng.chance(0.3)) // an antenna
            c.vline(x + w / 2, top - 5, top - 1, P::kSilhouetteLight);
        for (int wy = top + 3; wy < 46; wy += 4)
            for (int wx = x + 2; wx < x + w - 3; wx += 3) {
                // Drawn for every window, lit or not, to keep the random sequence in step between
                // phases.
                const std::uint32_t bits = rng.next();
                // The first test picks the windows lit by default and the second flips about one
                // in nine, a different set per phase. With bits = 24 the window is lit in phase 0,
                // dark in phase 1 because 24 / 3 + 1 is 9, and lit again in phase 2.
                const bool lit = (bits % 3 == 0) != ((bits / 3 + std::uint32_t(phase)) % 9 == 0);
                if (lit)
                    c.set(wx, wy, (bits >> 8) % 5 == 0 ? kNeon : P::kWindowLight);
            }
        x += w;
    }
    return c;
}

PixelCanvas star() {
    PixelCanvas c(5, 5);
    c.hline(0, 4, 2, P::kSunGlow);
    c.vline(2, 0, 4, P::kSunGlow);
    c.set(2, 2, P::kSunCore);
    return c;
}

// A contrail standing upright, its head at the top; the sky lays it level.
PixelCanvas jetCloud() {
    PixelCanvas c(6, 48);
    for (int y = 0; y < 48; ++y) {
        // The trail widens from 2 pixels to 4 and then 6. From row 40 dithering thins it, from a
        // full share down to an eighth on row 47.
        const int half = y < 4 ? 1 : y < 30 ? 2 : 3;
        for (int x = 3 - half; x < 3 + half; ++x)
            if (y < 40 || PixelCanvas::ditherPicks(x, y, 1.0 - (y - 40) / 8.0))
                c.set(x, y, y < 20 ? P::kSunCore : kCloudShade);
    }
    c.set(2, 0, P::kHullShade);
    return c;
}

PixelCanvas cloud(Color body, Color shade) {
    PixelCanvas c(40, 16);
    c.fillEllipse(10, 10, 8, 5, body);
    c.fillEllipse(20, 7, 9, 6, body);
    c.fillEllipse(30, 10, 8, 5, body);
    c.fillRect(4, 11, 33, 4, body);
    // Shading recolours body pixels alone, so the clear gaps under the puffs stay clear. The share
    // grows from a quarter on row 12 to all of row 15.
    for (int x = 3; x < 38; ++x)
        for (int y = 12; y < 16; ++y)
            if (c.at(x, y) == body && PixelCanvas::ditherPicks(x, y, (y - 11) / 4.0))
                c.set(x, y, shade);
    return c;
}

PixelCanvas island(bool palm) {
    PixelCanvas c(palm ? 48 : 32, palm ? 26 : 16);
    const int w = c.width(), h = c.height();
    // The ellipse is centred on the bottom row, so its upper half forms the island and the rest
    // falls off the canvas.
    c.fillEllipse(w / 2, h - 1, w / 2 - 2, palm ? 7 : 6, palm ? kDecoSand : kDecoLeaf);
    c.hline(1, w - 2, h - 1, palm ? kDecoSandShade : P::kSilhouette);
    if (palm) {
        c.line({26, 19}, {28, 12}, P::kWood);
        c.line({28, 12}, {27, 5}, P::kWood);
        for (const Point tip : {Point{19, 6}, Point{35, 7}, Point{22, 1}, Point{33, 2}})
            c.line({27, 4}, tip, kDecoLeaf);
        c.set(27, 3, kLeafLight);
    } else {
        for (int x = 6; x < w - 6; x += 5)
            c.fillCircle(x, h - 7, 2, kLeafLight);
    }
    // Comes last so that the rim follows the palm or the bushes as well as the ground.
    c.outline(P::kShadow);
    return c;
}

PixelCanvas redMoon() {
    PixelCanvas c(22, 22);
    c.fillCircle(10, 10, 10, P::kHullRed);
    // Being smaller and shifted up and left, this disc leaves a dark rim about one pixel wide on
    // the left and three on the right.
    c.fillCircle(9, 9, 8, P::kSkyCoral);
    c.fillCircle(6, 7, 2, P::kHullRed);
    c.fillCircle(13, 12, 3, P::kHullRed);
    c.fillCircle(8, 15, 1, P::kHullRedDark);
    return c;
}

PixelCanvas crescent() {
    PixelCanvas c(16, 16);
    c.fillCircle(7, 7, 7, P::kSunGlow);
    // Cuts the crescent out by overwriting with clear, which needs fillCircle to replace pixels
    // rather than blend them. The glint must follow, as it overlaps the cut edge: its centre is
    // about 5.7 from the cut's, inside the radius of 6.
    c.fillCircle(10, 5, 6, P::kClear);
    c.fillCircle(6, 9, 1, P::kSunCore);
    return c;
}

// A sun behind a dithered halo that thins outwards.
PixelCanvas fuzzySun() {
    PixelCanvas c(30, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            // The centre falls between pixels because the canvas has an even size, which keeps the
            // sun symmetrical. The halo's share drops from about 0.78 at distance 7 to 0 at 14.
            const double d = std::hypot(x - 14.5, y - 14.5);
            if (d <= 7)
                c.set(x, y, d < 4 ? P::kSunCore : P::kSunGlow);
            else if (d <= 14 && PixelCanvas::ditherPicks(x, y, (14 - d) / 9))
                c.set(x, y, d < 10 ? P::kSkyGold : P::kSkyAmber);
        }
    return c;
}

// A pale sun with bands of fog drawn across it.
PixelCanvas sunFog() {
    PixelCanvas c(40, 40);
    c.fillCircle(19, 19, 10, P::kSunGlow);
    c.fillCircle(18, 18, 7, P::kSunCore);
    // Each band is three rows high, with a share of 0.7 on its middle row and 0.5 on the rows
    // beside it.
    for (int y : {12, 20, 27})
        for (int x = 2; x < 38; ++x)
            for (int dy = 0; dy < 3; ++dy)
                if (PixelCanvas::ditherPicks(x, y + dy, 0.5 + 0.2 * (dy == 1)))
                    c.set(x, y + dy, kMist);
    return c;
}

PixelCanvas fog() {
    PixelCanvas c(64, 14);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 64; ++x) {
            // Fades both ends over 12 columns: 0 at the border, 0.5 at x = 6, then capped at 1.
            const double edge = std::min({x / 12.0, (63 - x) / 12.0, 1.0});
            const double band = 0.75 - std::abs(y - 6.5) / 9.0;
            // Every other block of 16 columns reads the dither pattern one row lower, which breaks
            // up its regularity; the pixel itself is still set at y.
            if (PixelCanvas::ditherPicks(x, y + (x / 16) % 2, edge * band))
                c.set(x, y, kMist);
        }
    return c;
}

// Mountains from a list of peaks (x, height), misty at their feet; `razor` makes them jagged and dark.
PixelCanvas decoMountains(int w, int h, std::span<const Point> peaks, bool razor) {
    PixelCanvas c(w, h);
    const Color body = razor ? P::kSilhouette : kMountain;
    const Color light = razor ? P::kHaze : kMountainLight;
    for (int x = 0; x < w; ++x) {
        int top = h;
        for (const Point peak : peaks) {
            const int slope = razor ? 2 : 1;
            const int jag = razor ? ((x * 7) % 5) : 0;
            // The highest slope wins in each column, so neighbouring peaks meet in a valley. Misty
            // slopes drop one row per two columns: a peak of 34 in a height of 40 starts at row 6
            // and is at row 10 eight columns away. Razor slopes drop two rows per column, plus a
            // jag of 0 to 4.
            top = std::min(top, h - peak.y + std::abs(x - peak.x) * slope / (razor ? 1 : 2) + jag);
        }
        for (int y = std::max(top, 0); y < h; ++y)
            c.set(x, y, body);
        if (top < h)
            c.set(x, std::max(top, 0), light);
        // Snow replaces the light ridge pixel, but just where the ridge stands clear of the eight
        // rows that the mist covers below.
        if (!razor && top < h - 8)
            for (int y = top; y < top + 3; ++y)
                c.set(x, y, kSnow);
    }
    if (!razor)
        for (int y = h - 8; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (PixelCanvas::ditherPicks(x, y, (y - (h - 8)) / 8.0))
                    c.set(x, y, kMist);
    return c;
}

PixelCanvas hotSunNude() {
    PixelCanvas c(24, 24);
    c.fillCircle(11, 11, 10, P::kSkyAmber);
    c.fillCircle(11, 11, 9, P::kSkyGold);
    c.fillCircle(10, 10, 6, P::kSunGlow);
    c.fillCircle(8, 8, 2, P::kSunCore);
    return c;
}

PixelCanvas containerShip() {
    PixelCanvas c(56, 18);
    const std::array<Point, 4> hull{{{0, 11}, {55, 11}, {51, 17}, {3, 17}}};
    c.fillPolygon(hull, P::kHullRedDark);
    c.hline(1, 54, 11, P::kHullRed);
    const std::array<Color, 4> boxes{kContainerBlue, kContainerGreen, P::kSkyAmber, P::kHullRed};
    // Moving the colour index by 3 per level gives stacked boxes different colours: at i = 1 the
    // lower box takes entry 1 and the upper one entry 0.
    for (int i = 0; i < 8; ++i)
        for (int level = 0; level < 2; ++level)
            c.fillRect(14 + i * 5, 7 - level * 3, 4, 3, boxes[std::size_t((i + level * 3) % 4)]);
    c.fillRect(4, 3, 7, 8, P::kHullWhite);
    c.hline(5, 9, 5, P::kWindshield);
    c.fillRect(7, 0, 2, 3, P::kSilhouetteLight);
    c.outline(P::kShadow);
    return c;
}

PixelCanvas iceberg(int w, int h, std::span<const Point> outline) {
    PixelCanvas c(w, h);
    c.fillPolygon(outline, kIce);
    // The neighbour tests read this untouched copy, so they do not depend on the order in which
    // transform recolours pixels.
    const PixelCanvas shape = c;
    c.transform([&](int x, int y, Color colour) {
        if (colour.a == 0)
            return colour;
        // Tested before the snow, so the shaded right side wins where both apply. With w = 48
        // everything beyond x = 28 is shaded. These reads can go past the canvas edge, where at()
        // has to answer as if clear.
        if (shape.at(x + 1, y).a == 0 || shape.at(x + 2, y).a == 0 || x > w * 3 / 5)
            return kIceShade;
        if (shape.at(x, y - 1).a == 0)
            return kSnow;
        return colour;
    });
    c.hline(0, w - 1, h - 1, kIceShade);
    c.outline(P::kMidWater);
    return c;
}

// A big sun going down, cut by the bands of the heat haze.
PixelCanvas bigSunset() {
    PixelCanvas c(80, 40);
    // A gap opens every six rows from row 24 and grows by a row each time: row 24, then 30 and 31,
    // then 36 to 38.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x) {
            const int dx = x - 40, dy = y - 39;
            if (dx * dx + dy * dy > 36 * 36)
                continue;
            // Transparent bands, thicker lower down.
            if (y > 18 && (y - 18) % 6 < (y - 18) / 6)
                continue;
            c.set(x, y, y < 12 ? P::kSunGlow : y < 22 ? P::kSkyGold : y < 31 ? P::kSkyAmber : P::kSkyCoral);
        }
    return c;
}

// No entry: a red ring with a bar across, one course tile.
PixelCanvas denied() {
    PixelCanvas c(16, 16);
    c.fillCircle(7, 7, 7, P::kHullRed);
    c.fillCircle(7, 7, 5, P::kHullWhite);
    c.fillRect(3, 6, 9, 3, P::kHullRed);
    c.outline(P::kOutline);
    // Scaling after the outline doubles the rim too, and turns the 16 pixel drawing into 32.
    return c.scaled(2);
}

// A lightning bolt's glow across its width: a white core in a blue-violet halo that fades out. `d` runs from
// 0 at the middle to 1 at the edge.
Color boltGlow(double d) {
    // Reached in the corners of boltSide(), where the distance is about 1.4.
    if (d > 1)
        return P::kClear;
    if (d < 0.18)
        return Color::hex(0xffffff);
    if (d < 0.32)
        return Color::hex(0xe4f0ff);
    if (d < 0.5)
        return Color::hex(0xa8c8ff, 230);
    if (d < 0.72)
        return Color::hex(0x8c8cff, 150);
    return Color::hex(0x7a5ae8, 70);
}

// A bolt segment's body, stretched along the segment and shrunk to a twelfth across it.
PixelCanvas boltCenter() {
    PixelCanvas c(4, 128);
    // The middle lies between rows 63 and 64, so both halves match. The columns are identical,
    // which lets the piece stretch lengthwise without changing its look.
    for (int y = 0; y < 128; ++y)
        c.hline(0, 3, y, boltGlow(std::abs(y - 63.5) / 64));
    return c;
}

// A bolt segment's end: half a disc of the same glow, round on the left, flat on the right.
PixelCanvas boltSide() {
    PixelCanvas c(64, 128);
    // The disc's centre is half a pixel right of the last column, so the flat side carries nearly
    // the same glow, row by row, as boltCenter() and the two join without a visible step.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 64; ++x)
            c.set(x, y, boltGlow(std::hypot(63.5 - x, y - 63.5) / 64));
    return c;
}

// Every frame of the sheet by name, the decorations in the order the sky's table first names them.
struct DecoRecipe {
    // A view that owns nothing: the text behind it must outlive the table, as a string literal
    // does.
    std::string_view name;
    std::function<PixelCanvas()> paint;
};

const std::vector<DecoRecipe>& decoRecipes() {
    // Static storage lets the captureless lambdas below use these arrays.
    static constexpr std::array<Point, 3> kFogPeaks1{{{22, 34}, {56, 26}, {74, 14}}};
    static constexpr std::array<Point, 2> kFogPeaks2{{{28, 28}, {54, 16}}};
    static constexpr std::array<Point, 4> kRazorPeaks1{{{10, 30}, {26, 46}, {40, 34}, {54, 42}}};
    static constexpr std::array<Point, 3> kRazorPeaks2{{{12, 36}, {30, 28}, {42, 18}}};
    // Unlike the peaks, these are canvas points with y counted from the top; the first and last
    // sit on the bottom row.
    static constexpr std::array<Point, 7> kBerg1{
        {{1, 27}, {4, 14}, {12, 8}, {18, 1}, {28, 6}, {38, 4}, {46, 27}}};
    static constexpr std::array<Point, 5> kBerg2{{{1, 19}, {6, 7}, {14, 1}, {24, 6}, {30, 19}}};
    static const std::vector<DecoRecipe> all{
        {"hotSun.png", [] { return hotSun(0); }},
        {"hotSun2.png", [] { return hotSun(1); }},
        {"hotSun3.png", [] { return hotSun(2); }},
        {"sunset.png", [] { return sunset(0); }},
        {"sunset2.png", [] { return sunset(1); }},
        {"sunset3.png", [] { return sunset(2); }},
        {"cityNight.png", [] { return cityNight(0); }},
        {"cityNight2.png", [] { return cityNight(1); }},
        {"cityNight3.png", [] { return cityNight(2); }},
        {"star.png", star},
        {"jetCloud.png", jetCloud},
        {"cloud.png", [] { return cloud(P::kSunCore, kCloudShade); }},
        {"cloudDark.png", [] { return cloud(kStormCloud, kStormShade); }},
        {"island.png", [] { return island(true); }},
        {"island_2.png", [] { return island(false); }},
        {"redMoon.png", redMoon},
        {"crescent.png", crescent},
        {"fuzzySun.png", fuzzySun},
        {"sunFog.png", sunFog},
        {"fog.png", fog},
        {"mountainFog1.png", [] { return decoMountains(80, 40, kFogPeaks1, false); }},
        {"mountainFog2.png", [] { return decoMountains(64, 32, kFogPeaks2, false); }},
        {"mountainRazor1.png", [] { return decoMountains(64, 48, kRazorPeaks1, true); }},
        {"mountainRazor2.png", [] { return decoMountains(48, 40, kRazorPeaks2, true); }},
        {"hotSunNude.png", hotSunNude},
        {"containerRoza.png", containerShip},
        {"iceberg1.png", [] { return iceberg(48, 28, kBerg1); }},
        {"iceberg2.png", [] { return iceberg(32, 20, kBerg2); }},
        {"BigSunset.png", bigSunset},
        {DecoSheet::kDenied, denied},
        {DecoSheet::kBoltCenter, boltCenter},
        {DecoSheet::kBoltSide, boltSide},
    };
    return all;
}

} // namespace

std::span<const std::string_view> DecoSheet::decorationNames() {
    // Built once, on the first call, and kept static so that the returned span stays valid. The
    // sign and the bolt pieces are left out, though frame() and addFrames() do include them.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> all;
        for (const DecoRecipe& recipe : decoRecipes())
            if (recipe.name != kDenied && recipe.name != kBoltCenter && recipe.name != kBoltSide)
                all.push_back(recipe.name);
        return all;
    }();
    return names;
}

// Needs the exact name, including case and ".png", and repaints the picture on each call. An
// unknown name throws.
PixelCanvas DecoSheet::frame(std::string_view name) {
    for (const DecoRecipe& recipe : decoRecipes())
        if (recipe.name == name)
            return recipe.paint();
    throw std::invalid_argument("no decoration " + std::string(name));
}

void DecoSheet::addFrames(SpriteSheetPacker& sheet) {
    for (const DecoRecipe& recipe : decoRecipes())
        sheet.add(std::string(recipe.name), recipe.paint());
}

// Packs every recipe in table order into a sheet named "deco" and writes it to the bundle.
void DecoSheet::write(BundleWriter& bundle) {
    SpriteSheetPacker sheet("deco");
    addFrames(sheet);
    sheet.write(bundle);
}

} // namespace assetgen
