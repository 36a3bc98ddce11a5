#include "tools/assetgen/draw/TitleArt.h"

#include "tools/assetgen/draw/PixelFont.h"
#include "tools/assetgen/draw/Prng.h"

#include <array>
#include <cmath>
#include <string>
#include <string_view>

namespace assetgen {

namespace {

using P = Palette;
using Point = PixelCanvas::Point;

// The sea under and around the decor boat: the backdrop's water colours, a crest of foam along its top, and
// its right end dissolving into whatever water lies behind it.
void paintBoatSea(PixelCanvas& art, int crest) {
    const int w = art.width(), h = art.height();
    const std::array stops{P::kLightWater, P::kMidWater, P::kDeepWater};
    PixelCanvas sea(w, h);
    sea.verticalGradient(0, crest, w, h - crest, stops, 4);
    Prng rng(0x5ea);
    for (int y = crest + 3; y < h; y += 2)
        for (int i = 0; i < 4; ++i) {
            const int x = rng.range(-4, w);
            const int len = rng.range(3, 8);
            sea.hline(x, x + len, y, P::kGlint);
        }
    for (int x = 0; x < w; ++x) {
        const int top = crest + static_cast<int>(std::lround(1.2 * std::sin(x * 0.45)));
        for (int y = crest - 2; y < top; ++y)
            sea.set(x, y, P::kClear);
        sea.set(x, top, P::kFoam);
        if (x % 5 != 0)
            sea.set(x, top + 1, P::kGlint);
    }
    // The right end thins out in the dither pattern, so no hard edge shows where the picture stops.
    const int fadeFrom = w - 16;
    sea.transform([&](int x, int y, Color c) {
        if (x < fadeFrom || c.transparent())
            return c;
        return PixelCanvas::ditherPicks(x, y, static_cast<double>(x - fadeFrom) / (w - fadeFrom)) ? P::kClear
                                                                                                  : c;
    });
    art.blit(sea, 0, 0);
}

} // namespace

PixelCanvas TitleArt::logo() {
    constexpr std::string_view kWord = "WAKELOOP";
    constexpr int kScale = 3;
    constexpr int kLeft = 4, kTop = 3;
    const int wordWidth = PixelFont::measure(kWord, kScale);
    const int glyphHeight = PixelFont::kHeight * kScale;
    PixelCanvas art(wordWidth + kLeft + 6, 40);

    // A white wake under the word, like the trail of a boat that just wrote it.
    PixelCanvas wake(art.width(), art.height());
    const int wakeY = kTop + glyphHeight + 7;
    for (int x = kLeft; x < kLeft + wordWidth; ++x) {
        const int y = wakeY + static_cast<int>(std::lround(1.5 * std::sin(x * 0.32)));
        wake.set(x, y, P::kFoam);
        wake.set(x, y + 1, P::kGlint);
        if (x % 7 == 3)
            wake.set(x, y - 2, P::kFoam);
    }
    wake.outline(P::kOutline);
    art.blit(wake, 0, 0);

    // The word: a deep red extrusion below and to the right, then the face in sunset bands, lit on top.
    PixelCanvas word(art.width(), art.height());
    for (int d = 2; d >= 1; --d)
        word.text(kLeft + d, kTop + d, kWord, d == 2 ? P::kHullRedDark : P::kHullRed, kScale);
    PixelCanvas face(art.width(), art.height());
    face.text(kLeft, kTop, kWord, P::kSunCore, kScale);
    const std::array bands{P::kSunCore,  P::kSkyGold,  P::kSkyGold, P::kSkyAmber,
                           P::kSkyAmber, P::kSkyCoral, P::kSkyCoral};
    face.transform([&](int x, int y, Color c) {
        if (c.transparent())
            return c;
        const int row = (y - kTop) / kScale;
        Color shade = bands[static_cast<std::size_t>(row < 0 ? 0 : row > 6 ? 6 : row)];
        // The top edge of every stroke catches the light.
        if (face.at(x, y - 1).transparent())
            shade = P::kSunCore;
        return shade;
    });
    word.blit(face, 0, 0);
    word.outline(P::kOutline, true);
    art.blit(word, 0, 0);
    return art;
}

PixelCanvas TitleArt::decorBoat() {
    PixelCanvas art(kBoatWidth, kBoatHeight);
    const int crest = 66;
    paintBoatSea(art, crest);

    PixelCanvas boat(kBoatWidth, kBoatHeight);
    // The tail fin of a racing hydroplane, swept back over the stern.
    const std::array fin{Point{3, 42}, Point{7, 14}, Point{17, 11}, Point{23, 15}, Point{17, 42}};
    boat.fillPolygon(fin, P::kHullRed);
    boat.line({9, 16}, {6, 40}, P::kHullWhite);
    boat.line({10, 16}, {7, 40}, P::kHullWhite);
    boat.line({8, 14}, {17, 12}, P::kSkyCoral);

    // The hull: a long wedge from the square stern to the raked bow, red under a white gunwale, dark at the
    // keel, with a white stripe and a racing number.
    const std::array hull{Point{2, 42},   Point{62, 42}, Point{88, 43}, Point{113, 48},
                          Point{104, 56}, Point{92, 64}, Point{78, 71}, Point{2, 71}};
    boat.fillPolygon(hull, P::kHullRed);
    boat.transform([&](int x, int y, Color c) {
        if (c != P::kHullRed || y < 42)
            return c;
        if (y <= 45)
            return P::kHullWhite;
        if (y == 46)
            return P::kHullShade;
        if (y >= 52 && y <= 54 && x < 100)
            return P::kHullWhite;
        if (y >= 64)
            return P::kHullRedDark;
        return c;
    });
    boat.fillCircle(34, 58, 5, P::kHullWhite);
    boat.strokeCircle(34, 58, 5, P::kHullRedDark);
    boat.text(32, 55, "7", P::kOutline);

    // The cockpit fairing, the pilot's helmet behind a raked windshield.
    boat.fillCircle(45, 31, 5, P::kHullRed);
    boat.fillRect(46, 29, 5, 3, P::kWindshield);
    boat.hline(41, 48, 27, P::kSkyCoral);
    const std::array fairing{Point{24, 42}, Point{30, 35}, Point{60, 34}, Point{69, 42}};
    boat.fillPolygon(fairing, P::kHullWhite);
    boat.hline(28, 66, 40, P::kHullShade);
    boat.hline(26, 68, 41, P::kHullShade);
    const std::array screen{Point{53, 34}, Point{58, 26}, Point{61, 26}, Point{61, 34}};
    boat.fillPolygon(screen, P::kWindshield);
    boat.line({58, 27}, {55, 33}, P::kFoam);

    // The deck gun on the foredeck, its muzzle at kDeckMuzzle.
    boat.fillRect(64, 36, 8, 6, P::kChrome);
    boat.hline(64, 71, 36, P::kHullShade);
    boat.fillRect(72, kDeckMuzzle.y - 1, kDeckMuzzle.x - 72, 3, P::kChrome);
    boat.hline(72, kDeckMuzzle.x - 1, kDeckMuzzle.y - 1, P::kHullShade);
    boat.vline(kDeckMuzzle.x, kDeckMuzzle.y - 1, kDeckMuzzle.y + 1, P::kShadow);

    // The turret on its pylon, braced to the deck, its muzzle at kTurretMuzzle.
    boat.fillRect(79, 15, 3, 27, P::kChrome);
    boat.vline(79, 15, 41, P::kHullShade);
    boat.line({70, 41}, {79, 24}, P::kChrome);
    boat.line({71, 41}, {80, 24}, P::kChrome);
    boat.fillRect(73, 8, 17, 8, P::kHullShade);
    boat.hline(73, 89, 8, P::kHullWhite);
    boat.fillRect(73, 13, 17, 3, P::kChrome);
    boat.fillRect(75, 10, 3, 2, P::kWindshield);
    boat.fillRect(90, kTurretMuzzle.y - 1, kTurretMuzzle.x - 90, 3, P::kChrome);
    boat.hline(90, kTurretMuzzle.x - 1, kTurretMuzzle.y - 1, P::kHullShade);
    boat.vline(kTurretMuzzle.x, kTurretMuzzle.y - 1, kTurretMuzzle.y + 1, P::kShadow);
    boat.outline(P::kOutline);
    art.blit(boat, 0, 0);

    // The sea closes over the hull below the waterline: foam along it, spray off the bow and churned water
    // behind the stern.
    Prng rng(0xb0a7);
    for (int x = 0; x < 100; ++x) {
        const int y = crest + static_cast<int>(std::lround(1.2 * std::sin(x * 0.45)));
        for (int yy = y + 3; yy < kBoatHeight; ++yy)
            if (!art.at(x, yy).transparent() && boat.at(x, yy) != P::kClear)
                art.set(x, yy, yy < y + 6 ? P::kLightWater : P::kMidWater);
        art.set(x, y + 2, P::kFoam);
        if (rng.chance(0.6))
            art.set(x, y + 3, P::kGlint);
    }
    for (int i = 0; i < 40; ++i) {
        const int x = 90 + rng.range(0, 22);
        const int y = 54 + rng.range(0, 14);
        if (y > 48 + (x - 90) / 2)
            art.set(x, y, rng.chance(0.6) ? P::kFoam : P::kGlint);
    }
    for (int i = 0; i < 30; ++i)
        art.set(rng.range(0, 6), rng.range(56, 70), rng.chance(0.5) ? P::kFoam : P::kGlint);
    return art;
}

PixelCanvas TitleArt::flame() {
    PixelCanvas art(16, 10);
    const std::array outer{Point{4, 5}, Point{9, 1}, Point{15, 5}, Point{9, 9}};
    art.fillPolygon(outer, P::kSkyCoral);
    const std::array middle{Point{6, 5}, Point{10, 2}, Point{14, 5}, Point{10, 8}};
    art.fillPolygon(middle, P::kSkyAmber);
    const std::array inner{Point{7, 5}, Point{10, 3}, Point{12, 5}, Point{10, 7}};
    art.fillPolygon(inner, P::kSkyGold);
    art.fillRect(8, 4, 3, 3, P::kSunCore);
    art.set(9, 0, P::kSkyGold);
    art.set(9, 9, P::kSkyGold);
    art.set(15, 5, P::kSunCore);
    return art;
}

PixelCanvas TitleArt::socialWindow() {
    PixelCanvas art(kPanelWidth, kPanelHeight);
    art.fillRect(0, 0, kPanelWidth, kPanelHeight, P::kShadow);
    art.strokeRect(0, 0, kPanelWidth, kPanelHeight, P::kOutline);
    art.strokeRect(1, 1, kPanelWidth - 2, kPanelHeight - 2, P::kSilhouetteLight);
    art.hline(2, kPanelWidth - 3, 2, P::kSkyGold);
    // The rows' dividers, between the labels at 12, 43 and 74 points from the bottom.
    for (const int y : {15, 30}) {
        art.hline(4, kPanelWidth - 5, y, P::kSilhouette);
        art.hline(4, kPanelWidth - 5, y + 1, P::kOutline);
    }
    // Rivets in the corners.
    for (const auto& [x, y] : {Point{4, 5}, Point{kPanelWidth - 5, 5}, Point{4, kPanelHeight - 4},
                               Point{kPanelWidth - 5, kPanelHeight - 4}})
        art.set(x, y, P::kStone);
    return art;
}

PixelCanvas TitleArt::socialHandle() {
    // The menu buttons' violet, so that the tab reads as something to press over the dark shore.
    const Color face = Color::hex(0x6a18c0);
    PixelCanvas art(12, 28);
    art.fillRect(0, 0, 10, 28, face);
    art.fillRect(10, 2, 1, 24, face);
    art.fillRect(11, 4, 1, 20, face);
    art.hline(0, 9, 0, P::kOutline);
    art.hline(0, 9, 27, P::kOutline);
    art.set(10, 1, P::kOutline);
    art.set(10, 26, P::kOutline);
    art.vline(11, 2, 3, P::kOutline);
    art.vline(11, 24, 25, P::kOutline);
    art.hline(1, 9, 1, P::kSkyGold);
    art.vline(10, 3, 24, P::kSilhouetteLight);
    // The share mark: three nodes joined into a "<".
    art.line({7, 8}, {3, 13}, P::kHullShade);
    art.line({3, 14}, {7, 19}, P::kHullShade);
    for (const auto& [x, y] : {Point{7, 8}, Point{3, 13}, Point{7, 19}})
        art.fillRect(x - 1, y - 1, 3, 3, P::kSkyGold);
    return art;
}

void TitleArt::write(BundleWriter& bundle) {
    bundle.writeHalfSizeArt("logo", logo());
    bundle.writeHalfSizeArt("BG_roza", decorBoat());
    bundle.writeHalfSizeArt("BG_flame", flame());
    bundle.writeHalfSizeArt("socialWindow", socialWindow());
    bundle.writeHalfSizeArt("socialPanelNoMark", socialHandle());
}

} // namespace assetgen
