#pragma once

#include "tools/assetgen/BundleWriter.h"
#include "tools/assetgen/PixelCanvas.h"
#include "tools/assetgen/SpriteSheetPacker.h"

namespace assetgen {

// The racing boats' effect sheet, "roza.png" with "roza.plist": one texture, because one batch draws every
// boat's effects. "emptyZozaz.png" is a transparent frame for nodes that show nothing themselves; the air
// effect ("airEffect_1..3.png") is the rush of wind streaming past a boat in flight, drawn lying down (it is
// turned on its side for the other kinds of flight); the stick effect ("stickEffect_1..4.png") is the water
// gripping a hull that is pulled onto the surface: a calm ripple (1) that rises into a spray (2 to 4).
class RozaSheet {
public:
    static constexpr int kAirFrames = 3;
    static constexpr int kStickFrames = 4;

    static PixelCanvas emptyZozaz();
    // Frames 1 to 3.
    static PixelCanvas airEffect(int frame);
    // Frames 1 to 4.
    static PixelCanvas stickEffect(int frame);

    static void addFrames(SpriteSheetPacker& sheet);
    static void write(BundleWriter& bundle);
};

} // namespace assetgen
