#pragma once

#include "tools/assetgen/BundleWriter.h"
#include "tools/assetgen/PixelCanvas.h"
#include "tools/assetgen/TmxWriter.h"

#include <cstdint>
#include <string_view>

namespace assetgen {

// Boats are pixel maps: every cell of the layer "layer" is one pixel of the boat, a tile of one flat colour
// of the palette, so that a boat can lose and regain single pixels in a race. The shared tileset
// "boatpixels.png" holds one tile per palette colour (GID = the colour's place in Palette::entries(), so
// transparent is the empty cell 0). Pixels are 2 points square: 2-pixel tiles in the base map, 4-pixel
// tiles in the "-hd" one.
class BoatMaps {
public:
    static constexpr int kPixelPoints = 2;

    // The cigar boat, nose to the right: 30 x 17 pixels (60 x 34 points).
    static PixelCanvas paintCigarBoat();
    // The pixel tileset at `tilePixels` pixels a tile.
    static PixelCanvas paintTileset(int tilePixels);
    // A map of `art`, one cell a pixel.
    static TmxMap map(const PixelCanvas& art, int tilePixels, const std::string& image);
    static void write(BundleWriter& bundle);
};

} // namespace assetgen
