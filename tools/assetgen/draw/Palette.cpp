/*
 * Holds the palette as one constant table of names and colours, and answers three questions from
 * it: the whole list, whether a colour is in it, and which colour a name stands for. All three
 * read the same table and nothing changes it, so calls need no order.
 */
#include "tools/assetgen/draw/Palette.h"

#include <algorithm>
#include <array>

namespace assetgen {

namespace {

// The table is kept in step with the header by hand. A colour declared there but not listed here
// would be unknown to entries, contains and find.
constexpr std::array kPaletteEntries{
    Palette::Entry{"clear", Palette::kClear},
    Palette::Entry{"sky-night", Palette::kSkyNight},
    Palette::Entry{"sky-indigo", Palette::kSkyIndigo},
    Palette::Entry{"sky-violet", Palette::kSkyViolet},
    Palette::Entry{"sky-plum", Palette::kSkyPlum},
    Palette::Entry{"sky-rose", Palette::kSkyRose},
    Palette::Entry{"sky-coral", Palette::kSkyCoral},
    Palette::Entry{"sky-amber", Palette::kSkyAmber},
    Palette::Entry{"sky-gold", Palette::kSkyGold},
    Palette::Entry{"sun-glow", Palette::kSunGlow},
    Palette::Entry{"sun-core", Palette::kSunCore},
    Palette::Entry{"deep-water", Palette::kDeepWater},
    Palette::Entry{"mid-water", Palette::kMidWater},
    Palette::Entry{"light-water", Palette::kLightWater},
    Palette::Entry{"glint", Palette::kGlint},
    Palette::Entry{"foam", Palette::kFoam},
    Palette::Entry{"outline", Palette::kOutline},
    Palette::Entry{"shadow", Palette::kShadow},
    Palette::Entry{"silhouette", Palette::kSilhouette},
    Palette::Entry{"silhouette-light", Palette::kSilhouetteLight},
    Palette::Entry{"haze", Palette::kHaze},
    Palette::Entry{"stone", Palette::kStone},
    Palette::Entry{"wood", Palette::kWood},
    Palette::Entry{"window-light", Palette::kWindowLight},
    Palette::Entry{"hull-white", Palette::kHullWhite},
    Palette::Entry{"hull-shade", Palette::kHullShade},
    Palette::Entry{"hull-red", Palette::kHullRed},
    Palette::Entry{"hull-red-dark", Palette::kHullRedDark},
    Palette::Entry{"windshield", Palette::kWindshield},
    Palette::Entry{"chrome", Palette::kChrome},
};

} // namespace

// The span points at static storage, so callers may hold on to it.
std::span<const Palette::Entry> Palette::entries() {
    return kPaletteEntries;
}

bool Palette::contains(Color color) {
    return std::any_of(kPaletteEntries.begin(), kPaletteEntries.end(),
                       [&](const Entry& e) { return e.color == color; });
}

// Names must match exactly, case included. Test the optional and not the colour, since "clear" is
// found and yields a transparent one.
std::optional<Color> Palette::find(std::string_view name) {
    for (const Entry& e : kPaletteEntries)
        if (e.name == name)
            return e.color;
    return std::nullopt;
}

} // namespace assetgen
