#include "tools/assetgen/draw/IconArt.h"

#include <array>

namespace assetgen {

namespace {

using P = Palette;

constexpr int kRadius = 5;
constexpr int kHorizon = 17;

// Whether a pixel lies inside the icon's rounded square.
bool inside(int x, int y, int side) {
    const int last = side - 1;
    const int cx = x < kRadius ? kRadius : (x > last - kRadius ? last - kRadius : x);
    const int cy = y < kRadius ? kRadius : (y > last - kRadius ? last - kRadius : y);
    const int dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= kRadius * kRadius;
}

} // namespace

PixelCanvas IconArt::icon(int side) {
    PixelCanvas art(side, side);
    // Sky and sea, in the broad stepped bands of the game's dusk.
    const std::array<Color, 3> sky{P::kSkyViolet, P::kSkyRose, P::kSkyAmber};
    art.verticalGradient(0, 0, side, kHorizon, sky, 2);
    const std::array<Color, 2> sea{P::kMidWater, P::kDeepWater};
    art.verticalGradient(0, kHorizon, side, side - kHorizon, sea, 2);
    art.hline(0, side - 1, kHorizon, P::kSkyGold);
    // A low sun and its glints on the water.
    art.fillCircle(21, 8, 4, P::kSunGlow);
    art.fillCircle(21, 8, 2, P::kSunCore);
    art.hline(18, 24, kHorizon + 3, P::kGlint);
    art.hline(20, 26, kHorizon + 6, P::kGlint);

    // The boat on a canvas of its own, outlined so that it reads on the sea: bow to the right, a white
    // deck stripe over a red hull, the windshield and the pilot's helmet.
    PixelCanvas boat(side, side);
    const int waterline = 21;
    const std::array<PixelCanvas::Point, 4> hull{
        {{3, waterline - 4}, {25, waterline - 4}, {20, waterline}, {5, waterline}}};
    boat.fillPolygon(hull, P::kHullRed);
    boat.hline(3, 24, waterline - 4, P::kHullWhite);
    boat.hline(4, 23, waterline - 3, P::kHullWhite);
    boat.hline(6, 19, waterline, P::kHullRedDark);
    const std::array<PixelCanvas::Point, 4> screen{
        {{13, waterline - 5}, {17, waterline - 5}, {14, waterline - 8}, {13, waterline - 8}}};
    boat.fillPolygon(screen, P::kWindshield);
    boat.fillRect(9, waterline - 7, 3, 2, P::kHullRed);
    boat.set(11, waterline - 7, P::kWindshield);
    boat.fillRect(9, waterline - 5, 3, 1, P::kChrome);
    boat.outline(P::kOutline);
    art.blit(boat, 0, 0);
    // Spray and wake behind it.
    art.hline(0, 3, waterline + 1, P::kFoam);
    art.set(1, waterline - 2, P::kFoam);
    art.set(0, waterline - 4, P::kFoam);
    art.hline(5, 18, waterline + 2, P::kFoam);
    art.hline(8, 14, waterline + 3, P::kGlint);

    // Cut to the rounded square, with a dark rim.
    art.transform([side](int x, int y, Color c) { return inside(x, y, side) ? c : P::kClear; });
    art.transform([side](int x, int y, Color c) {
        if (c == P::kClear)
            return c;
        const bool edge = !inside(x - 1, y, side) || !inside(x + 1, y, side) || !inside(x, y - 1, side) ||
                          !inside(x, y + 1, side);
        return edge ? P::kOutline : c;
    });
    return art;
}

void IconArt::write(BundleWriter& bundle) {
    const PixelCanvas small = smallIcon();
    bundle.writePng("Icon-Small.png", small.image());
    bundle.writePng("Icon-Small-hd.png", small.scaled(2).image());
    // The store's "no internet" message: the small icon enlarged, twice as large again for retina screens
    // and tablets.
    bundle.writePng("Icon.png", small.scaled(2).image());
    bundle.writePng("Icon@2x.png", small.scaled(4).image());
    const PixelCanvas large = icon(kLargeSide);
    bundle.writePng("Icon-120.png", large.scaled(kLargeScale).image());
    bundle.writePng("Icon-120-hd.png", large.scaled(2 * kLargeScale).image());
}

} // namespace assetgen
