#pragma once

#include "tools/assetgen/draw/BundleWriter.h"
#include "tools/assetgen/draw/Color.h"
#include "tools/assetgen/draw/PixelCanvas.h"
#include "tools/assetgen/draw/TmxWriter.h"

#include <cstdint>
#include <span>
#include <string>

namespace assetgen {

// Boats are pixel maps: every cell of the layer "layer" is one pixel of the boat, a tile of one flat colour,
// so that a boat can lose and regain single pixels in a race. The shared tileset "boatpixels.png" holds one
// tile per boat ink (GID = the ink's place in inks() plus one; 0 is the empty cell). Pixels are 2 points
// square: 2-pixel tiles in the base map, 4-pixel tiles in the "-hd" one.
//
// Each of the 52 boat types is drawn nose to the right, 30 pixels (60 points) long, with its keel on the
// bottom row and as many rows as its hull reaches below the boat's centre (the race stands a boat that far
// above the water): 10 to 17 rows. Hulls are light, because opponents are tinted with their pilot's colour.
// The same pictures, at 2 points a pixel, make the menu sheet "boats.png" / "boats.plist", one frame per type
// under the boat's sprite name. "target1.tmx" is the licence tests' target, a slatted board on a pontoon.
class BoatMaps {
public:
    static constexpr int kPixelPoints = 2;
    static constexpr int kLength = 30;
    static constexpr int kTypes = 52;

    struct Type {
        const char* map;    // "woodenboat.tmx"
        const char* sprite; // "woodenboat.png"
        int depth;          // rows of the picture: points of hull below the centre at 2 points a pixel
    };
    static std::span<const Type> types();

    // The boat inks, lightest hulls first; every boat and the target are drawn with these only.
    static std::span<const Color> inks();
    static PixelCanvas paint(int type);
    static PixelCanvas paintTarget();
    // The pixel tileset at `tilePixels` pixels a tile.
    static PixelCanvas paintTileset(int tilePixels);
    // A map of `art`, one cell a pixel.
    static TmxMap map(const PixelCanvas& art, int tilePixels, const std::string& image);
    static void write(BundleWriter& bundle);
};

} // namespace assetgen
