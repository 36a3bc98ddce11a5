#pragma once

#include "tools/assetgen/draw/BundleWriter.h"
#include "tools/assetgen/draw/PixelCanvas.h"
#include "tools/assetgen/draw/SpriteSheetPacker.h"

namespace assetgen {

// The race's HUD sheet, "hud.png" with "hud.plist": the throttle, gun and pause buttons, the boost icons,
// the speedometer's nine frames and the two ammunition bars' seven, the victory banner and the chest's coin,
// the mini-map's bar and its 21 position markers (white, so that their tints show), and the trophies; and
// what the particle presets draw with: two small white squares, "zozaz.png" (plain) and "zozazBorder.png" (a
// softer rim), which the particles' colours tint. "zozazBorder.png" is also a file of its own, the presets'
// fallback while the sheet is not loaded.
class HudSheet {
public:
    static PixelCanvas square();
    static PixelCanvas borderSquare();

    static void addFrames(SpriteSheetPacker& sheet);
    static void write(BundleWriter& bundle);
};

} // namespace assetgen
