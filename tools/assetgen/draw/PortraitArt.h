#pragma once

#include "tools/assetgen/draw/BundleWriter.h"
#include "tools/assetgen/draw/PixelCanvas.h"

#include <span>
#include <string_view>

namespace assetgen {

// The story's speaker portraits, one loose image each at the bundle root in 1x and "-hd": a bust facing
// right (the speaker looks across the band at the text), outlined in the game's dark ink so that it reads
// over the darkened screen. Painted at half the point size in chunky pixels, like the widgets, so a portrait
// stands kHeight * 2 points tall on a phone.
//
//     character_friend.png       Mika: orange ponytail, goggles up on her forehead, blue jacket
//     character_instructor.png   Sgt Vaza Dav: khaki peaked cap, moustache, uniform with chevrons
//     character_mechanic.png     Zaveri: red bandana, beard, overalls, a wrench over the shoulder
//     vordak.png                 the class C champion: black quiff, sunglasses, grin, red racing jacket
//     tillux.png                 the class B champion: admiral's cap, white moustache, gold epaulettes
//     oskevar.png                the class A champion: sea-green hair and skin, a golden crown of tines
//     blumez.png                 the class S champion: black racing helmet with a lightning bolt, visor down
class PortraitArt {
public:
    static constexpr int kWidth = 36;
    static constexpr int kHeight = 42;

    // The file stems, in avatar order 1 to 7.
    static std::span<const std::string_view> names();
    // The portrait of a stem; std::invalid_argument for any other.
    static PixelCanvas paint(std::string_view name);

    static void write(BundleWriter& bundle);
};

} // namespace assetgen
