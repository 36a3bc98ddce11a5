#pragma once

#include "tools/assetgen/draw/Color.h"

#include <optional>
#include <span>
#include <string_view>

namespace assetgen {

// The one palette every generated image is drawn from. Keeping the art on a short, named list of colours is
// what makes separately drawn pieces (sky, harbour, boats, lettering) read as one coherent pixel-art world,
// and lets a test prove that no blend or scaling step has smuggled in off-palette pixels.
class Palette {
public:
    static constexpr Color kClear{0, 0, 0, 0};

    // Dusk sky, from the top of the screen down to the horizon.
    static constexpr Color kSkyNight = Color::hex(0x1c1a3e);
    static constexpr Color kSkyIndigo = Color::hex(0x2e2a5e);
    static constexpr Color kSkyViolet = Color::hex(0x4d3a7a);
    static constexpr Color kSkyPlum = Color::hex(0x7a4a86);
    static constexpr Color kSkyRose = Color::hex(0xb95a7e);
    static constexpr Color kSkyCoral = Color::hex(0xe8766a);
    static constexpr Color kSkyAmber = Color::hex(0xf5a25d);
    static constexpr Color kSkyGold = Color::hex(0xfbd27a);
    static constexpr Color kSunGlow = Color::hex(0xfde9a6);
    static constexpr Color kSunCore = Color::hex(0xfff8dc);

    // Water, darkest far below the horizon; glint and foam are the lit crests.
    static constexpr Color kDeepWater = Color::hex(0x142a4f);
    static constexpr Color kMidWater = Color::hex(0x1f4878);
    static constexpr Color kLightWater = Color::hex(0x3673a0);
    static constexpr Color kGlint = Color::hex(0x79b8cf);
    static constexpr Color kFoam = Color::hex(0xeaf6f2);

    // Back-lit land and structures, and the dark ink every sprite is outlined with.
    static constexpr Color kOutline = Color::hex(0x120b1e);
    static constexpr Color kShadow = Color::hex(0x22183a);
    static constexpr Color kSilhouette = Color::hex(0x33244f);
    static constexpr Color kSilhouetteLight = Color::hex(0x4a3360);
    static constexpr Color kHaze = Color::hex(0x8e4a78);
    static constexpr Color kStone = Color::hex(0x5a4d6e);
    static constexpr Color kWood = Color::hex(0x6b3f4a);
    static constexpr Color kWindowLight = Color::hex(0xffc95c);

    // Boats.
    static constexpr Color kHullWhite = Color::hex(0xf2efe6);
    static constexpr Color kHullShade = Color::hex(0xb4b2c6);
    static constexpr Color kHullRed = Color::hex(0xd6323f);
    static constexpr Color kHullRedDark = Color::hex(0x8c1f3a);
    static constexpr Color kWindshield = Color::hex(0x8fd3e8);
    static constexpr Color kChrome = Color::hex(0x6f7690);

    struct Entry {
        std::string_view name;
        Color color;
    };
    // Every colour above (transparent included), in declaration order.
    static std::span<const Entry> entries();
    static bool contains(Color color);
    static std::optional<Color> find(std::string_view name);
};

} // namespace assetgen
