#pragma once

#include "tools/assetgen/draw/BundleWriter.h"
#include "tools/assetgen/draw/PixelCanvas.h"

#include <string_view>

namespace assetgen {

// The shore animations' sheet, "terrainAnimation.png" with "terrainAnimation.plist": four cheering crowds in
// four frames each, one per class of the career ("crowd%d.png" on a sand bank for class C, "crowdB%d.png" on
// a wooden stand, "crowdA%d.png" in a roofed grandstand, "crowdS%d.png" in a gilded one with pennants), the
// chequered start banner waving in four frames ("checkFlagFrame%d.png") and its striped pole
// ("checkFlagBack.png"). The course shows the crowds twice as large, centred, so that the bottom of each
// stands at the still water (146 points) at its class's height (182, 192, 226, 226), and hangs the banner
// between two poles at the start line.
class TerrainAnimationSheet {
public:
    // The crowd of a class (0 C, 1 B, 2 A, 3 S) in frame 0-3, and the banner in frame 0-3.
    static PixelCanvas crowd(int category, int frame);
    static PixelCanvas flag(int frame);
    static PixelCanvas pole();
    // The start lights at a stage from 1 (all off) to 4 (green), drawn to be shown at twice their size.
    static PixelCanvas lights(int stage);
    static void write(BundleWriter& bundle);
};

} // namespace assetgen
