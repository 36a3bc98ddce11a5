#pragma once

#include "tools/assetgen/draw/BundleWriter.h"
#include "tools/assetgen/draw/PixelCanvas.h"
#include "tools/assetgen/draw/SpriteSheetPacker.h"

#include <span>
#include <string_view>

namespace assetgen {

// The sky's decoration sheet, "deco.png" with "deco.plist": suns (a hot one flickering in three frames, a
// setting one shimmering in three, a fuzzy one, one in fog, a plain one, a big setting one), moons, a star,
// clouds, a jet's contrail (drawn upright: the sky turns it level), islands, fog banks, misty and razor-edged
// mountains, a lit city skyline in three frames, a container ship and icebergs. The sky shows them at twice
// its scale with nearest filtering, so each art pixel is a chunky block. The sheet also holds the marker
// "denied.png" (one course tile, 32 points) that covers a reward slot while rewards are denied, and the two
// pieces of a lightning bolt's segment, "boltCenter.png" (its body, stretched along it) and "boltSide.png" (a
// round end), drawn 128 pixels tall since the sky shrinks them to a twelfth.
class DecoSheet {
public:
    // The decoration frames, in the order the sky's table first names them.
    static std::span<const std::string_view> decorationNames();
    static constexpr std::string_view kDenied = "denied.png";
    static constexpr std::string_view kBoltCenter = "boltCenter.png";
    static constexpr std::string_view kBoltSide = "boltSide.png";

    static PixelCanvas frame(std::string_view name);
    static void addFrames(SpriteSheetPacker& sheet);
    static void write(BundleWriter& bundle);
};

} // namespace assetgen
