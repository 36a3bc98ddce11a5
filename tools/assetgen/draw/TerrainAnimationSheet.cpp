#include "tools/assetgen/draw/TerrainAnimationSheet.h"

#include "tools/assetgen/draw/Palette.h"
#include "tools/assetgen/draw/Prng.h"
#include "tools/assetgen/draw/SpriteSheetPacker.h"

#include <array>
#include <cmath>
#include <string>

namespace assetgen {

namespace {

using P = Palette;

constexpr int kCrowdWidth = 64;
// Twice these stand between the water (146 points) and each class's centre.
constexpr std::array<int, 4> kCrowdHeights{36, 46, 80, 80};

constexpr std::array<Color, 4> kSkins{Color::hex(0xf2c7a0), Color::hex(0xd49a6a), Color::hex(0x9a6440),
                                      Color::hex(0x6a4028)};
constexpr std::array<Color, 8> kShirts{P::kHullRed,          Color::hex(0x3a6ab0), P::kSkyGold,
                                       Color::hex(0x4a9a5a), P::kHullWhite,        Color::hex(0xff5fd8),
                                       P::kSkyAmber,         Color::hex(0x5fd0e8)};
constexpr Color kHair = Color::hex(0x2a1c18);
constexpr Color kTerrainSand = Color::hex(0xe0bc78);
constexpr Color kTerrainSandShade = Color::hex(0xb08a50);
constexpr Color kPlank = Color::hex(0x8a5a3a);
constexpr Color kPlankLight = Color::hex(0xb07a4a);
constexpr Color kTerrainSteel = Color::hex(0x6f7690);
constexpr Color kTerrainSteelLight = Color::hex(0xa8aec4);
constexpr Color kTerrainGold = Color::hex(0xe8b830);
constexpr Color kGoldLight = Color::hex(0xfff08a);
constexpr Color kVelvet = Color::hex(0x5a2a8a);

// One spectator standing on `floor` (the row under the feet) at x: head, shirt, legs, and arms that wave up
// or hang by the frame; some hop a pixel.
void spectator(PixelCanvas& c, int x, int floor, int frame, Prng& rng) {
    const Color skin = kSkins[std::size_t(rng.range(0, 3))];
    const Color shirt = kShirts[std::size_t(rng.range(0, 7))];
    const int beat = rng.range(0, 3);
    const bool cheering = (frame + beat) % 2 == 0;
    const int hop = (frame + beat) % 4 == 1 ? 1 : 0;
    const int feet = floor - 1 - hop;
    c.vline(x, feet - 2, feet, P::kShadow);
    c.vline(x + 2, feet - 2, feet, P::kShadow);
    c.fillRect(x, feet - 6, 3, 4, shirt);
    c.fillRect(x, feet - 9, 3, 3, skin);
    c.hline(x, x + 2, feet - 10, kHair);
    if (cheering) {
        c.vline(x - 1, feet - 10, feet - 6, skin);
        c.vline(x + 3, feet - 10, feet - 6, skin);
    } else {
        c.vline(x - 1, feet - 6, feet - 4, shirt);
        c.vline(x + 3, feet - 6, feet - 4, shirt);
    }
}

// A row of spectators along a floor, every 5 pixels, staggered by the row.
void rowOfSpectators(PixelCanvas& c, int floor, int row, int frame, Prng& rng, int from = 2, int to = 60) {
    for (int x = from + (row % 2) * 2; x <= to; x += 5)
        spectator(c, x, floor, frame, rng);
}

PixelCanvas sandCrowd(int frame) {
    PixelCanvas c(kCrowdWidth, kCrowdHeights[0]);
    const int h = c.height();
    c.fillEllipse(32, h - 1, 34, 8, kTerrainSand);
    for (int x = 0; x < kCrowdWidth; ++x)
        for (int y = h - 4; y < h; ++y)
            if (c.at(x, y) == kTerrainSand && PixelCanvas::ditherPicks(x, y, 0.5))
                c.set(x, y, kTerrainSandShade);
    // Two rows, the back one higher up the bank.
    Prng rng(0xc40d);
    rowOfSpectators(c, h - 8, 0, frame, rng, 6, 56);
    rowOfSpectators(c, h - 3, 1, frame, rng, 3, 58);
    // A parasol.
    c.vline(52, h - 20, h - 4, kPlank);
    c.fillEllipse(52, h - 21, 8, 3, P::kHullRed);
    c.hline(45, 59, h - 20, P::kHullWhite);
    return c;
}

PixelCanvas standCrowd(int frame) {
    PixelCanvas c(kCrowdWidth, kCrowdHeights[1]);
    const int h = c.height();
    // Three steps on stilts in the water.
    for (int x : {4, 20, 40, 58})
        c.vline(x, h - 12, h - 1, kPlank);
    Prng rng(0xb5a4d);
    for (int step = 2; step >= 0; --step) {
        const int floor = h - 10 - step * 9;
        c.fillRect(1 + step * 3, floor, kCrowdWidth - 2 - step * 6, 2, kPlankLight);
        c.hline(1 + step * 3, kCrowdWidth - 2 - step * 3, floor + 2, kPlank);
        rowOfSpectators(c, floor, step, frame, rng, 4 + step * 3, 58 - step * 3);
    }
    return c;
}

// A grandstand of four tiers under a roof; the gilded one for class S carries pennants and a velvet band.
PixelCanvas grandstand(int frame, bool gilded) {
    PixelCanvas c(kCrowdWidth, kCrowdHeights[2]);
    const int h = c.height();
    const Color frameColour = gilded ? kTerrainGold : kTerrainSteel;
    const Color frameLight = gilded ? kGoldLight : kTerrainSteelLight;
    // Pillars from the water to the roof.
    for (int x : {2, 31, 61})
        c.vline(x, 14, h - 1, frameColour);
    // The tiers, back (high) to front (low).
    Prng rng(gilded ? 0x5c0d : 0xa4a4);
    for (int tier = 3; tier >= 0; --tier) {
        const int floor = h - 12 - tier * 12;
        c.fillRect(3, floor, kCrowdWidth - 6, 2, gilded && tier == 0 ? kVelvet : frameLight);
        c.hline(3, kCrowdWidth - 4, floor + 2, frameColour);
        rowOfSpectators(c, floor, tier, frame, rng, 5, 57);
    }
    // The roof, sloping up to the back.
    const std::array<PixelCanvas::Point, 4> roof{{{0, 14}, {63, 14}, {59, 8}, {4, 8}}};
    c.fillPolygon(roof, gilded ? kVelvet : P::kHullRed);
    c.hline(0, 63, 14, frameLight);
    for (int x = 4; x < 60; x += 8)
        if (gilded || x < 20 || x > 44)
            c.vline(x, 9, 13, gilded ? kTerrainGold : P::kHullWhite);
    if (gilded) {
        // Pennants on the roof, fluttering with the frame.
        for (int i = 0; i < 4; ++i) {
            const int x = 8 + i * 16;
            c.vline(x, 1, 8, kGoldLight);
            const int flutter = (frame + i) % 2;
            const std::array<PixelCanvas::Point, 3> pennant{{{x + 1, 1}, {x + 1, 5}, {x + 7 - flutter, 3}}};
            c.fillPolygon(pennant, i % 2 ? P::kHullRed : kTerrainGold);
        }
    } else {
        c.text(23, 9, "WKL", P::kHullWhite);
    }
    // The front under the lowest tier: pilings in the water.
    for (int x = 8; x < 60; x += 10)
        c.vline(x, h - 10, h - 1, P::kShadow);
    return c;
}

} // namespace

PixelCanvas TerrainAnimationSheet::crowd(int category, int frame) {
    switch (category) {
    case 0:
        return sandCrowd(frame);
    case 1:
        return standCrowd(frame);
    case 3:
        return grandstand(frame, true);
    default:
        return grandstand(frame, false);
    }
}

PixelCanvas TerrainAnimationSheet::flag(int frame) {
    // A banner of 4-pixel squares, waving: each column rides a sine that moves on a quarter turn a frame.
    constexpr int kWidth = 36, kHeight = 22, kSquare = 4;
    PixelCanvas c(kWidth, kHeight);
    for (int x = 0; x < kWidth; ++x) {
        const int wave = static_cast<int>(std::lround(1.5 * std::sin(x * 0.35 + frame * M_PI / 2)));
        for (int y = 2; y < kHeight - 3; ++y) {
            const int v = y - 2;
            const bool dark = ((x / kSquare) + (v / kSquare)) % 2 == 0;
            c.set(x, y + wave, dark ? P::kOutline : P::kHullWhite);
        }
    }
    c.outline(P::kShadow);
    return c;
}

PixelCanvas TerrainAnimationSheet::pole() {
    // A red and white striped pole with a gold ball on top, tall enough to stand in the water.
    constexpr int kWidth = 6, kHeight = 84;
    PixelCanvas c(kWidth, kHeight);
    for (int y = 4; y < kHeight; ++y) {
        const Color stripe = (y / 6) % 2 ? P::kHullRed : P::kHullWhite;
        c.hline(1, 4, y, stripe);
        c.set(4, y, stripe == P::kHullRed ? P::kHullRedDark : P::kHullShade);
    }
    c.fillCircle(2, 2, 2, kTerrainGold);
    c.set(1, 1, kGoldLight);
    return c;
}

PixelCanvas TerrainAnimationSheet::lights(int stage) {
    // A dark housing on two short posts with four round lamps: two red, then all four amber, then green.
    constexpr int kWidth = 58, kHeight = 20, kLamps = 4, kRadius = 5;
    constexpr Color kHousing = Color::hex(0x23232e);
    constexpr Color kHousingLight = Color::hex(0x3c3c4e);
    constexpr Color kOff = Color::hex(0x4a3a3a);
    constexpr Color kOffRim = Color::hex(0x2e2424);
    constexpr Color kRed = Color::hex(0xe8302a);
    constexpr Color kAmber = Color::hex(0xffb020);
    constexpr Color kGreen = Color::hex(0x38e060);
    constexpr Color kGlint = Color::hex(0xfff6e0);
    PixelCanvas c(kWidth, kHeight);
    c.fillRect(1, 1, kWidth - 2, kHeight - 2, kHousing);
    c.hline(2, kWidth - 3, 2, kHousingLight);
    for (int i = 0; i < kLamps; ++i) {
        const int cx = 8 + i * 14;
        const int cy = kHeight / 2;
        Color lamp = kOff;
        if (stage == 2 && i < 2)
            lamp = kRed;
        else if (stage == 3)
            lamp = kAmber;
        else if (stage >= 4)
            lamp = kGreen;
        c.fillCircle(cx, cy, kRadius, kOffRim);
        c.fillCircle(cx, cy, kRadius - 1, lamp);
        if (lamp != kOff) {
            c.set(cx - 2, cy - 2, kGlint);
            c.set(cx - 1, cy - 2, kGlint);
            c.set(cx - 2, cy - 1, kGlint);
        }
    }
    c.outline(P::kShadow);
    return c;
}

void TerrainAnimationSheet::write(BundleWriter& bundle) {
    SpriteSheetPacker sheet("terrainAnimation");
    const std::array<const char*, 4> prefixes{"crowd", "crowdB", "crowdA", "crowdS"};
    for (int category = 0; category < 4; ++category)
        for (int frame = 0; frame < 4; ++frame)
            sheet.add(std::string(prefixes[std::size_t(category)]) + std::to_string(frame + 1) + ".png",
                      crowd(category, frame));
    for (int frame = 0; frame < 4; ++frame)
        sheet.add("checkFlagFrame" + std::to_string(frame + 1) + ".png", flag(frame));
    sheet.add("checkFlagBack.png", pole());
    for (int stage = 1; stage <= 4; ++stage)
        sheet.add("lights_" + std::to_string(stage) + ".png", lights(stage));
    sheet.write(bundle);
}

} // namespace assetgen
