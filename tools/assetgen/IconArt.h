#pragma once

#include "tools/assetgen/BundleWriter.h"
#include "tools/assetgen/PixelCanvas.h"

namespace assetgen {

// The game's small icon ("Icon-Small.png", 29 x 29, and "-hd" twice as large), which the store screen shows
// on its progress overlay after a purchase: a red speedboat throwing spray across a dusk sea under a low
// sun, in a rounded square with a dark rim.
class IconArt {
public:
    static constexpr int kSide = 29;

    static PixelCanvas smallIcon();
    static void write(BundleWriter& bundle);
};

} // namespace assetgen
