#include "tools/assetgen/draw/BoatSheet.h"

#include "tools/assetgen/draw/SpriteSheetPacker.h"

#include <array>
#include <string>

namespace assetgen {

namespace {

using P = Palette;
using Point = PixelCanvas::Point;

constexpr int kBoatSheetBoatW = 48;
constexpr int kBoatSheetBoatH = 22;
constexpr int kBoatWaterline = 18;

// One step of a bob: the bow rises and falls by a pixel and the spray at the bow changes shape.
constexpr std::array<int, BoatSheet::kBoatFrames> kBowLift{0, 1, 2, 1};

} // namespace

PixelCanvas BoatSheet::boat(int phase) {
    PixelCanvas b(kBoatSheetBoatW, kBoatSheetBoatH);
    const int wl = kBoatWaterline;
    const int lift = kBowLift[static_cast<std::size_t>(phase % kBoatFrames)];
    // Hull: a wedge whose sheer climbs to the bow; the bow lifts with the bob.
    const std::array hull{Point{2, wl - 6},
                          Point{28, wl - 7},
                          Point{42, wl - 8 - lift},
                          Point{46, wl - 8 - lift},
                          Point{41, wl - 4 - lift},
                          Point{30, wl - 1},
                          Point{3, wl}};
    b.fillPolygon(hull, P::kHullWhite);
    const PixelCanvas shape = b;
    b.transform([&](int x, int y, Color c) {
        if (c.transparent())
            return c;
        const int band = wl - 4 - (x * lift) / 40;
        if (y == band)
            return P::kHullRed;
        if (y == band + 1)
            return P::kHullRedDark;
        if (shape.at(x, y + 1).transparent())
            return P::kHullShade;
        return c;
    });
    b.line({3, wl - 6}, {28, wl - 7}, P::kSunCore);
    // Driver and windscreen.
    b.fillRect(14, wl - 11, 3, 3, P::kHullRed); // helmet
    b.set(16, wl - 10, P::kWindshield);
    b.fillRect(13, wl - 8, 5, 2, P::kChrome);
    const std::array screen{Point{20, wl - 7}, Point{23, wl - 11}, Point{25, wl - 11}, Point{26, wl - 7}};
    b.fillPolygon(screen, P::kWindshield);
    b.set(22, wl - 8, P::kFoam);
    // Outboard on the transom.
    b.fillRect(0, wl - 9, 3, 5, P::kShadow);
    b.hline(0, 2, wl - 8, P::kChrome);
    b.outline(P::kOutline);
    // Spray thrown off the bow and a wake line at the stern, drawn over the outline.
    const int sprayX = 36 + phase % 2;
    b.set(sprayX, wl - 1, P::kFoam);
    b.set(sprayX + 2, wl - 2 - phase % 3, P::kFoam);
    b.set(sprayX + 4, wl - 1 - lift, P::kGlint);
    b.hline(0, 8 + 2 * (phase % 2), wl + 1, P::kFoam);
    b.hline(2, 6, wl + 2, P::kGlint);
    return b;
}

PixelCanvas BoatSheet::water(int phase) {
    constexpr int w = 32, h = 16;
    PixelCanvas tile(w, h);
    // A rolling crest: the surface line rises and falls along the tile and shifts a quarter tile per frame,
    // so four frames loop seamlessly.
    constexpr std::array<int, 8> surface{3, 2, 1, 1, 2, 3, 4, 4};
    const int shift = phase % kWaterFrames * (w / kWaterFrames);
    for (int x = 0; x < w; ++x) {
        const int top = surface[static_cast<std::size_t>(((x + shift) % w) / 4)];
        const Color stops[] = {P::kLightWater, P::kMidWater, P::kDeepWater};
        tile.verticalGradient(x, top, 1, h - top, stops, 4);
        tile.set(x, top, P::kFoam);
        if ((x + shift) % 8 < 3)
            tile.set(x, top + 1, P::kGlint);
    }
    // Glints below the surface drift with the crest.
    for (int i = 0; i < 3; ++i) {
        const int gx = (i * 11 + shift) % w;
        tile.hline(gx, std::min(gx + 2, w - 1), 8 + i * 2, P::kGlint);
    }
    return tile;
}

PixelCanvas BoatSheet::buoy() {
    PixelCanvas b(26, 37);
    // A spar buoy: striped body, a cage with a lamp on top and a float at the waterline.
    b.fillRect(9, 8, 8, 20, P::kHullWhite);
    for (int y = 8; y < 28; y += 8)
        b.fillRect(9, y, 8, 4, P::kHullRed);
    b.vline(16, 8, 27, P::kHullShade);
    b.vline(9, 8, 27, P::kSunCore);
    b.strokeRect(10, 2, 6, 6, P::kChrome); // cage
    b.fillRect(11, 3, 4, 4, P::kWindowLight);
    b.set(12, 4, P::kSunCore);
    b.fillEllipse(12, 30, 10, 3, P::kHullRedDark); // float
    b.hline(4, 20, 29, P::kHullRed);
    b.outline(P::kOutline);
    // Water lapping at the float.
    b.hline(0, 25, 35, P::kFoam);
    b.hline(2, 23, 36, P::kGlint);
    return b;
}

PixelCanvas BoatSheet::spark() {
    PixelCanvas s(2, 2, P::kFoam);
    s.set(1, 1, P::kGlint);
    return s;
}

void BoatSheet::write(BundleWriter& bundle) {
    SpriteSheetPacker sheet("sheets/boats");
    for (int i = 0; i < kBoatFrames; ++i)
        sheet.add("boat_" + std::to_string(i) + ".png", boat(i));
    for (int i = 0; i < kWaterFrames; ++i)
        sheet.add("water_" + std::to_string(i) + ".png", water(i));
    sheet.add("buoy.png", buoy());
    sheet.add("spark.png", spark());
    sheet.write(bundle);
}

} // namespace assetgen
