#pragma once

#include "tools/assetgen/draw/PixelCanvas.h"
#include "tools/assetgen/draw/SpriteSheetPacker.h"

#include <string>
#include <vector>

namespace assetgen {

// The icons of the boat shop's equipment slots, frames of the interface sheet ("window.plist"): one per
// icon name of the equipment catalogue (brakes, engines, body parts, guns, active and passive systems), the
// category icons among them, and "empty_slot.png". Each is kSize points square, drawn in white and light
// greys inside a dark rim, because the shop tints an icon with its rarity's colour; small pips in the lower
// right corner tell the grades of one kind apart.
class EquipmentIcons {
public:
    static constexpr int kSize = 24;

    // Every icon name, in catalogue order.
    static const std::vector<std::string>& names();
    // The icon of a name; std::invalid_argument for a name that is not an icon.
    static PixelCanvas icon(const std::string& name);

    static void addFrames(SpriteSheetPacker& sheet);
};

} // namespace assetgen
