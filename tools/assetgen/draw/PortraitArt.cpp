#include "tools/assetgen/draw/PortraitArt.h"

#include <array>
#include <stdexcept>
#include <string>

namespace assetgen {

namespace {

using P = Palette;
using Point = PixelCanvas::Point;

constexpr std::array<std::string_view, 7> kNames{"character_friend",
                                                 "character_instructor",
                                                 "character_mechanic",
                                                 "vordak",
                                                 "tillux",
                                                 "oskevar",
                                                 "blumez"};

constexpr Color kSkin = Color::hex(0xf1b98a);
constexpr Color kSkinShade = Color::hex(0xc98a62);
constexpr Color kPortraitTan = Color::hex(0xc88a5a);
constexpr Color kTanShade = Color::hex(0x9c6440);
constexpr Color kEyeWhite = Color::hex(0xf6f2e8);
constexpr Color kMouth = Color::hex(0x8c1f3a);
constexpr Color kPortraitGold = Color::hex(0xf2c230);
constexpr Color kGoldShade = Color::hex(0xb08418);

// What every bust shares: the colours of a speaker.
struct Look {
    Color skin = kSkin;
    Color skinShade = kSkinShade;
    Color hair = Color::hex(0x4a2c1e);
    Color clothes = Color::hex(0x3a6fd1);
    Color clothesShade = Color::hex(0x244a96);
    Color eye = P::kOutline;
};

// The shoulders, the neck, the head turned a little to the right, the ear, the eyes looking right, the
// nose and the mouth.
void bust(PixelCanvas& art, const Look& look, bool hairBehind = true) {
    const std::array<Point, 6> torso{{{2, 41}, {5, 34}, {11, 31}, {25, 31}, {31, 34}, {34, 41}}};
    art.fillPolygon(torso, look.clothes);
    art.fillRect(3, 38, 31, 4, look.clothesShade);
    art.fillRect(16, 26, 6, 6, look.skinShade);
    if (hairBehind) {
        art.fillEllipse(16, 15, 9, 9, look.hair);
        art.fillRect(7, 14, 6, 9, look.hair);
    }
    art.fillEllipse(19, 18, 8, 9, look.skin);
    // The jaw's shade and the ear on the far side of the face.
    art.hline(14, 24, 27, look.skinShade);
    art.fillEllipse(12, 19, 1, 2, look.skinShade);
    // Looking right: the pupils sit on the whites' right-hand side.
    art.fillRect(18, 16, 2, 2, kEyeWhite);
    art.fillRect(23, 16, 2, 2, kEyeWhite);
    art.fillRect(19, 16, 1, 2, look.eye);
    art.fillRect(24, 16, 1, 2, look.eye);
    // The nose, past the cheek's edge.
    art.set(27, 18, look.skin);
    art.set(27, 19, look.skin);
    art.set(28, 20, look.skin);
    art.set(27, 20, look.skin);
    art.set(26, 21, look.skinShade);
    art.hline(21, 24, 24, kMouth);
}

// The hair above the brow, following the head's outline.
void fringe(PixelCanvas& art, const Look& look, int lowest) {
    for (int y = 6; y <= lowest; ++y)
        for (int x = 9; x <= 28; ++x)
            if (art.at(x, y) == look.skin)
                art.set(x, y, look.hair);
}

void brows(PixelCanvas& art, Color c, bool stern) {
    art.hline(17, 20, stern ? 15 : 14, c);
    art.hline(22, 25, stern ? 15 : 14, c);
    if (stern) {
        art.set(20, 14, c);
        art.set(22, 14, c);
    }
}

PixelCanvas finishPortrait(PixelCanvas art) {
    art.outline(P::kOutline);
    return art;
}

PixelCanvas friendMika() {
    PixelCanvas art(PortraitArt::kWidth, PortraitArt::kHeight);
    Look look;
    look.hair = Color::hex(0xe8763a);
    // The ponytail, swinging out behind.
    art.fillEllipse(6, 17, 3, 5, look.hair);
    art.fillRect(3, 20, 3, 4, look.hair);
    art.set(9, 14, Color::hex(0x3a6fd1));
    art.set(9, 15, Color::hex(0x3a6fd1));
    bust(art, look);
    fringe(art, look, 11);
    art.set(26, 12, look.hair);
    art.set(27, 13, look.hair);
    brows(art, Color::hex(0xb4502a), false);
    // Goggles pushed up onto the forehead.
    art.hline(9, 27, 11, P::kOutline);
    art.fillRect(17, 9, 4, 3, P::kChrome);
    art.fillRect(22, 9, 4, 3, P::kChrome);
    art.fillRect(18, 10, 2, 1, P::kWindshield);
    art.fillRect(23, 10, 2, 1, P::kWindshield);
    // Freckles and a smile.
    art.set(22, 20, look.skinShade);
    art.set(25, 20, look.skinShade);
    art.set(20, 23, kMouth);
    art.set(25, 23, kMouth);
    // A white collar and a zip.
    const std::array<Point, 3> collarLeft{{{11, 31}, {17, 31}, {15, 35}}};
    const std::array<Point, 3> collarRight{{{19, 31}, {25, 31}, {21, 35}}};
    art.fillPolygon(collarLeft, P::kHullWhite);
    art.fillPolygon(collarRight, P::kHullWhite);
    art.vline(18, 33, 41, P::kChrome);
    return finishPortrait(art);
}

PixelCanvas instructor() {
    PixelCanvas art(PortraitArt::kWidth, PortraitArt::kHeight);
    Look look;
    look.skin = kPortraitTan;
    look.skinShade = kTanShade;
    look.hair = Color::hex(0x3a3a3a);
    look.clothes = Color::hex(0x7d8a45);
    look.clothesShade = Color::hex(0x5a6430);
    bust(art, look, false);
    // Cropped hair at the back, under the cap.
    art.fillRect(10, 13, 3, 7, look.hair);
    // The peaked cap: crown, band and a visor out over the eyes.
    art.fillEllipse(18, 9, 10, 5, Color::hex(0x6b7a3a));
    art.fillRect(8, 9, 21, 4, Color::hex(0x6b7a3a));
    art.hline(8, 28, 12, Color::hex(0x4a5424));
    art.fillRect(21, 13, 10, 2, P::kOutline);
    art.fillRect(16, 6, 4, 3, kPortraitGold);
    art.set(17, 7, kGoldShade);
    brows(art, P::kOutline, true);
    // A thick grey moustache and a firm mouth.
    art.fillRect(20, 22, 8, 2, Color::hex(0x9a9a9a));
    art.set(27, 24, Color::hex(0x9a9a9a));
    art.hline(21, 24, 25, kMouth);
    // Chevrons on the shoulder and a collar.
    for (int i = 0; i < 2; ++i)
        for (int thick = 0; thick < 2; ++thick) {
            const int y = 36 + i * 3 + thick;
            art.line({4, y + 2}, {7, y - 1}, kPortraitGold);
            art.line({7, y - 1}, {10, y + 2}, kPortraitGold);
        }
    art.fillRect(15, 31, 8, 2, look.clothesShade);
    return finishPortrait(art);
}

PixelCanvas mechanic() {
    PixelCanvas art(PortraitArt::kWidth, PortraitArt::kHeight);
    Look look;
    look.hair = Color::hex(0x5a3a22);
    look.clothes = Color::hex(0x4a6a8a);
    look.clothesShade = Color::hex(0x33506c);
    // The wrench over the far shoulder.
    art.fillRect(2, 22, 3, 14, Color::hex(0x9aa0b4));
    art.fillEllipse(3, 21, 3, 3, Color::hex(0x9aa0b4));
    art.fillRect(3, 18, 1, 3, P::kClear);
    bust(art, look);
    // The bandana, knotted at the back.
    const Color bandana = Color::hex(0xc83a3a);
    fringe(art, look, 12);
    for (int y = 6; y <= 12; ++y)
        for (int x = 7; x <= 28; ++x)
            if (art.at(x, y) == look.hair)
                art.set(x, y, bandana);
    art.fillRect(5, 12, 4, 3, bandana);
    art.set(13, 9, P::kHullWhite);
    art.set(18, 8, P::kHullWhite);
    art.set(23, 10, P::kHullWhite);
    brows(art, look.hair, false);
    // A short beard round the jaw, a grease smear on the cheek.
    for (int y = 21; y <= 28; ++y)
        for (int x = 13; x <= 27; ++x)
            if ((art.at(x, y) == look.skin || art.at(x, y) == look.skinShade) && (y >= 24 || x <= 16))
                art.set(x, y, look.hair);
    art.hline(21, 24, 24, kMouth);
    art.hline(16, 17, 20, P::kShadow);
    // A white shirt under the overalls' straps.
    art.fillRect(12, 31, 12, 3, P::kHullWhite);
    art.fillRect(12, 31, 3, 11, look.clothesShade);
    art.fillRect(22, 31, 3, 11, look.clothesShade);
    art.set(13, 34, kPortraitGold);
    art.set(23, 34, kPortraitGold);
    return finishPortrait(art);
}

PixelCanvas bossC() {
    PixelCanvas art(PortraitArt::kWidth, PortraitArt::kHeight);
    Look look;
    look.hair = Color::hex(0x2a2030);
    look.clothes = P::kHullRed;
    look.clothesShade = P::kHullRedDark;
    bust(art, look);
    // A tall slicked quiff.
    art.fillEllipse(20, 7, 8, 3, look.hair);
    art.fillRect(24, 5, 5, 3, look.hair);
    fringe(art, look, 11);
    // Sunglasses with a glint, and a wide grin.
    art.fillRect(16, 15, 11, 3, P::kOutline);
    art.set(18, 15, Color::hex(0x6f7690));
    art.set(24, 15, Color::hex(0x6f7690));
    art.fillRect(20, 23, 6, 2, kEyeWhite);
    art.hline(20, 25, 25, kMouth);
    art.set(26, 22, kMouth);
    // A racing jacket with a white stripe and a gold chain.
    art.fillRect(6, 33, 24, 2, P::kHullWhite);
    art.line({13, 31}, {18, 37}, kPortraitGold);
    art.line({18, 37}, {23, 31}, kPortraitGold);
    art.fillRect(17, 37, 3, 2, kPortraitGold);
    return finishPortrait(art);
}

PixelCanvas bossB() {
    PixelCanvas art(PortraitArt::kWidth, PortraitArt::kHeight);
    Look look;
    look.hair = Color::hex(0xe8e8e8);
    look.clothes = Color::hex(0x1c2a5a);
    look.clothesShade = Color::hex(0x121c40);
    bust(art, look, false);
    // White sideburns, then the admiral's cap: navy crown, gold band, black visor, badge.
    art.fillRect(11, 14, 3, 9, look.hair);
    const Color navy = Color::hex(0x1c2a5a);
    art.fillEllipse(18, 8, 11, 5, P::kHullWhite);
    art.fillRect(7, 8, 23, 4, navy);
    art.hline(7, 29, 11, kPortraitGold);
    art.fillRect(20, 12, 11, 2, P::kOutline);
    art.fillEllipse(18, 9, 2, 2, kPortraitGold);
    art.set(18, 9, kGoldShade);
    brows(art, look.hair, true);
    // A great white moustache.
    art.fillRect(19, 22, 10, 2, look.hair);
    art.set(29, 24, look.hair);
    art.set(18, 23, look.hair);
    art.hline(22, 24, 25, kMouth);
    // Gold epaulettes and a row of medals.
    art.fillRect(3, 33, 8, 3, kPortraitGold);
    art.fillRect(26, 33, 7, 3, kPortraitGold);
    art.hline(3, 10, 36, kGoldShade);
    art.fillRect(20, 35, 2, 3, P::kHullRed);
    art.fillRect(23, 35, 2, 3, kPortraitGold);
    art.fillRect(26, 35, 2, 3, P::kWindshield);
    art.fillRect(15, 31, 6, 11, P::kHullWhite);
    art.vline(18, 31, 41, navy);
    return finishPortrait(art);
}

PixelCanvas bossA() {
    PixelCanvas art(PortraitArt::kWidth, PortraitArt::kHeight);
    Look look;
    look.skin = Color::hex(0x9ad0c2);
    look.skinShade = Color::hex(0x6aa296);
    look.hair = Color::hex(0x2f9e8f);
    look.clothes = Color::hex(0x1f4a5a);
    look.clothesShade = Color::hex(0x15333f);
    look.eye = Color::hex(0x3ff0ff);
    // Long hair streaming back like a wave.
    art.fillEllipse(9, 22, 6, 11, look.hair);
    art.fillRect(2, 26, 6, 8, look.hair);
    art.set(1, 32, look.hair);
    bust(art, look);
    fringe(art, look, 12);
    // Glowing eyes without whites.
    art.fillRect(18, 16, 2, 2, look.eye);
    art.fillRect(23, 16, 2, 2, look.eye);
    brows(art, look.clothes, true);
    art.hline(21, 24, 24, look.clothes);
    // A crown of golden tines.
    art.fillRect(11, 7, 16, 2, kPortraitGold);
    for (int x = 11; x <= 26; x += 5) {
        const std::array<Point, 3> tine{{{x, 7}, {x + 3, 7}, {x + 1, 1}}};
        art.fillPolygon(tine, kPortraitGold);
    }
    art.set(19, 8, P::kHullRed);
    art.set(14, 8, P::kWindshield);
    art.set(24, 8, P::kWindshield);
    // A sea-dark robe held by a shell.
    art.fillEllipse(18, 34, 3, 2, Color::hex(0xf0d8c0));
    art.set(18, 34, Color::hex(0xd8a890));
    art.line({8, 41}, {13, 33}, look.skinShade);
    return finishPortrait(art);
}

PixelCanvas bossS() {
    PixelCanvas art(PortraitArt::kWidth, PortraitArt::kHeight);
    Look look;
    look.clothes = Color::hex(0x20202a);
    look.clothesShade = Color::hex(0x121218);
    bust(art, look, false);
    // A full racing helmet over the whole head, visor down, chin guard forward.
    const Color shell = Color::hex(0x26262f);
    art.fillEllipse(18, 16, 11, 12, shell);
    art.fillRect(20, 22, 10, 6, shell);
    const std::array<Point, 4> visor{{{17, 13}, {29, 13}, {30, 19}, {18, 20}}};
    art.fillPolygon(visor, Color::hex(0x3a3a7a));
    art.line({21, 14}, {28, 14}, Color::hex(0x8f8fd8));
    art.set(28, 15, Color::hex(0x8f8fd8));
    // A lightning bolt down the side of the helmet.
    const std::array<Point, 6> bolt{{{12, 6}, {16, 6}, {13, 13}, {16, 13}, {10, 24}, {12, 15}}};
    art.fillPolygon(bolt, kPortraitGold);
    art.hline(9, 29, 27, Color::hex(0x121218));
    // And on the chest.
    const std::array<Point, 6> chest{{{19, 31}, {23, 31}, {20, 35}, {23, 35}, {17, 41}, {19, 36}}};
    art.fillPolygon(chest, kPortraitGold);
    art.hline(10, 26, 31, Color::hex(0x3a3a48));
    return finishPortrait(art);
}

} // namespace

std::span<const std::string_view> PortraitArt::names() {
    return kNames;
}

PixelCanvas PortraitArt::paint(std::string_view name) {
    if (name == kNames[0])
        return friendMika();
    if (name == kNames[1])
        return instructor();
    if (name == kNames[2])
        return mechanic();
    if (name == kNames[3])
        return bossC();
    if (name == kNames[4])
        return bossB();
    if (name == kNames[5])
        return bossA();
    if (name == kNames[6])
        return bossS();
    throw std::invalid_argument("no portrait '" + std::string(name) + "'");
}

void PortraitArt::write(BundleWriter& bundle) {
    for (std::string_view name : kNames) {
        const PixelCanvas art = paint(name);
        bundle.writePng(std::string(name) + ".png", art.scaled(2).image());
        bundle.writePng(std::string(name) + "-hd.png", art.scaled(4).image());
    }
}

} // namespace assetgen
