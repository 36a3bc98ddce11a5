#pragma once

#include "tools/assetgen/draw/BundleWriter.h"
#include "tools/assetgen/draw/PixelCanvas.h"

namespace assetgen {

// The game's icon: a red speedboat throwing spray across a dusk sea under a low sun, in a rounded square
// with a dark rim. The small icon ("Icon-Small.png", 29 x 29, and "-hd" twice as large) is what the store
// screen shows on its progress overlay after a purchase, and twice ("Icon.png") or four times ("Icon@2x.png")
// as large when the internet cannot be reached; the large one ("Icon-120.png", 120 x 120, and
// "-hd" twice as large) is the picture the title menu shares, the same scene a pixel wider enlarged four
// times.
class IconArt {
public:
    static constexpr int kSide = 29;
    static constexpr int kLargeSide = 30;
    static constexpr int kLargeScale = 4;

    // The icon on a square of `side` logical pixels (at least kSide).
    static PixelCanvas icon(int side);
    static PixelCanvas smallIcon() { return icon(kSide); }
    static void write(BundleWriter& bundle);
};

} // namespace assetgen
